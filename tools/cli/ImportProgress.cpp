#include "ImportProgress.h"

#include "ProgressLine.h"
#include "ReadWatcher.h"

namespace stlio {

namespace {

class ProgressWatch : public ImportWatch {
public:
    ProgressWatch(std::FILE* terminal, const std::string& path, long long size)
        : line(terminal), reading(path, size, line) {}

private:
    ProgressLine line;
    ReadWatcher reading; // destroyed first: it shows on the line
};

} // namespace

std::unique_ptr<ImportWatch> showImportProgress(std::FILE* terminal, const std::string& path,
                                                long long size, long long minBytes) {
    if (size < minBytes)
        return nullptr;
    return std::make_unique<ProgressWatch>(terminal, path, size);
}

} // namespace stlio
