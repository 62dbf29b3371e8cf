#include "asciiSolidReader.h"
#include "stlImport.h"
#include "stlScanner.h"

namespace znTranslatorStl {

int stlImport::importAsciiSTL() {
    // Numbers are written with a decimal point whatever locale the host runs in.
    CLocaleScope cLocale;
    AsciiScanner lines(file);
    return readAsciiSolid(lines, {output->message, mesh, vertexCount, triangleCount});
}

} // namespace znTranslatorStl
