#pragma once

// The thumbnail a file manager asks for: one file's picture, made within a time and a memory
// bound so that a hostile file can neither hang the caller nor take the machine's memory.

#include "CommandLine.h"

namespace stlio {

// The bounds a thumbnail is made within: STLIO_THUMBNAIL_SECONDS (default 30; a decimal number
// above 0) of wall-clock time and STLIO_THUMBNAIL_MEGABYTES (default 2048; a whole number above
// 0) of address space, where the environment sets them.
struct ThumbnailBounds {
    double seconds = 30;
    unsigned long long megabytes = 2048;
};
ThumbnailBounds thumbnailBounds();

// The path a thumbnailer's %i or %u names: a path as it is, a file: URI (file:///x or
// file://localhost/x) decoded; empty for another URI or a malformed one.
std::string pathOfInput(const std::string& input);

// Makes the thumbnail: 0 once OUTPUT is written; otherwise the exit status of the failure, told
// in one line on standard error, with no OUTPUT left behind (nor any part of it). Nothing goes
// to standard output.
int makeThumbnail(const ThumbnailRequest& request, const StlOptions& stl);

} // namespace stlio
