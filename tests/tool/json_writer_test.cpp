// The streaming JSON writer against nlohmann's dump, whose text the tool's JSON reports have
// always had: the same bytes for the same value, in the run's layout (two spaces) and on one
// line, through a string and through a stream.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "JsonWriter.h"

namespace {

using json = nlohmann::ordered_json;

std::string dumped(const json& value, int indent) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

// Writes `value` through the writer, member by member, as the reports do.
void writeValue(stlio::JsonWriter& out, const json& value) {
    // Follows the type the json value holds, not its number: 0 and 0.0 must reach different
    // overloads, as dump writes "0" for one and "0.0" for the other. Objects and arrays recurse,
    // so the calls nest as the document does.
    switch (value.type()) {
    case json::value_t::object:
        out.beginObject();
        // An ordered_json keeps its members in the order they were added, so the keys reach the
        // writer in the order dump prints them.
        for (const auto& item : value.items()) {
            out.key(item.key());
            writeValue(out, item.value());
        }
        out.endObject();
        break;
    case json::value_t::array:
        out.beginArray();
        for (const json& element : value)
            writeValue(out, element);
        out.endArray();
        break;
    case json::value_t::string:
        out.value(value.get_ref<const std::string&>());
        break;
    case json::value_t::boolean:
        out.value(value.get<bool>());
        break;
    case json::value_t::number_integer:
        out.value(value.get<long long>());
        break;
    // Has its own case because values above the highest long long, such as "unsigned_highest",
    // would turn negative if read as signed.
    case json::value_t::number_unsigned:
        out.value(value.get<unsigned long long>());
        break;
    // NaN and the infinities come here too, as they keep the float type inside json. The writer
    // itself has to turn them into null, as dump does.
    case json::value_t::number_float:
        out.value(value.get<double>());
        break;
    default:
        out.value(nullptr);
        break;
    }
}

std::string written(const json& value, int indent) {
    // The inner block ends the writer before the text is returned, so nothing it might still hold
    // back can be missing from the comparison.
    std::string text;
    {
        stlio::JsonWriter out(text, indent);
        writeValue(out, value);
    }
    return text;
}

// Through a stream, as the tool writes to standard output: past the writer's buffer, and with
// a flush between values as at each file's end.
std::string streamed(const json& value, int indent) {
    std::FILE* file = std::tmpfile();
    // The words returned can equal no JSON text, so a missing temporary file fails the comparison
    // and shows its cause.
    if (!file)
        return "no temporary file";
    {
        stlio::JsonWriter out(file, indent);
        writeValue(out, value);
    }
    // The position after the last write is the number of bytes written, which holds only once the
    // writer is gone and before the rewind. The resize then trims the text to what was really read
    // back, so a short read shows as a difference.
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

struct ScalarCase {
    const char* name;
    json value;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside ScalarCase. It makes a
// parameter print as its name.
void PrintTo(const ScalarCase& scalar, std::ostream* out) {
    *out << scalar.name;
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// The C++ type of each initializer picks the json type: 0.0 is a float, 0 a signed integer.
// "control_bytes" gives its length because a plain literal would end at its zero byte, and
// "invalid_byte_then_text" is two literals because "\xffabc" would read as one hex escape.
const std::vector<ScalarCase> scalarCases = {
    {"zero_double", 0.0},
    {"negative_zero", -0.0},
    {"whole_double", 1000.0},
    {"tolerance", 1e-05},
    {"float_widened", static_cast<double>(1e-5f)},
    {"fixed_limit", 1e15},
    {"exponent_limit", 1e16},
    {"long_fraction", -0.30901699437494745},
    {"smallest_denormal", 5e-324},
    {"largest", std::numeric_limits<double>::max()},
    {"nan_is_null", nan},
    {"infinity_is_null", infinity},
    {"negative_infinity_is_null", -infinity},
    {"int_zero", 0},
    {"int_negative", -1},
    {"long_long_lowest", std::numeric_limits<long long>::min()},
    {"long_long_highest", std::numeric_limits<long long>::max()},
    {"unsigned_highest", std::numeric_limits<unsigned long long>::max()},
    {"true", true},
    {"false", false},
    {"null", nullptr},
    {"empty_string", ""},
    {"plain", "Importing binary STL file /tmp/part.stl"},
    {"quote_and_backslash", "a \"b\" \\x41 c\\"},
    {"short_escapes", "\b\f\n\r\t"},
    {"control_bytes", std::string("\x01\x1f\x00z", 4)},
    {"delete_byte", "\x7f"},
    {"utf8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
    {"lone_continuation", "a\x80z"},
    {"cut_sequence", "\xe2\x82"},
    {"overlong", "\xc0\xaf"},
    {"invalid_byte_then_text", "\xff"
                               "abc\xfe"},
    {"surrogate", "\xed\xa0\x80"},
    {"empty_object", json::object()},
    {"empty_array", json::array()},
};

class Scalars : public ::testing::TestWithParam<ScalarCase> {};

// Each value alone, as a member and as an element, in both layouts.
TEST_P(Scalars, WrittenAsDumped) {
    const json& value = GetParam().value;
    // Three documents in two layouts make six comparisons for each value. The explicit json::array
    // keeps the pair an array whatever the value is, while the nested braces with a string first
    // make an object.
    for (const json& document : {value, json{{"key", value}}, json::array({value, value})}) {
        for (const int indent : {2, stlio::JsonWriter::compact}) {
            EXPECT_EQ(written(document, indent), dumped(document, indent))
                << "indent " << indent << ": " << dumped(document, -1);
        }
    }
}

// GoogleTest takes only letters, digits and underscores in these names, and no name twice, so a
// new case needs a fresh name of that kind.
INSTANTIATE_TEST_SUITE_P(Values, Scalars, ::testing::ValuesIn(scalarCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random bytes, biased to UTF-8 sequences whole and broken.
std::string randomText(std::mt19937& random) {
    // Neighbouring pieces can join: "\xe2\x82" followed by "\x80" is one whole character, while
    // "\xe2\x82" before "a" stays broken.
    static const std::vector<std::string> pieces = {"a",
                                                    "Z",
                                                    " ",
                                                    "\"",
                                                    "\\",
                                                    "\n",
                                                    "\x01",
                                                    "\x7f",
                                                    "\xc3\xa9",
                                                    "\xe2\x82\xac",
                                                    "\xf0\x9f\x98\x80",
                                                    "\x80",
                                                    "\xc3",
                                                    "\xe2\x82",
                                                    "\xff",
                                                    "solid",
                                                    "/"};
    std::string text;
    for (int n = std::uniform_int_distribution<int>(0, 12)(random); n > 0; --n)
        text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    return text;
}

json randomValue(std::mt19937& random, int depth) {
    // Kinds 6 and 7 are the containers. Past depth 3 only 0 to 5 can be drawn, so the recursion
    // ends: a value started at depth 0 nests at most four containers. Text has two kinds and so
    // twice the weight of each other scalar.
    const int kind = std::uniform_int_distribution<int>(0, depth > 3 ? 5 : 7)(random);
    switch (kind) {
    case 0:
        return nullptr;
    case 1:
        return std::uniform_int_distribution<int>(0, 1)(random) == 1;
    case 2:
        return std::uniform_int_distribution<long long>(
            std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max())(random);
    case 3: {
        // Any bits: denormals, whole numbers, huge and tiny ones, NaN.
        const std::uint64_t bits = (std::uint64_t(random()) << 32) | random();
        double number;
        std::memcpy(&number, &bits, sizeof number);
        // Half of the numbers keep their raw bits. The others become multiples of 1/64 no larger
        // than 16384, which have short decimal forms: a fraction of 0.1 gives 104857.6, rounded to
        // 104858, and then 1638.40625. A NaN or an infinity ends as NaN here, so null is still
        // covered.
        return std::uniform_int_distribution<int>(0, 1)(random) == 1
                   ? number
                   : std::round(std::ldexp(std::fmod(number, 1.0), 20)) / 64.0;
    }
    case 4:
    case 5:
        return randomText(random);
    case 6: {
        json object = json::object();
        // Up to eight draws, but a key drawn twice overwrites its earlier value, so the object can
        // have fewer members. None at all gives an empty object.
        for (int n = std::uniform_int_distribution<int>(0, 8)(random); n > 0; --n)
            object[randomText(random)] = randomValue(random, depth + 1);
        return object;
    }
    default: {
        json array = json::array();
        for (int n = std::uniform_int_distribution<int>(0, 8)(random); n > 0; --n)
            array.push_back(randomValue(random, depth + 1));
        return array;
    }
    }
}

// Whole documents of every kind of value, nested, through a string and through a stream whose
// buffer fills many times over.
TEST(JsonWriter, RandomDocumentsAsDumped) {
    // A fixed seed repeats the same documents on each run with the same standard library, so a
    // failing document number can be found again.
    std::mt19937 random(20261231);
    json many = json::array();
    for (int i = 0; i < 300; ++i) {
        json document = i % 2 == 0 ? json::object() : json::array();
        for (int n = 0; n < 6; ++n) {
            if (document.is_object())
                document[randomText(random)] = randomValue(random, 0);
            else
                document.push_back(randomValue(random, 0));
        }
        many.push_back(document);
        for (const int indent : {2, 4, stlio::JsonWriter::compact})
            ASSERT_EQ(written(document, indent), dumped(document, indent))
                << "document " << i << ", indent " << indent << ": " << dumped(document, -1);
    }
    for (const int indent : {2, stlio::JsonWriter::compact}) {
        // Guards the test itself: were the generator changed to make small documents, the stream
        // comparison could pass without filling the buffer. The bound is 131072 bytes.
        ASSERT_GT(dumped(many, indent).size(), std::size_t(1) << 17);
        EXPECT_EQ(streamed(many, indent), dumped(many, indent)) << "indent " << indent;
    }
}

// A file's object rendered apart at its depth, then placed into the run's document, reads as
// the document written in one go, in both layouts; so does a document of none.
TEST(JsonWriter, RenderedApartFitsItsPlace) {
    // A braced list becomes an object only if each element is a pair that starts with a string. So
    // "log" holds an array of two strings, and "mesh" an object.
    const json file = {{"path", "a.stl"}, {"log", {"one", "two"}}, {"mesh", {{"shells", {}}}}};
    for (const int indent : {2, stlio::JsonWriter::compact}) {
        // None leaves the array empty, one has a rendered file alone, and three put a file written
        // in place between two rendered ones, so separators are tried on both sides of each kind.
        for (const std::size_t files : {0, 1, 3}) {
            json whole = {{"tool", "stlio"}, {"files", json::array()}};
            std::string text;
            {
                stlio::JsonWriter out(text, indent);
                out.beginObject().member("tool", "stlio").key("files").beginArray();
                for (std::size_t i = 0; i < files; ++i) {
                    whole["files"].push_back(file);
                    std::string apart;
                    {
                        // Depth 2 stands for the run's object and its "files" array. With two
                        // spaces the file's members must start at column 6 and its closing brace
                        // at 4, and the text is placed as already indented. The block ends this
                        // writer before its text is used.
                        stlio::JsonWriter one(apart, indent, 2);
                        writeValue(one, file);
                    }
                    if (i == 1)
                        writeValue(out, file); // one written in place among the rendered
                    else
                        out.rendered(apart);
                }
                out.endArray().endObject().endLine();
            }
            EXPECT_EQ(text, dumped(whole, indent) + "\n") << files << " files, indent " << indent;
        }
    }
}

} // namespace
