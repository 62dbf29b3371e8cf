#pragma once

namespace znTranslatorStl {

// Error codes of the translator and the importer; one code space.
constexpr int STL_ERR_NONE = 0;     // no error
constexpr int STL_ERR_INIT = 1;     // the file could not be opened or read, or no mesh object
constexpr int STL_ERR_NO_FILE = 3;  // the file name is empty or no such file exists
constexpr int STL_ERR_FORMAT = 4;   // the file is neither binary nor ASCII STL
constexpr int STL_ERR_MESSAGE = 5;  // the description is in the translator's error text
constexpr int STL_ERR_INTERNAL = 6; // an internal error of the translator
constexpr int STL_ERR_UNKNOWN = 7;  // an STL error of unknown kind
constexpr int STL_ERR_DATA = 8;     // malformed STL data

} // namespace znTranslatorStl
