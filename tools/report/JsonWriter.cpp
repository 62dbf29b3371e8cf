/*
 * Builds JSON text piece by piece in one string, `text`, which is the writer's own buffer when
 * there is a stream and the caller's string otherwise. A stack of open brackets remembers whether
 * each has had an entry yet, and from this come the commas, the line breaks and the layout of
 * empty brackets. Values, opening brackets and rendered text first pass through beforeValue();
 * key() sets its own separator and leaves a flag so that the value after it gets none. Once a
 * value, closing bracket or final line break is in place, written() sends a full buffer to the
 * stream, and the destructor sends the rest.
 */
#include "JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace stlio {

namespace {

// What the buffer holds before it goes to the stream.
constexpr std::size_t chunkBytes = std::size_t(1) << 16;

// Bytes a JSON string holds as they are: printable ASCII (and 0x7f, which nlohmann leaves as
// it is) but for the quote and the backslash.
bool plain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
    });
}

} // namespace

// `text` is bound to this object's own buffer, so the members that append need not know whether a
// stream or a string is behind it.
JsonWriter::JsonWriter(std::FILE* out, int indent)
    : stream(out), text(buffer), indent(indent), depth(0) {
    // The size is tested only after a piece is appended, so the buffer can run past the chunk
    // size; the 256 spare bytes let a short last piece fit without a reallocation.
    buffer.reserve(chunkBytes + 256);
}

// With no stream set, flush() and written() do nothing and the text simply stays in the target. A
// negative depth counts as 0.
JsonWriter::JsonWriter(std::string& target, int indent, int depth)
    : text(target), indent(indent), depth(static_cast<std::size_t>(std::max(depth, 0))) {}

JsonWriter::~JsonWriter() {
    flush();
}

void JsonWriter::flush() {
    if (stream && !buffer.empty()) {
        std::fwrite(buffer.data(), 1, buffer.size(), stream);
        buffer.clear();
    }
}

void JsonWriter::written() {
    if (stream && buffer.size() >= chunkBytes)
        flush();
}

void JsonWriter::newLine(std::size_t level) {
    if (indent < 0)
        return;
    text.push_back('\n');
    text.append(level * static_cast<std::size_t>(indent), ' ');
}

// A value goes after its key, as the next element of an array, or alone at the top.
void JsonWriter::beforeValue() {
    // key() has already written the comma and the line break, so the value follows on the same
    // line.
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (levels.empty())
        return;
    Level& level = levels.back();
    if (!level.empty)
        text.push_back(',');
    level.empty = false;
    // The open brackets count on top of the starting depth: with indent 2, depth 1 and one open
    // array, an element starts after 4 spaces.
    newLine(depth + levels.size());
}

JsonWriter& JsonWriter::key(std::string_view name) {
    // Needs an open object: with no level on the stack there is no back() to read.
    Level& level = levels.back();
    if (!level.empty)
        text.push_back(',');
    level.empty = false;
    newLine(depth + levels.size());
    quoted(name);
    text.append(indent < 0 ? ":" : ": ");
    afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::open(char bracket, bool object) {
    beforeValue();
    text.push_back(bracket);
    levels.push_back({object, true});
    return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
    // Read before the pop, which removes the level. An empty bracket closes directly, as "{}";
    // otherwise the closing bracket gets its own line, indented like the line that opened it.
    const bool empty = levels.back().empty;
    levels.pop_back();
    if (!empty)
        newLine(depth + levels.size());
    text.push_back(bracket);
    written();
    return *this;
}

JsonWriter& JsonWriter::beginObject() {
    return open('{', true);
}

JsonWriter& JsonWriter::endObject() {
    return close('}');
}

JsonWriter& JsonWriter::beginArray() {
    return open('[', false);
}

JsonWriter& JsonWriter::endArray() {
    return close(']');
}

void JsonWriter::quoted(std::string_view content) {
    // Text that needs no escaping is copied directly, without building a JSON value for it.
    if (plain(content)) {
        text.push_back('"');
        text.append(content);
        text.push_back('"');
        return;
    }
    // Escapes and bytes that are not UTF-8: nlohmann's own escaping, so that they come out
    // as its dump writes them.
    text.append(nlohmann::ordered_json(std::string(content))
                    .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

JsonWriter& JsonWriter::value(std::string_view content) {
    beforeValue();
    quoted(content);
    written();
    return *this;
}

JsonWriter& JsonWriter::value(bool truth) {
    beforeValue();
    text.append(truth ? "true" : "false");
    written();
    return *this;
}

JsonWriter& JsonWriter::value(std::nullptr_t) {
    beforeValue();
    text.append("null");
    written();
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    beforeValue();
    if (!std::isfinite(number)) {
        text.append("null");
    } else {
        char digits[64];
        const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
        // to_chars writes no terminating null, so the length comes from the returned end.
        text.append(digits, static_cast<std::size_t>(end - digits));
    }
    written();
    return *this;
}

JsonWriter& JsonWriter::integer(long long number) {
    beforeValue();
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion always fits.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, static_cast<std::size_t>(end - digits));
    written();
    return *this;
}

JsonWriter& JsonWriter::integer(unsigned long long number) {
    beforeValue();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, static_cast<std::size_t>(end - digits));
    written();
    return *this;
}

JsonWriter& JsonWriter::strings(const std::vector<std::string>& texts) {
    beginArray();
    for (const std::string& content : texts)
        value(content);
    return endArray();
}

JsonWriter& JsonWriter::endLine() {
    text.push_back('\n');
    written();
    return *this;
}

JsonWriter& JsonWriter::rendered(std::string_view content) {
    beforeValue();
    // What the buffer holds must go out before the rendered text, or the two would reach the
    // stream in the wrong order.
    if (stream) {
        // Straight to the stream: the text may be a whole file's report.
        flush();
        std::fwrite(content.data(), 1, content.size(), stream);
    } else {
        text.append(content);
    }
    return *this;
}

} // namespace stlio
