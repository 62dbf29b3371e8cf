#pragma once

// What a real reader makes of a mesh file the tool wrote: tests/tool/read_back.py reads it with
// numpy-stl (STL) or meshio (PLY, OBJ, OFF) under Debian's Python.

#include <array>
#include <cstdio>
#include <string>

namespace stltest {

// Vertices, triangles and signed volume; {-1, -1, 0} when the reader failed.
inline std::array<double, 3> readBack(const std::string& script, const std::string& file) {
    const std::string command = "/usr/bin/python3 " + script + " '" + file + "' 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::array<double, 3> figures{-1, -1, 0};
    if (pipe) {
        if (std::fscanf(pipe, "%lf %lf %lf", &figures[0], &figures[1], &figures[2]) != 3)
            figures = {-1, -1, 0};
        ::pclose(pipe);
    }
    return figures;
}

} // namespace stltest
