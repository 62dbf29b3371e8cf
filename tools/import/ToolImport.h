#pragma once

#include "stlImport.h"

namespace stlio {

// The library's importer, opened up for the tool: the importer keeps what it learnt about the
// file (its form, its counts) in protected fields so that a host can show them.
class ToolImport : public znTranslatorStl::stlImport {
public:
    // As stlImport's, with a placeholder in the importer's mesh beforehand: a reader that makes
    // a mesh replaces it, and one refusing counts an int cannot hold drops it, so that the
    // mesh after the import tells which the reader did, whatever the file said meanwhile.
    zn::Reference<znModelDefn::model> importSTL(const znOS::Filename& name) override {
        mesh = new znGeom::CompactMesh(0, nullptr, nullptr, nullptr, nullptr);
        placeholder = mesh.get();
        return stlImport::importSTL(name);
    }

    bool readBinary() const noexcept { return isBinary; }
    // As the reader left them, before any clean-up: the facets whose three corners it stored,
    // and those corners. Both readers store a facet's corners one after another, so the
    // facets are counted from the corners: the ASCII reader counts a "facet" line before its
    // corners, and a binary file may end before its header's count.
    int trianglesRead() const noexcept { return vertexCount / 3; }
    int verticesRead() const noexcept { return vertexCount; }
    // A binary file's facet count as the opening read it from the header, 0 to 2^32 - 1.
    long long headerFacets() const noexcept {
        return static_cast<long long>(static_cast<unsigned>(triangleCount));
    }
    // The reader dropped the mesh: its answer to counts whose corners an int cannot count.
    bool meshDropped() const noexcept { return !mesh; }
    // The facets the reader sized its mesh for; -1 where it made none.
    long long meshFacets() const noexcept {
        return !mesh || mesh.get() == placeholder ? -1 : mesh->getNumTriangles();
    }

private:
    const znGeom::CompactMesh* placeholder = nullptr;
};

} // namespace stlio
