#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "FileImport.h"

namespace stlio {

// The progress of an import on a terminal: the reading of the file, then the clean-up's steps,
// on one line rewritten in place, from what the library reports to the host's progress handler
// while the import runs on the calling thread. Only for files of `minBytes` or more: a smaller
// one is done before a line would be worth reading. Null for those.
std::unique_ptr<ImportWatch> showImportProgress(std::FILE* terminal, const std::string& path,
                                                long long size, long long minBytes = 8LL << 20);

} // namespace stlio
