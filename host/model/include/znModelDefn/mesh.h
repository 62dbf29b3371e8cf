#pragma once

#include <vector>

#include <znGeom/CompactMesh.h>
#include <znModelDefn/representation.h>
#include <znModelDefn/tessellation.h>

namespace znModelDefn {

// Threads: as every entity (entity.h), one model on one thread at a time.

// A model entity that wraps a host triangle mesh and keeps it alive.
class velmo_mesh : public entity {
public:
    explicit velmo_mesh(znGeom::CompactMesh* mesh) : mesh(mesh) {}
    ~velmo_mesh() override;
    const Reference<znGeom::CompactMesh>& getMesh() const noexcept { return mesh; }
    const char* getClassName() const override { return "velmo_mesh"; }

private:
    Reference<znGeom::CompactMesh> mesh;
};

// The meshes of one mesh detail, in the order they were appended.
class mesh_data : public entity {
public:
    // Keeps the wrapper; returns its index.
    int appendMesh(const Reference<velmo_mesh>& mesh);
    int getNumMeshes() const noexcept { return static_cast<int>(meshes.size()); }
    const Reference<velmo_mesh>& getMesh(int i) const { return meshes.at(i); }
    const char* getClassName() const override { return "mesh_data"; }

private:
    std::vector<Reference<velmo_mesh>> meshes;
};

// An entity whose data a host may page out and load again.
class unloadable_entity : public entity {
public:
    const char* getClassName() const override { return "unloadable_entity"; }
};

class mesh_detail : public unloadable_entity {
public:
    mesh_detail(const Reference<mesh_data>& data, const Reference<tessellation_settings>& settings);
    ~mesh_detail() override;
    const Reference<mesh_data>& getMeshData() const noexcept { return data; }
    const Reference<tessellation_settings>& getTessellationSettings() const noexcept {
        return settings;
    }
    const char* getClassName() const override { return "mesh_detail"; }

private:
    Reference<mesh_data> data;
    Reference<tessellation_settings> settings;
};

// A mesh as a geometric item.
class geometric_mesh : public geometric_representation_item {
public:
    explicit geometric_mesh(const Reference<mesh_detail>& detail);
    ~geometric_mesh() override;
    const Reference<mesh_detail>& getDetail() const noexcept { return detail; }
    const char* getClassName() const override { return "geometric_mesh"; }

private:
    Reference<mesh_detail> detail;
};

} // namespace znModelDefn
