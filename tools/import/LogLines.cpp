#include "LogLines.h"

#include <cstdio>

#include <znBase/AppOutput.h>

namespace stlio {

namespace {

thread_local LogLines* collector = nullptr;

} // namespace

LogLines::LogLines() : outer(collector) {
    // Installed again by each collector, in case the host's handler was replaced meanwhile:
    // the stream takes the swap while other threads write to it, and the handler is the same.
    znOS::AppOutput::getInstance()->message.setHandler(&LogLines::route);
    collector = this;
}

LogLines::~LogLines() {
    collector = outer;
}

void LogLines::route(const char* text) {
    if (collector)
        collector->add(text);
    else
        std::fputs(text, stderr);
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
