// assimp: Importer::ReadFile with the post-processing step that joins identical vertices.

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "readers.h"

namespace stlcompare {

namespace {

ImportResult importWithAssimp(const char* path) {
    ImportResult result;
    // The importer owns the scene and frees it on return, so the release falls inside the timed
    // call.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_JoinIdenticalVertices);
    // ReadFile returns null on failure; the counts then stay at -1, unknown.
    if (!scene)
        return result;
    result.ok = true;
    // Starting from the default -1 would leave both sums one short.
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
    return {"assimp", "Importer::ReadFile (aiProcess_JoinIdenticalVertices)", importWithAssimp,
            nullptr};
}

} // namespace stlcompare
