#pragma once

// The picture of the mesh an import built, with its defects marked, written as PNG to the file
// the run names (--png, --thumbnail), as the mesh is written (--output): planned with the other
// outputs, through a file beside it, never over an input unless forced.

#include <string>

#include <znGeom/CompactMesh.h>

#include "FileReport.h"
#include "MeshOutput.h"
#include "MeshPicture.h"

namespace stlio {

// Where and how large the run draws each input: the file (once planned by planOutputs(), whose
// `where.extension` is ".png" for a folder) and the picture's size and legend.
struct PictureSettings {
    OutputSettings where;
    PictureOptions options;
};

// Draws `mesh` of the input at `inputPath` (named `shownAs`) with `defects` and writes the PNG
// where `settings` say, recording what came of it in report.picture. Never throws: a failure,
// memory included, is the record's.
void writePicture(const PictureSettings& settings, const std::string& inputPath,
                  const std::string& shownAs, const znGeom::CompactMesh& mesh,
                  const MeshDefects& defects, FileReport& report);

} // namespace stlio
