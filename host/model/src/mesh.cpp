/*
 * Links meshes to a model in layers: mesh data collects the wrappers, a detail pairs that data
 * with tessellation settings, and a geometric mesh holds the detail.
 */
#include <znModelDefn/mesh.h>

namespace znModelDefn {

velmo_mesh::~velmo_mesh() = default;

// Returns the zero-based index of the added mesh: 0 for the first, 2 for the third.
int mesh_data::appendMesh(const Reference<velmo_mesh>& mesh) {
    meshes.push_back(mesh);
    return static_cast<int>(meshes.size()) - 1;
}

mesh_detail::mesh_detail(const Reference<mesh_data>& data,
                         const Reference<tessellation_settings>& settings)
    : data(data), settings(settings) {}

mesh_detail::~mesh_detail() = default;

geometric_mesh::geometric_mesh(const Reference<mesh_detail>& detail) : detail(detail) {}

geometric_mesh::~geometric_mesh() = default;

} // namespace znModelDefn
