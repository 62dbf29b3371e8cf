#pragma once

// The report page (stlio --html): one HTML file that holds everything it shows (styles, scripts,
// pictures, meshes) and refers to nothing outside itself, so that it works offline and can be
// mailed. A table of the files, sortable and filterable to the broken ones, each row with its
// picture; a 3D view of the part a row names. It is written as the run goes, in three pieces:
// the beginning, one entry per file in input order, the end.

#include <cstddef>
#include <string>
#include <string_view>

#include "FileReport.h"

namespace stlio {

// The page up to the first file's entry, for a run over `files` files.
std::string pageBeginning(std::size_t files);

// A file's entry: its row of the table, and right after it the data of its view where it has a
// mesh.
std::string pageEntry(const FileReport& report);

// The page after the last entry: the view and the scripts.
std::string pageEnd();

// Whether the file is sound: a complete model whose mesh is closed, consistently wound, finite
// and whose shells all face the way they nest. The page's filter hides the sound ones.
bool soundFile(const FileReport& report);

// `text` as HTML text or a quoted attribute value holds it: & < > " ' as character references,
// and every byte that is not printable UTF-8 as "\xNN" (printablePath()).
std::string htmlText(std::string_view text);

} // namespace stlio
