// Times the Delaunay mesh: construction on uniform random sites and on a square grid (where every
// cell corner is shared by four sites), the sort by y, and point lookups as the renderer makes them.
// Usage: voronoi_bench [sites [runs]]   (default 10000 sites, 5 runs; the median run is reported)
#include "bench_support.h"

#include "align/Voronoi.h"

#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<Voronoi_Site> Random(int n)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coordinate(0.0, 10000.0);
    std::vector<Voronoi_Site> sites;
    for (int i = 0; i < n; ++i)
        sites.push_back(Voronoi_Site{coordinate(rng), coordinate(rng), i, 0, 1.0, -1.0});
    return sites;
}

std::vector<Voronoi_Site> Grid(int n)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    std::vector<Voronoi_Site> sites;
    for (int i = 0; i < n; ++i)
        sites.push_back(Voronoi_Site{(i % side) * 10.0, (i / side) * 10.0, i, 0, 1.0, -1.0});
    return sites;
}

void Run(const char* name, std::vector<Voronoi_Site> sites, int runs)
{
    std::vector<double> build, sort;
    int triangles = 0;
    double lookups = 0.0;
    for (int r = 0; r < runs; ++r)
    {
        auto start = std::chrono::steady_clock::now();
        CVoronoi mesh(sites.data(), static_cast<int>(sites.size()), -1);
        build.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        mesh.SortTrianglesByY();
        sort.push_back(Seconds(start));
        triangles = mesh.ntriangles;
        if (r == 0)
        {
            // Lookups spread over the sites' extent, each a scan of the sorted triangles.
            std::mt19937 rng(7);
            std::uniform_int_distribution<size_t> pick(0, sites.size() - 1);
            const int probes = 2000;
            int found = 0;
            start = std::chrono::steady_clock::now();
            for (int k = 0; k < probes; ++k)
            {
                const Voronoi_Site& s = sites[pick(rng)];
                found += mesh.FindTriangle(s.x + 0.1, s.y + 0.1) != nullptr;
            }
            lookups = Seconds(start) / probes;
            if (found == 0)
                std::printf("  (no lookup found a triangle)\n");
        }
    }
    std::sort(build.begin(), build.end());
    std::sort(sort.begin(), sort.end());
    std::printf("%-8s %7zu sites %7d triangles  build %8.2f ms  sort %6.2f ms  lookup %7.2f us\n", name,
                sites.size(), triangles, build[runs / 2] * 1e3, sort[runs / 2] * 1e3, lookups * 1e6);
}
}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    if (n < 3)
    {
        std::fprintf(stderr, "usage: voronoi_bench [sites >= 3 [runs]]\n");
        return 2;
    }
    // The cell assembly's diagnostic lines would be timed as well: they go nowhere here.
    wxLog::EnableLogging(false);
    ocbench::OneThreadThenAll([&] {
        Run("random", Random(n), runs);
        Run("grid", Grid(n), runs);
        return true;
    });
    return 0;
}
