#include "stlImport.h"

namespace znTranslatorStl {

// Clearing the field makes a second call harmless, so every exit of an import may call it.
void stlImport::closeSTLFile() {
    if (!file)
        return;
    std::fclose(file);
    file = nullptr;
}

} // namespace znTranslatorStl
