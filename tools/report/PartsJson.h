#pragma once

// What the JSON report says of the mesh written out (--output) and of the solids imported one
// by one (--split-solids).

#include "FileReport.h"
#include "JsonWriter.h"

namespace stlio {

// The object "output": where the mesh went, in which format, which shells were turned.
void writeOutputJson(JsonWriter& json, const OutputRecord& output);
// The object "picture": where the picture of the mesh went, and its size.
void writePictureJson(JsonWriter& json, const PictureRecord& picture);
// The array "solids": each solid's place and name, then its report as a file's.
void writeSolidsJson(JsonWriter& json, const FileReport& report, bool withTree);
// The array "outside": the text outside the solids, each stretch's lines, place, facets and
// first line.
void writeOutsideJson(JsonWriter& json, const FileReport& report);

} // namespace stlio
