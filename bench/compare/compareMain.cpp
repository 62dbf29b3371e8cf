// stlio_compare: imports STL files with libSTLIO and with every peer reader built in.
//
// `--reader NAME FILE` imports the file once with one reader and prints its time, user and system
// time: a reader in a fresh process of its own, as users meet it. bench/compare/fresh-rounds.sh
// runs every reader so, pinned to one core, in alternating rounds; the README's figures come from
// it. `--list` names the readers of this build.
//
// Without those, every reader runs in this one process, in turn, for several rounds. That is
// quicker to read, but a reader run after others is slowed (or helped) by what they left in the
// process, so its figures are no comparison as users meet the readers.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/resource.h>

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

double cpuMilliseconds(const timeval& t) {
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// One import: its line "name ms user-ms system-ms ok"; whether it succeeded.
bool importOnce(const ComparedReader& reader, const char* path) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const ImportResult result = reader.import(path);
    const auto stop = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &after);
    std::printf("%s\t%.3f\t%.3f\t%.3f\t%d\n", reader.name,
                std::chrono::duration<double, std::milli>(stop - start).count(),
                cpuMilliseconds(after.ru_utime) - cpuMilliseconds(before.ru_utime),
                cpuMilliseconds(after.ru_stime) - cpuMilliseconds(before.ru_stime),
                result.ok ? 1 : 0);
    return result.ok;
}

// Heap work of a host between two imports: a hash set of 500,000 positions, built and freed.
std::size_t otherHeapWork() {
    std::unordered_set<std::uint64_t> positions;
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 500000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        positions.insert(state >> 11);
    }
    return positions.size();
}

// `imports` imports by the reader named `name`, in this process, with otherHeapWork() between
// them; one line each: "name ms user-ms system-ms ok".
int importInSession(const std::vector<ComparedReader>& readers, const char* name, const char* path,
                    int imports) {
    for (const ComparedReader& reader : readers) {
        if (std::strcmp(reader.name, name) != 0)
            continue;
        bool ok = true;
        for (int i = 0; i < imports; ++i) {
            if (i > 0 && otherHeapWork() == 0)
                return 1;
            ok = importOnce(reader, path) && ok;
        }
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "no reader named %s in this build\n", name);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    const char* only = nullptr;
    int session = 1;
    bool list = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--reader") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--session") == 0 && i + 1 < argc)
            session = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else
            files.push_back(argv[i]);
    }
    if (files.empty() && !list) {
        std::fprintf(stderr,
                     "usage: %s [--rounds N] FILE.stl...\n"
                     "       %s --reader NAME [--session K] FILE.stl\n"
                     "       %s --list\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    // The importer's log lines would only interleave with the table.
    znOS::AppOutput::getInstance()->message.setHandler([](const char*) {});

    std::vector<const char*> skipped;
    const std::vector<ComparedReader> readers = stlcompare::comparedReaders(skipped);
    if (list) {
        for (const ComparedReader& reader : readers)
            std::printf("%s\t%s\n", reader.name, reader.peer ? "peer" : "own");
        return 0;
    }
    if (only)
        return files.size() == 1 ? importInSession(readers, only, files.front(), session) : 2;
    for (const char* line : skipped)
        std::printf("%s\n", line);
    for (const char* path : files)
        compareFile(path, readers, rounds);
    std::printf("\nTimed calls:\n");
    for (const ComparedReader& reader : readers)
        std::printf("  %-16s %s\n", reader.name, reader.call);
    return 0;
}
