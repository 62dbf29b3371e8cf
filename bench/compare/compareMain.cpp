// stlio_compare: imports STL files with libSTLIO and with every peer reader built in, in one
// process, in turn, for several rounds, and prints each reader's median time and libSTLIO's
// time against it. The machine's speed drifts over minutes, so ratios are taken within a round
// (the readers of one round run back to back) and their median reported.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <znBase/AppOutput.h>

#include "comparedReader.h"

namespace {

using stlcompare::ComparedReader;
using stlcompare::ImportResult;

// One reader's line of the table. `reader` points into the vector that main owns, so that vector
// must outlive the rows and not be resized. `milliseconds` gets one entry per round, so index r
// means the same round in every row.
struct Row {
    const ComparedReader* reader;
    ImportResult counts;
    std::vector<double> milliseconds;
    bool failed = false;
};

// Sorts its own copy, so the caller's rounds stay in order. Seven values give the one at index 3;
// four give the mean of indexes 1 and 2. The list must not be empty, which main ensures by running
// at least one round.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Puts a comma wherever a multiple of three digits is left: 1234567 gets one before index 1 (six
// left) and one before index 4 (three left), giving 1,234,567. A negative count means unknown and
// prints as a dash.
std::string grouped(std::int64_t value) {
    if (value < 0)
        return "-";
    std::string digits = std::to_string(value), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

void compareFile(const char* path, const std::vector<ComparedReader>& readers, int rounds) {
    std::vector<Row> rows;
    for (const ComparedReader& reader : readers) {
        Row row{&reader, {}, {}};
        // Counting runs before any clock starts, so its extra work never enters a timing.
        if (reader.count)
            row.counts = reader.count(path);
        rows.push_back(row);
    }
    for (int round = 0; round < rounds; ++round) {
        for (Row& row : rows) {
            const auto start = std::chrono::steady_clock::now();
            const ImportResult result = row.reader->import(path);
            const auto stop = std::chrono::steady_clock::now();
            row.milliseconds.push_back(
                std::chrono::duration<double, std::milli>(stop - start).count());
            // One failed round marks the reader for good, though its times stay in the medians.
            row.failed = row.failed || !result.ok;
            // Without a counting call, the first timed result supplies the counts; fields the
            // reader left at -1 show as dashes.
            if (!row.reader->count && round == 0)
                row.counts = result;
        }
    }

    // If the size cannot be read, file_size returns its maximum value instead of throwing, which
    // the cast turns into -1 and grouped into a dash.
    std::error_code ignored;
    std::printf(
        "\n%s (%s bytes), median of %d rounds\n", path,
        grouped(static_cast<std::int64_t>(std::filesystem::file_size(path, ignored))).c_str(),
        rounds);
    std::printf("| %-16s | %11s | %17s | %10s | %12s |\n", "reader", "triangles",
                "distinct vertices", "median ms", "vs libSTLIO");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(18, '-').c_str(), std::string(13, '-').c_str(),
                std::string(19, '-').c_str(), std::string(12, '-').c_str(),
                std::string(14, '-').c_str());
    const std::vector<double>& ours = rows.front().milliseconds;
    // Zero marks a round for which no peer has been seen yet; it stays zero when no peer is built
    // in, and the summary is then left out.
    std::vector<double> fastestPeer(ours.size(), 0.0);
    for (const Row& row : rows) {
        std::vector<double> perRound;
        for (std::size_t r = 0; r < ours.size(); ++r) {
            perRound.push_back(row.milliseconds[r] / ours[r]);
            if (row.reader->peer && (fastestPeer[r] == 0.0 || row.milliseconds[r] < fastestPeer[r]))
                fastestPeer[r] = row.milliseconds[r];
        }
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2fx", median(perRound));
        std::printf("| %-16s | %11s | %17s | %10.1f | %12s |%s\n", row.reader->name,
                    grouped(row.counts.triangles).c_str(), grouped(row.counts.vertices).c_str(),
                    median(row.milliseconds), ratio, row.failed ? " (failed)" : "");
    }
    if (fastestPeer.front() > 0.0) {
        std::vector<double> perRound;
        // Below 1 libSTLIO was quicker: 80 ms against a best peer of 100 ms gives 0.800. The best
        // peer may differ from round to round.
        for (std::size_t r = 0; r < ours.size(); ++r)
            perRound.push_back(ours[r] / fastestPeer[r]);
        std::printf("libSTLIO / fastest peer of each round: median %.3f (rounds %.3f to %.3f)\n",
                    median(perRound), *std::min_element(perRound.begin(), perRound.end()),
                    *std::max_element(perRound.begin(), perRound.end()));
    }
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        // atoi gives 0 for text that is no number; the floor of 1 keeps the medians from meeting
        // an empty list.
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            files.push_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--rounds N] FILE.stl...\n", argv[0]);
        return 2;
    }
    // The importer's log lines would only interleave with the table.
    znOS::AppOutput::getInstance()->message.setHandler([](const char*) {});

    std::vector<const char*> skipped;
    const std::vector<ComparedReader> readers = stlcompare::comparedReaders(skipped);
    for (const char* line : skipped)
        std::printf("%s\n", line);
    for (const char* path : files)
        compareFile(path, readers, rounds);
    std::printf("\nTimed calls:\n");
    for (const ComparedReader& reader : readers)
        std::printf("  %-16s %s\n", reader.name, reader.call);
    return 0;
}
