// stlio_import_only FILE...: imports each file through the library with the "stl" options the
// tool uses by default (merge at 1e-5, duplicates removed) and does nothing else. The baseline
// that `stlio --json` is measured against: its extra time is the tool's own report.

#include <cstdio>

#include <znBase/AppOutput.h>
#include <znBase/Filename.h>
#include <znBase/IString.h>
#include <znModelDefn/options.h>

#include "stlImport.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 64;
    }
    znModelDefn::velmo_options values;
    values.wantMergeVertices = true;
    values.mergeVerticesTolerance = 1.0e-5f;
    values.wantDeleteDuplicateTris = true;
    znModelDefn::velmo_option_manager::getInstance().setOptions("stl", values);
    // The tool keeps the log lines; here they are dropped.
    znOS::AppOutput::getInstance()->message.setHandler([](const char*) {});

    int status = 0;
    for (int i = 1; i < argc; ++i) {
        znTranslatorStl::stlImport importer;
        const auto model = importer.importSTL(znOS::Filename{znString::IString(argv[i])});
        if (!model)
            status = 1;
    }
    return status;
}
