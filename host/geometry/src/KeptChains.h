#pragma once

// The library's own, hidden: libGeometryAlg exports the host contract and the stand-in's
// extension only.
#pragma GCC visibility push(hidden)
namespace znGeom::detail {

// The kept vertices of one grid cell, linked through their own entries of the merge's output:
// a kept vertex's entry is negative anyway, so -1 ends its cell's chain and -2 - j continues it
// with vertex j. The grid then needs no array of links besides its table of chain heads (a
// separate array costs an int a vertex and makes the merge slower).
class KeptChains {
public:
    explicit KeptChains(int* target) : target(target) {}

    // Makes kept vertex i the new head of a chain that went on with `head`, or of a chain of its
    // own when `head` is -1 (-2 - -1 being the end).
    void push(int i, int head) { target[i] = -2 - head; }

    // The kept vertex after j in its chain, or -1 (-2 - the end).
    int next(int j) const { return -2 - target[j]; }

    // True for a vertex that has joined another one.
    bool joined(int j) const { return target[j] >= 0; }

    static constexpr int end = -1;

private:
    int* target;
};

} // namespace znGeom::detail
#pragma GCC visibility pop
