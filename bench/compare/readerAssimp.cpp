// assimp: Importer::ReadFile joining the vertices of equal position. Its STL loader gives every
// corner its facet's normal, and the join compares all of a vertex's components, so the normals
// are removed first: otherwise a corner joins only within its facet's plane (40,400 vertices of a
// 20,000-facet sphere whose other readers find 10,002), which is not the position merge the other
// readers do.

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "readers.h"

namespace stlcompare {

namespace {

ImportResult importWithAssimp(const char* path) {
    ImportResult result;
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS);
    const aiScene* scene =
        importer.ReadFile(path, aiProcess_RemoveComponent | aiProcess_JoinIdenticalVertices);
    if (!scene)
        return result;
    result.ok = true;
    result.triangles = 0;
    result.vertices = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        result.triangles += scene->mMeshes[i]->mNumFaces;
        result.vertices += scene->mMeshes[i]->mNumVertices;
    }
    return result;
}

} // namespace

ComparedReader assimpReader() {
    return {"assimp", "Importer::ReadFile (normals removed, aiProcess_JoinIdenticalVertices)",
            importWithAssimp, nullptr};
}

} // namespace stlcompare
