#pragma once

namespace znTranslatorStl {

// The fixed message of an error code, as the translator reports it: "" for STL_ERR_FORMAT, for
// STL_ERR_MESSAGE (whose message is the translator's own detail text) and for codes outside the
// code table.
const char* stlErrorText(int code) noexcept;

} // namespace znTranslatorStl
