// Synthetic stitching points for the camera solver: a pair of flat-source wrappers over blank
// photographs of a known size, a solver that takes its points from a table, and the points that
// a camera of known focal length, barrel, pitch, roll and heading sees of the same directions.
// The projection here is written out independently of the lens code it checks.
#pragma once

#include "align/align_support.h"
#include "document/ocCameraSolver.h"
#include "document/ocPanoramaDoc.h"

#include <wx/config.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace solvertest
{
using aligntest::Camera;
using aligntest::kPi;

// The solver of a panorama whose pair points come from a table.
class TableSolver : public ocCameraSolver
{
public:
    std::vector<Vector2> thisSpots, thatSpots;

protected:
    int GetPairMarkers(ocAlignableImage*, Vector2* thisOut, Vector2* thatOut, int capacity) override
    {
        int n = 0;
        for (; n < capacity && n < static_cast<int>(thisSpots.size()); ++n)
        {
            thisOut[n] = thisSpots[n];
            thatOut[n] = thatSpots[n];
        }
        return n;
    }
};

// The source position (centre-relative) at which the camera photographs the direction of the
// given longitude and latitude (radians; y grows downwards), or false when it lies behind it.
inline bool Photograph(const Camera& c, double longitude, double latitude, Vector2* out)
{
    const double lon = longitude - c.heading * kPi / 180;
    const double wx = std::cos(latitude) * std::sin(lon), wy = std::sin(latitude);
    const double wz = std::cos(latitude) * std::cos(lon);
    // Undo the upward pitch, then scale the ray onto the film at the focal length.
    const double p = c.pitch * kPi / 180;
    const double ry = wy * std::cos(p) + wz * std::sin(p), rz = -wy * std::sin(p) + wz * std::cos(p);
    if (rz <= 0)
        return false;
    const double t = c.focalLength / rz;
    const double rx = wx * t, rry = ry * t;
    const double r = c.roll * kPi / 180;
    double x = rx * std::cos(r) + rry * std::sin(r), y = -rx * std::sin(r) + rry * std::cos(r);
    // The lens bends the undistorted radius s to s ((1 - b) + b s / R).
    const double s = std::hypot(x, y), halfShort = std::min(c.width, c.height) / 2.0;
    const double scale = (1 - c.barrel) + c.barrel * s / halfShort;
    x *= scale;
    y *= scale;
    *out = Vector2(x, y);
    return std::fabs(x) < c.width / 2.0 - 2 && std::fabs(y) < c.height / 2.0 - 2;
}

// Up to `count` directions that both cameras see, each spot with Gaussian noise of `noise`
// pixels; the same seed gives the same points.
inline void MakePoints(const Camera& left, const Camera& right, int count, double noise, TableSolver& solver,
                       unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lon(-0.8, 0.8), lat(-0.6, 0.6);
    std::normal_distribution<double> jitter(0.0, noise);
    solver.thisSpots.clear();
    solver.thatSpots.clear();
    for (int tries = 0; tries < 100000 && static_cast<int>(solver.thisSpots.size()) < count; ++tries)
    {
        const double a = lon(random), b = lat(random);
        Vector2 l, r;
        if (!Photograph(left, a, b, &l) || !Photograph(right, a, b, &r))
            continue;
        if (noise > 0)
        {
            l = Vector2(l.x + jitter(random), l.y + jitter(random));
            r = Vector2(r.x + jitter(random), r.y + jitter(random));
        }
        solver.thisSpots.push_back(l);
        solver.thatSpots.push_back(r);
    }
}

// A document with the default film format (36 mm, factor 1) and two flat-source wrappers over
// blank photographs of width x height, both with the given projection.
struct PairScene
{
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> photoL, photoR;
    std::unique_ptr<ocAlignableFlatSourceImage> left, right;
    TableSolver solver;

    explicit PairScene(int width = 600, int height = 400, Projection projection = ProjectionSpherical)
    {
        MakeDocument(doc, false);
        const PixelFunction blank = [](int, int, int) { return 30000; };
        photoL = std::make_unique<FunctionImage>(&doc, width, height, blank);
        photoR = std::make_unique<FunctionImage>(&doc, width, height, blank);
        left = aligntest::Wrap<ocAlignableFlatSourceImage>(doc, photoL.get());
        right = aligntest::Wrap<ocAlignableFlatSourceImage>(doc, photoR.get(), left.get());
        left->SetProjection(projection);
        right->SetProjection(projection);
        solver.m_SimplexThis = left.get();
        solver.m_SimplexThat = right.get();
    }

    // Millimetres of the film format for a pixel focal length of these photographs.
    double Millimetres(double pixels) const { return pixels * doc.m_FilmLongSide / left->m_LongSide; }
};

// Removes every solver setting from the store for the life of the object.
struct CleanLimits
{
    CleanLimits() { wxConfigBase::Get()->DeleteGroup("Wizard/limits"); }
    ~CleanLimits() { wxConfigBase::Get()->DeleteGroup("Wizard/limits"); }
};
} // namespace solvertest
