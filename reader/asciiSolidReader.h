#pragma once

// The grammar of an ASCII STL solid and the importer's messages about it: the reader's two
// passes over any source of line pieces, the fast scanner in the importer, the reference steps
// (fgets and sscanf) where a test compares the two.
//
// A source `Lines` offers: read() (the next piece and its first word), wordIs(AsciiKeyword),
// parseVertex(float[3]) (the " %*s %f %f %f" conversion of the current line), atEnd() and
// failed() (the stream's end-of-file and error indicators after the reads so far), rewind();
// and it may offer countToTheEnd(), the counting pass in one call (see AsciiScanner).

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <znBase/AppOutput.h>
#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>

#include "asciiKeyword.h"
#include "stlErrors.h"
#include "stlFacts.h"

namespace znTranslatorStl {

// The importer fields that the reader reads and writes.
struct AsciiSolidTarget {
    const znOS::AppOutputStream& log;
    zn::Reference<znGeom::CompactMesh>& mesh;
    int& vertexCount;   // 0 on entry; the vertices stored
    int& triangleCount; // 0 on entry; the "facet" lines accepted
    // Where the reader notes its first problem and the facets it sized the mesh for; none: it
    // only logs.
    stlFacts* facts = nullptr;
};

namespace detail {

// The log line of each problem the reader reports in fixed words.
constexpr const char* problemLine(stlFailure why) {
    switch (why) {
    case stlFailure::readError:
        return "STL file error: problem reading file.\n";
    case stlFailure::expectedSolid:
        return "STL file error: expected \"solid\".\n";
    case stlFailure::expectedFacet:
        return "STL file error: expected \"facet\".\n";
    case stlFailure::expectedOuter:
        return "STL file error: expected \"outer\".\n";
    case stlFailure::expectedVertex:
        return "STL file error: expected \"vertex\".\n";
    case stlFailure::notEnoughVertices:
        return "STL file error: not enough vertices.\n";
    case stlFailure::expectedEndloop:
        return "STL file error: expected \"endloop\".\n";
    case stlFailure::expectedEndfacet:
        return "STL file error: expected \"endfacet\".\n";
    case stlFailure::expectedFacetOrEnd:
        return "STL file error: expected \"facet\" or \"endsolid\".\n";
    default:
        return "";
    }
}

// Notes the reader's first problem: its line's text without the prefix and the line feed, and
// where the source stood when it was met (`placed`: the current piece is to blame).
template <class Lines>
void noteProblem(const AsciiSolidTarget& target, const Lines& in, stlFailure why, const char* line,
                 bool placed) {
    if (!target.facts || target.facts->failure != stlFailure::none)
        return;
    std::string text = line;
    constexpr std::size_t prefix = sizeof "STL file error: " - 1;
    text.erase(0, prefix);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    target.facts->failure = why;
    target.facts->message = std::move(text);
    if constexpr (requires { in.pieceOffset(); })
        if (placed)
            target.facts->failureByte = static_cast<std::int64_t>(in.pieceOffset());
}

// Logs a problem of fixed words at the current piece and notes it.
template <class Lines>
void reportProblem(const AsciiSolidTarget& target, const Lines& in, stlFailure why) {
    const char* line = problemLine(why);
    target.log("%s", line);
    noteProblem(target, in, why, line, why != stlFailure::readError);
}

// What ended the facet loop: the closing keyword or end of file, a syntax problem with its
// message, or a "vertex" or "facet" line beyond what the counting pass sized the mesh for (the
// file changed between the passes), which is read but not stored.
enum class LoopEnd { finished, failed, moreVertices, moreFacets };

template <class Lines>
LoopEnd readFacets(Lines& in, const AsciiSolidTarget& target, float* vertices, int* triangles,
                   int facetTotal) {
    using K = AsciiKeyword;
    int& vertexCount = target.vertexCount;
    int& triangleCount = target.triangleCount;
    // 3F <= V, so this bounds both arrays even if the file changed since it was counted.
    const std::int64_t vertexLimit = 3 * static_cast<std::int64_t>(facetTotal);
    for (;;) {
        // The usual facet in one call where the source offers it: the same reads, checks and
        // stores as the steps below, which take whatever it leaves.
        if constexpr (requires(float* corners) { in.readUsualFacet(corners); }) {
            float corners[9];
            if (vertexCount >= 0 && vertexCount <= vertexLimit - 3 && triangleCount < facetTotal &&
                in.readUsualFacet(corners)) {
                for (int corner = 0; corner < 3; ++corner) {
                    const auto at = static_cast<std::size_t>(vertexCount);
                    vertices[3 * at] = corners[3 * corner];
                    vertices[3 * at + 1] = corners[3 * corner + 1];
                    vertices[3 * at + 2] = corners[3 * corner + 2];
                    triangles[at] = vertexCount;
                    ++vertexCount;
                }
                // That "facet" read changed neither indicator, so the checks after it hold.
                ++triangleCount;
                continue;
            }
        }
        in.read();
        if (!in.wordIs(K::outer)) {
            reportProblem(target, in, stlFailure::expectedOuter);
            return LoopEnd::failed;
        }
        for (int corner = 0; corner < 3; ++corner) {
            in.read();
            if (!in.wordIs(K::vertex)) {
                reportProblem(target, in, stlFailure::expectedVertex);
                return LoopEnd::failed;
            }
            float xyz[3];
            if (in.parseVertex(xyz) < 3) {
                reportProblem(target, in, stlFailure::notEnoughVertices);
                return LoopEnd::failed;
            }
            if (vertexCount < 0 || vertexCount >= vertexLimit)
                return LoopEnd::moreVertices;
            const auto at = static_cast<std::size_t>(vertexCount);
            vertices[3 * at] = xyz[0];
            vertices[3 * at + 1] = xyz[1];
            vertices[3 * at + 2] = xyz[2];
            triangles[at] = vertexCount;
            ++vertexCount;
        }
        in.read();
        if (!in.wordIs(K::endloop)) {
            reportProblem(target, in, stlFailure::expectedEndloop);
            return LoopEnd::failed;
        }
        in.read();
        if (!in.wordIs(K::endfacet)) {
            reportProblem(target, in, stlFailure::expectedEndfacet);
            return LoopEnd::failed;
        }
        in.read();
        if (in.wordIs(K::endsolid))
            return LoopEnd::finished;
        if (!in.wordIs(K::facet)) {
            reportProblem(target, in, stlFailure::expectedFacetOrEnd);
            return LoopEnd::failed;
        }
        if (triangleCount >= facetTotal)
            return LoopEnd::moreFacets;
        ++triangleCount;
        if (in.failed()) {
            detail::reportProblem(target, in, stlFailure::readError);
            return LoopEnd::failed;
        }
        if (in.atEnd())
            return LoopEnd::finished;
    }
}

// The solids of the counting pass's marks: each "solid" piece opens one, which the next
// "endsolid" piece closes, or else the next "solid" piece or the end (`bytes`, `lines`) ends.
template <class Marks>
std::vector<stlSolid> solidsOf(const Marks& marks, std::uint64_t bytes, std::int64_t lines) {
    std::vector<stlSolid> solids;
    bool open = false;
    for (const auto& mark : marks) {
        if (mark.word == AsciiKeyword::endsolid) {
            if (open) {
                solids.back().endByte = mark.endByte;
                solids.back().lastLine = mark.line;
                solids.back().closed = true;
                open = false;
            }
            continue;
        }
        if (open) {
            solids.back().endByte = mark.firstByte;
            solids.back().lastLine = mark.startsLine ? mark.line - 1 : mark.line;
        }
        solids.push_back({mark.rest, mark.line, mark.line, mark.firstByte, mark.endByte, false});
        open = true;
    }
    if (open) {
        solids.back().endByte = bytes;
        solids.back().lastLine = lines;
    }
    return solids;
}

// Pass 1 one read at a time: the "vertex" and "facet" reads, the read that meets the end
// included.
template <class Lines>
KeywordReads countReadsOneByOne(Lines& in) {
    KeywordReads reads;
    do {
        in.read();
        reads.vertices += in.wordIs(AsciiKeyword::vertex);
        reads.facets += in.wordIs(AsciiKeyword::facet);
    } while (!in.atEnd() && !in.failed());
    return reads;
}

} // namespace detail

// Counts the "vertex" and "facet" reads, sizes a new mesh once, then demands the keyword
// sequence of one solid and fills the mesh. Returns STL_ERR_NONE, STL_ERR_DATA once any error
// line was written, or STL_ERR_INIT when the counts exceed what a mesh can hold. The numbers
// are converted in the calling thread's locale, which the caller sets to "C".
template <class Lines>
int readAsciiSolid(Lines& in, const AsciiSolidTarget& target) {
    using K = AsciiKeyword;
    const znOS::AppOutputStream& log = target.log;

    // Pass 1: count the "vertex" and "facet" reads, the read that meets the end included; over
    // whole buffers where the source can, with the same counts and the same state after.
    KeywordReads reads;
    if constexpr (requires { in.noteSolids(); })
        if (target.facts)
            in.noteSolids();
    if constexpr (requires { in.countToTheEnd(); })
        reads = in.countToTheEnd();
    else
        reads = detail::countReadsOneByOne(in);
    if constexpr (requires { in.marks(); })
        if (target.facts)
            target.facts->solids = detail::solidsOf(in.marks(), in.position(), in.linesSeen());
    const std::int64_t V = reads.vertices, F = reads.facets;
    if (in.failed()) {
        detail::reportProblem(target, in, stlFailure::readError);
        return STL_ERR_DATA;
    }
    // The mesh counts in int; beyond that no mesh object can be made for the file.
    if (V > INT_MAX || F > INT_MAX) {
        if (target.facts)
            target.facts->failure = stlFailure::tooLarge;
        target.mesh = nullptr;
        return STL_ERR_INIT;
    }
    const int vertexTotal = static_cast<int>(V), facetTotal = static_cast<int>(F);
    if (vertexTotal == 0 || facetTotal == 0 || facetTotal != vertexTotal / 3) {
        char line[96];
        std::snprintf(line, sizeof line, "STL file error: Found %d vertices and %d triangles.\n",
                      vertexTotal, facetTotal);
        log("%s", line);
        detail::noteProblem(target, in, stlFailure::countMismatch, line, false);
        return STL_ERR_DATA;
    }

    target.mesh = new znGeom::CompactMesh(vertexTotal, nullptr, nullptr, nullptr, nullptr);
    target.mesh->resizeTriangleArray(facetTotal);
    if (target.facts)
        target.facts->facetsExpected = facetTotal;
    float* vertices = target.mesh->getVerticesRaw();
    int* triangles = target.mesh->getTrianglesRaw();

    // Pass 2: demand the keyword sequence of one solid and fill the mesh.
    in.rewind();
    int result = STL_ERR_NONE;
    in.read();
    if (!in.wordIs(K::solid)) {
        detail::reportProblem(target, in, stlFailure::expectedSolid);
        result = STL_ERR_DATA;
    }
    in.read();
    int& triangleCount = target.triangleCount;
    detail::LoopEnd end = detail::LoopEnd::finished;
    if (!in.wordIs(K::facet)) {
        detail::reportProblem(target, in, stlFailure::expectedFacet);
        result = STL_ERR_DATA;
    } else if (triangleCount < 0 || triangleCount >= facetTotal) {
        end = detail::LoopEnd::moreFacets;
    } else {
        ++triangleCount;
    }
    if (result == STL_ERR_NONE && end == detail::LoopEnd::finished && !in.atEnd())
        end = detail::readFacets(in, target, vertices, triangles, facetTotal);
    if (end != detail::LoopEnd::finished)
        result = STL_ERR_DATA;

    // A file that grew between the passes stops the parse at the mesh's end without a syntax
    // message; counting the line that did not fit makes the checks below report it, so no
    // result 8 goes without a line.
    const long long verticesRead =
        static_cast<long long>(target.vertexCount) + (end == detail::LoopEnd::moreVertices);
    const long long facetsRead =
        static_cast<long long>(triangleCount) + (end == detail::LoopEnd::moreFacets);
    // "number of expected vertices doesn't match (T versus R)", and its triangles' twin.
    const auto reportCount = [&](const char* what, int total, long long read, stlFailure why) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "STL file error: number of expected %s doesn't match (%d versus %lld)\n",
                      what, total, read);
        log("%s", line);
        detail::noteProblem(target, in, why, line, true);
        result = STL_ERR_DATA;
    };
    if (vertexTotal != verticesRead)
        reportCount("vertices", vertexTotal, verticesRead, stlFailure::verticesDiffer);
    if (facetTotal != facetsRead)
        reportCount("triangles", facetTotal, facetsRead, stlFailure::trianglesDiffer);
    return result;
}

} // namespace znTranslatorStl
