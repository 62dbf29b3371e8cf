// Whole vertex lines as the reader converts them, against fast_float alone on the same numbers,
// for each number form exporters write: %e (also with the three exponent digits some exporters
// write, 5.000000e+001), %f and %.9g. The vertex line path is worth keeping only where it beats
// fast_float alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <fast_float/fast_float.h>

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

// One number in a form: a printf format, and whether the exponent takes three digits.
struct NumberForm {
    const char* format;
    bool threeExponentDigits;
};

std::string written(const NumberForm& form, float value) {
    char piece[64];
    std::snprintf(piece, sizeof piece, form.format, double(value));
    std::string number = piece;
    if (const std::size_t e = number.find_first_of("eE");
        form.threeExponentDigits && e != std::string::npos)
        number.insert(e + 2, 1, '0');
    return number;
}

// The numbers one by one through fast_float, each after its sign, as the reader's general path
// converts them.
void fastFloatAlone(benchmark::State& state, NumberForm form) {
    NumberText numbers;
    forEachPoint([&](float x, float y, float z) {
        for (const float c : {x, y, z}) {
            numbers.starts.push_back(numbers.text.size());
            numbers.text.append(written(form, c)).push_back(' ');
        }
    });
    const char* const text = numbers.text.data();
    const char* const end = text + numbers.text.size();
    for (auto _ : state) {
        float sum = 0;
        for (const std::size_t start : numbers.starts) {
            const char* at = text + start;
            const bool negative = *at == '-';
            at += int{negative};
            float value;
            fast_float::from_chars(at, end, value);
            sum += negative ? -value : value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * numbers.starts.size());
}

// The same points as indented vertex lines, each a piece with its line feed, as the reader
// hands them to parseVertexPiece.
void vertexLines(benchmark::State& state, NumberForm form) {
    NumberText lines;
    forEachPoint([&](float x, float y, float z) {
        lines.starts.push_back(lines.text.size());
        lines.text.append("      vertex ").append(written(form, x)).append(" ");
        lines.text.append(written(form, y)).append(" ").append(written(form, z)).append("\n");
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

void registerForm(const char* name, NumberForm form) {
    const std::string prefix = std::string(name) + "/";
    benchmark::RegisterBenchmark((prefix + "fastFloatAlone").c_str(), fastFloatAlone, form);
    benchmark::RegisterBenchmark((prefix + "vertexLine").c_str(), vertexLines, form);
}

} // namespace

int main(int argc, char** argv) {
    registerForm("%e", {"%e", false});
    registerForm("%e+0dd", {"%e", true});
    registerForm("%f", {"%f", false});
    registerForm("%.9g", {"%.9g", false});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
