#pragma once

#include <string>
#include <vector>

namespace stlio {

// Takes over the host's message stream while it lives and keeps what the library writes there
// as whole lines, without their line breaks.
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The lines so far; a last text without a line break counts as a line.
    std::vector<std::string> take();

private:
    void add(const char* text);

    std::vector<std::string> lines;
    std::string partial;
};

} // namespace stlio
