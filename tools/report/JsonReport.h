#pragma once

#include <string>
#include <string_view>

#include "FileReport.h"
#include "JsonWriter.h"
#include "StlOptions.h"

namespace stlio {

// After the member `name` that holds a path: where the path is not UTF-8 (whose other bytes that
// member writes as U+FFFD), the member NAMEBytes with all its bytes in base64, so that the file
// it names can be found; nothing for a UTF-8 path, which the member holds byte for byte.
void writePathBytes(JsonWriter& json, std::string_view name, const std::string& path);

// One file as a JSON object, written where `json` stands; the tree goes in only when
// `withTree` is set.
void writeFileJson(JsonWriter& json, const FileReport& report, bool withTree);
// The members of that object alone, into an object `json` has begun: a solid's object begins
// with where the solid is, then has these.
void writeFileMembers(JsonWriter& json, const FileReport& report, bool withTree);

// The whole run as one JSON document, written as the run goes: beginRunJson() writes the tool,
// the options used and begins the array "files", whose objects follow one by one;
// endRunJson() ends it with the run's exit status and a line break.
void beginRunJson(JsonWriter& json, const StlOptions& options);
void endRunJson(JsonWriter& json, int exitStatus);
// The layout of that document: two spaces a level, a file's object two levels down.
constexpr int runJsonIndent = 2;
constexpr int runJsonFileDepth = 2;

// One file's object as the run's document holds it, rendered apart: for the place in "files"
// of a file whose turn has not come.
std::string fileJsonInRun(const FileReport& report, bool withTree);
// One file's object on one line (no line break), as --jsonl writes it.
std::string fileJsonLine(const FileReport& report, bool withTree);

} // namespace stlio
