#pragma once

// The table of inputs that stlio and the Python module are both tested on
// (tests/support/shared_inputs.json, whose "about" says how an input is written), and the
// files it describes.

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "import_fixtures.h"
#include "stl_bytes.h"

namespace stltool {

inline const nlohmann::json& sharedInputs() {
    static const nlohmann::json table = [] {
        std::ifstream in(STLIO_SOURCE_DIR "/tests/support/shared_inputs.json");
        return nlohmann::json::parse(in).at("inputs");
    }();
    return table;
}

// A string of the table as the bytes it stands for: each character, U+0000 to U+00FF, one byte.
inline std::string tableBytes(const std::string& utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            bytes.push_back(static_cast<char>(lead));
        } else if ((lead & 0xfe) == 0xc2 && i + 1 < utf8.size()) {
            bytes.push_back(static_cast<char>(((lead & 0x03) << 6) | (utf8[++i] & 0x3f)));
        } else {
            throw std::invalid_argument("a character of the table beyond U+00FF: " + utf8);
        }
    }
    return bytes;
}

// The bytes of one piece of an input's "bytes".
inline std::string pieceBytes(const nlohmann::json& piece) {
    if (piece.is_string())
        return tableBytes(piece.get<std::string>());
    if (piece.contains("repeat")) {
        std::string bytes;
        for (int i = 0; i < piece.at("times").get<int>(); ++i)
            bytes += tableBytes(piece.at("repeat").get<std::string>());
        return bytes;
    }
    const int facets = piece.value("facets", 1);
    const std::vector<stltest::Facet> unit(static_cast<std::size_t>(facets), stltest::unitFacet());
    if (piece.contains("binary"))
        return stltest::binaryStl(unit, tableBytes(piece.at("binary").get<std::string>()),
                                  piece.value("count", static_cast<std::uint32_t>(facets)));
    std::string solid = stltest::asciiStl(unit, tableBytes(piece.at("solid").get<std::string>()));
    if (piece.contains("line"))
        solid =
            tableBytes(piece.at("line").get<std::string>()) + solid.substr(solid.find('\n') + 1);
    return solid;
}

// Makes the input of table entry `entry` in `dir`; returns its path.
inline std::string makeSharedInput(const nlohmann::json& entry, const stltest::TempDir& dir) {
    const nlohmann::json& input = entry.at("input");
    const std::string path = dir.path(entry.at("file").get<std::string>());
    if (input.contains("absent"))
        return path;
    if (input.contains("fifo")) {
        if (::mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo " + path);
        return path;
    }
    if (input.contains("path"))
        return input.at("path").get<std::string>();
    std::string bytes;
    for (const nlohmann::json& piece : input.at("bytes"))
        bytes += pieceBytes(piece);
    if (input.value("upper", false))
        for (char& c : bytes)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (input.contains("cut"))
        bytes.resize(input.at("cut").get<std::size_t>());
    dir.write(entry.at("file").get<std::string>(), bytes);
    if (input.value("sparse", false)) {
        const auto count = static_cast<off_t>(input.at("bytes").at(0).at("count").get<long long>());
        if (::truncate(path.c_str(), 84 + 50 * count) != 0)
            throw std::runtime_error("truncate " + path);
    }
    return path;
}

// The line after "stlio: PATH: " that tells the failure of table entry `entry`, as the tool
// writes it: the reason, that the model has no product (for data the importer read), the
// importer's code and message, and the hint.
inline std::string sharedFailureLine(const nlohmann::json& entry) {
    const std::string outcome = entry.at("outcome").get<std::string>();
    std::string line = entry.at("reason").get<std::string>();
    if (outcome == "malformed" || outcome == "too large")
        line += ", the model has no product";
    if (const int code = entry.at("code").get<int>(); code != 0)
        line += " (error " + std::to_string(code) +
                (entry.contains("message") ? ": " + entry.at("message").get<std::string>() : "") +
                ")";
    if (entry.contains("hint"))
        line += "; " + entry.at("hint").get<std::string>();
    return line;
}

} // namespace stltool
