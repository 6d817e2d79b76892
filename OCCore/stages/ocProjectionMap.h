// The geometry of panoramic projections: how a point of an image in the spherical, cylindrical,
// flat or one of the three cube layouts corresponds to a viewing direction, and back. A direction
// is a longitude theta (0 at the panorama's centre or the cube's front face, growing to the right,
// kept within -pi to pi) and a latitude phi (0 at the horizon, -pi/2 straight up, +pi/2 straight
// down). Points are in pixel units, x to the right and y down; pixel (i, j) covers [i, i + 1) x
// [j, j + 1).
#pragma once

#include "image/ocImageTypes.h"
#include "services/ocCoreApi.h"
#include "stages/ocCubicSampler.h"

namespace ocProjectionMap
{
inline bool IsPanoramic(Projection p)
{
    return p == ProjectionSpherical || p == ProjectionCylindrical || p == ProjectionCubicQTVR ||
           p == ProjectionCubicNative || p == ProjectionCubicCruciform;
}

inline bool IsCube(Projection p)
{
    return p == ProjectionCubicQTVR || p == ProjectionCubicNative || p == ProjectionCubicCruciform;
}

// The number of perspective views of a flat image of hfov degrees.
OCCORE_API int FlatViews(double hfov);

// The pixels of a source that may contribute to a sample.
typedef ocCubicSampler::Window Window;

// One image's projection geometry, with the derived constants its mappings need, built once per
// conversion.
struct OCCORE_API Geometry
{
    // width x height pixels, hfov degrees wide, the horizon at row `horizon` (spherical and
    // cylindrical images only; the others keep it at half the height).
    Geometry(Projection projection, double width, double height, double hfov, double horizon);

    Projection projection;
    double W, H, hfov, horizon;
    double p;       // pixels per radian (spherical, cylindrical)
    double r;       // radians per pixel
    double F, f, hF; // cube: face size, focal length of a 90-degree face, half a face height
    int views;      // flat: view count, view angle (radians), view width and focal length
    double alpha, Fo, fo;

    // The direction seen at point (x, y) of this image; false for a point of no face (the empty
    // cells of the cross layout and anything below it).
    bool ToDirection(double x, double y, double& theta, double& phi) const;
    // A flat image's longitude at column x and the inverse distance from the eye to that column on
    // the view plane: the latitude at row y is then atan((y - H/2) * inverse).
    void FlatColumn(double x, double& theta, double& inverse) const;
    // The point of this image that shows a direction, with the pixels that may be sampled for it
    // (the whole image, or the face the direction falls on). Defined for the panoramic projections.
    void ToPoint(double theta, double phi, double& x, double& y, Window& window) const;

private:
    bool CubeDirection(double x, double y, double& theta, double& phi) const;
    void CubePoint(double theta, double phi, double& x, double& y, Window& window) const;
    Window Cells(double c0, double c1, double r0, double r1) const;
};
} // namespace ocProjectionMap
