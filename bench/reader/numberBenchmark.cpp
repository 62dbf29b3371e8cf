// Converting the numbers exporters write, through each fast path of the ASCII reader, against
// fast_float alone (each path is worth keeping only where it beats fast_float alone), and whole
// vertex lines as the reader converts them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <fast_float/fast_float.h>

#include "asciiNumber.h"
#include "asciiVertex.h"

namespace {

using namespace znTranslatorStl;

// Coordinates of points spread over a sphere of radius 50 about the origin, as in a scanned or
// tessellated part, written the way exporters write them, each number followed by a space.
struct NumberText {
    std::string text;
    std::vector<std::size_t> starts;
};

constexpr int pointCount = 10000;

template <typename Use>
void forEachPoint(Use use) {
    std::mt19937 random(12);
    std::normal_distribution<float> normal;
    for (int point = 0; point < pointCount; ++point) {
        const float x = normal(random), y = normal(random), z = normal(random);
        const float scale = 50.0f / std::sqrt(x * x + y * y + z * z);
        use(x * scale, y * scale, z * scale);
    }
}

NumberText numberText(const char* format) {
    NumberText numbers;
    char piece[64];
    forEachPoint([&](float x, float y, float z) {
        for (const float c : {x, y, z}) {
            const int size = std::snprintf(piece, sizeof piece, format, double(c));
            numbers.starts.push_back(numbers.text.size());
            numbers.text.append(piece, size).push_back(' ');
        }
    });
    numbers.text.append(16, ' '); // the bytes parsePrintfE may read past the last number
    return numbers;
}

using Conversion = const char* (*)(const char*, const char*, float&);

const char* noFastPath(const char*, const char*, float&) {
    return nullptr;
}

// The conversion the reader makes after the sign: the fast paths in order, then fast_float.
template <Conversion... paths>
float convert(const char* at, const char* end) {
    const bool negative = *at == '-';
    at += int{negative} + int{*at == '+'};
    float value;
    if (!((paths(at, end, value) != nullptr) || ...))
        fast_float::from_chars(at, end, value);
    return negative ? -value : value;
}

template <Conversion... paths>
void convertAll(benchmark::State& state, const char* format) {
    const NumberText numbers = numberText(format);
    const char* const text = numbers.text.data();
    const char* const end = text + numbers.text.size();
    for (auto _ : state) {
        float sum = 0;
        for (const std::size_t start : numbers.starts)
            sum += convert<paths...>(text + start, end);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * numbers.starts.size());
}

// The same points as indented vertex lines, each a piece with its line feed, as the reader
// hands them to parseVertexPiece.
void vertexLines(benchmark::State& state, const char* format) {
    NumberText lines;
    const std::string lineFormat =
        std::string("      vertex ") + format + " " + format + " " + format + "\n";
    char piece[96];
    forEachPoint([&](float x, float y, float z) {
        const int size =
            std::snprintf(piece, sizeof piece, lineFormat.c_str(), double(x), double(y), double(z));
        lines.starts.push_back(lines.text.size());
        lines.text.append(piece, size);
    });
    lines.starts.push_back(lines.text.size());
    lines.text.append(vertexPieceSlack, ' ');
    const char* const text = lines.text.data();
    for (auto _ : state) {
        float sum = 0;
        for (std::size_t line = 0; line + 1 < lines.starts.size(); ++line) {
            float xyz[3];
            const std::size_t start = lines.starts[line];
            sum += static_cast<float>(
                parseVertexPiece(text + start, lines.starts[line + 1] - start, xyz));
            sum += xyz[0] + xyz[1] + xyz[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (lines.starts.size() - 1) * 3);
}

void registerForm(const char* form, const char* format) {
    const std::string name = std::string(form) + "/";
    benchmark::RegisterBenchmark((name + "fastFloatAlone").c_str(), convertAll<noFastPath>, format);
    benchmark::RegisterBenchmark((name + "printfE").c_str(), convertAll<parsePrintfE>, format);
    benchmark::RegisterBenchmark((name + "decimal").c_str(), convertAll<parseDecimal>, format);
    benchmark::RegisterBenchmark((name + "printfEThenDecimal").c_str(),
                                 convertAll<parsePrintfE, parseDecimal>, format);
    benchmark::RegisterBenchmark((name + "vertexLine").c_str(), vertexLines, format);
}

} // namespace

int main(int argc, char** argv) {
    registerForm("%e", "%e");
    registerForm("%f", "%f");
    registerForm("%.9g", "%.9g");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
