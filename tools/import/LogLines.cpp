#include "LogLines.h"

#include <znBase/AppOutput.h>

namespace stlio {

LogLines::LogLines() {
    znOS::AppOutput::getInstance()->message.setHandler([this](const char* text) { add(text); });
}

LogLines::~LogLines() {
    znOS::AppOutput::getInstance()->message.setHandler({});
}

void LogLines::add(const char* text) {
    // One call may carry several lines, or part of one.
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            lines.push_back(std::move(partial));
            partial.clear();
        } else {
            partial.push_back(*c);
        }
    }
}

std::vector<std::string> LogLines::take() {
    if (!partial.empty()) {
        lines.push_back(std::move(partial));
        partial.clear();
    }
    return std::move(lines);
}

} // namespace stlio
