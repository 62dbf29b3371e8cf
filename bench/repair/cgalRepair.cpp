// stlio_cgal_repair: the repair benchmark's CGAL peer, the repair a CGAL user writes from its
// polygon mesh processing package: mend the polygon soup, orient it, make it a mesh, stitch the
// borders, triangulate every hole, orient the result to bound a volume and write binary STL.

#include <cstdio>
#include <exception>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/IO/STL.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/stitch_borders.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/IO/STL.h>
#include <CGAL/boost/graph/helpers.h>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
namespace PMP = CGAL::Polygon_mesh_processing;

// Every border cycle of `mesh` filled with triangles; a border that the hole filler cannot
// close is left open.
int fillHoles(Mesh& mesh) {
    std::vector<Mesh::Halfedge_index> borders;
    for (Mesh::Halfedge_index h : mesh.halfedges()) {
        if (mesh.is_border(h)) {
            borders.push_back(h);
        }
    }
    int filled = 0;
    for (Mesh::Halfedge_index h : borders) {
        // A border filled earlier through another of its halfedges is no border any more.
        if (!mesh.is_border(h)) {
            continue;
        }
        std::vector<Mesh::Face_index> added;
        PMP::triangulate_hole(mesh, h, std::back_inserter(added));
        filled += added.empty() ? 0 : 1;
    }
    return filled;
}

bool repair(const char* inputPath, const char* outputPath) {
    std::vector<Point> points;
    std::vector<std::vector<std::size_t>> polygons;
    if (!CGAL::IO::read_STL(inputPath, points, polygons)) {
        std::fprintf(stderr, "stlio_cgal_repair: cannot read %s\n", inputPath);
        return false;
    }
    PMP::repair_polygon_soup(points, polygons);
    PMP::orient_polygon_soup(points, polygons);
    Mesh mesh;
    PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
    PMP::stitch_borders(mesh);
    const int holes = fillHoles(mesh);
    if (CGAL::is_closed(mesh)) {
        PMP::orient_to_bound_a_volume(mesh);
    }
    std::printf("%s: %zu triangles, %d holes filled, %s\n", outputPath,
                static_cast<std::size_t>(mesh.number_of_faces()), holes,
                CGAL::is_closed(mesh) ? "closed" : "open");
    if (!CGAL::IO::write_STL(outputPath, mesh, CGAL::parameters::use_binary_mode(true))) {
        std::fprintf(stderr, "stlio_cgal_repair: cannot write %s\n", outputPath);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT.stl OUTPUT.stl\n", argv[0]);
        return 2;
    }
    try {
        return repair(argv[1], argv[2]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stlio_cgal_repair: %s: %s\n", argv[1], e.what());
        return 1;
    }
}
