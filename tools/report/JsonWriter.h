#pragma once

#include <concepts>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace stlio {

// Writes one JSON value as it is made, member by member and element by element, so that a
// document of any size is never held whole: to a stream, through a buffer of its own that it
// writes out as it fills, or onto the end of a string. The text is what nlohmann's
// dump(indent, ' ', false, error_handler_t::replace) gives for the same value: the layout (an
// empty object "{}", an empty array "[]"), members in the order written, numbers as it writes
// them (a double as its shortest round trip with ".0" on a whole number, one that is not finite
// as null) and strings escaped as it escapes them, bytes that are not UTF-8 as U+FFFD.
//
// The calls must make one well-formed value: a key before each member's value, every object
// and array ended. The writer checks none of it.
class JsonWriter {
public:
    // All on one line, as dump(-1).
    static constexpr int compact = -1;

    // Writes to `out`, `indent` spaces a level (or `compact`); what is written reaches `out`
    // by the next flush() at the latest.
    JsonWriter(std::FILE* out, int indent);
    // Appends to `text`, as though the value stood at nesting level `depth` of a document
    // written with `indent`: a file's object rendered apart from the run's document that will
    // hold it, to be placed there with rendered().
    JsonWriter(std::string& text, int indent, int depth = 0);
    // Flushes.
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the object member whose value is written next.
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool truth);
    JsonWriter& value(std::nullptr_t);
    JsonWriter& value(double number);
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool>) JsonWriter& value(Integer number) {
        if constexpr (std::is_signed_v<Integer>)
            return integer(static_cast<long long>(number));
        else
            return integer(static_cast<unsigned long long>(number));
    }

    // An array of strings.
    JsonWriter& strings(const std::vector<std::string>& texts);
    // A value rendered apart by another writer at this place's level and with this indent.
    JsonWriter& rendered(std::string_view text);

    // A line break after the top value, as a JSON line and the run's document end.
    JsonWriter& endLine();

    // A key and its value.
    template <typename Value>
    JsonWriter& member(std::string_view name, const Value& content) {
        key(name);
        return value(content);
    }

    // Writes out what the buffer holds (to the stream; nothing to do for a string).
    void flush();

private:
    struct Level {
        bool object = false;
        bool empty = true;
    };

    void beforeValue();
    void newLine(std::size_t level);
    JsonWriter& open(char bracket, bool object);
    JsonWriter& close(char bracket);
    JsonWriter& integer(long long number);
    JsonWriter& integer(unsigned long long number);
    void quoted(std::string_view text);
    void written();

    std::FILE* stream = nullptr;
    std::string buffer; // what waits for the stream
    std::string& text;  // the buffer, or the string written to
    int indent;
    std::size_t depth;
    std::vector<Level> levels;
    bool afterKey = false;
};

} // namespace stlio
