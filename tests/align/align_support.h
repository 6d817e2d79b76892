// Synthetic panoramas for the alignment tests: a smooth, non-repeating colour texture, views of it
// as a flat plane cut at known offsets, and photographs of it as a sphere around a camera with a
// known focal length, barrel distortion, pitch, roll and heading. Alignable images are wrapped
// around such sources the way the stitch pipeline wraps photographs.
#pragma once

#include "align/ocAlignableFlatSourceImage.h"
#include "stages/stage_support.h"
#include "support/octest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace aligntest
{
const double kPi = 3.14159265358979323846;

inline double Lattice(int64_t i, int64_t j, int k)
{
    uint64_t h = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full ^
                 static_cast<uint64_t>(k + 1) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<double>(h & 0xFFFF) / 65535.0;
}

// Value noise with smooth steps at one lattice spacing, over the values `lattice(i, j)` gives
// the lattice's points.
template <typename Values>
double SmoothNoise(double x, double y, double spacing, const Values& lattice)
{
    const double u = x / spacing, v = y / spacing;
    const double fu = std::floor(u), fv = std::floor(v);
    const int64_t i = static_cast<int64_t>(fu), j = static_cast<int64_t>(fv);
    double s = u - fu, t = v - fv;
    s = s * s * (3 - 2 * s);
    t = t * t * (3 - 2 * t);
    const double a = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * s;
    const double b = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * s;
    return a + (b - a) * t;
}

inline double Noise(double x, double y, double spacing, int k)
{
    return SmoothNoise(x, y, spacing, [k](int64_t i, int64_t j) { return Lattice(i, j, k); });
}

// The scene's 16-bit value of channel k at a point of the plane (pixel units): coarse to fine
// structure, never periodic, within 6000 .. 58000, even.
inline int Texture(double x, double y, int k)
{
    const double n = 0.45 * Noise(x, y, 40, k) + 0.35 * Noise(x, y, 13, k + 3) + 0.2 * Noise(x, y, 5, k + 7);
    return static_cast<int>(6000 + n * 52000) & ~1;
}

// The same value everywhere.
inline PixelFunction Constant(int v)
{
    return [v](int, int, int) { return v; };
}

// One of the hill photographs of the shared test data, opened as an imported image of `doc`.
inline std::unique_ptr<ocImage> OpenPhoto(ocPanoramaDoc* doc, const char* name)
{
    auto image = std::make_unique<ocImage>();
    image->m_Document = doc;
    image->m_Type = wxS("imported");
    EXPECT_TRUE(image->OpenFile(wxString::FromUTF8(octest::DataPath(std::string("hill/") + name)), false));
    return image;
}

// A view of the plane with its top-left corner at (left, top), samples scaled by `gain`.
inline PixelFunction PlaneView(int left, int top, double gain = 1.0)
{
    return [=](int x, int y, int k) {
        return static_cast<int>(Texture(x + left, y + top, k) * gain) & ~1;
    };
}

struct Camera
{
    double focalLength; // pixels
    double barrel;
    double pitch; // degrees, positive up
    double roll;  // degrees
    double heading; // degrees, positive to the right
    int width, height;
    // Light falloff: the photograph darkens by 1 - amount (r / D)^(1 / size) at radius r (in the
    // photograph) from its centre, D half its diagonal.
    double falloffAmount = 0.0;
    double falloffSize = 0.5;
};

// The undistorted radius s of a photographed radius rho: rho = s ((1 - b) + b s / R), solved by
// Newton's method so that the test does not share the lens code's closed form.
inline double Undistorted(double rho, double barrel, double R)
{
    double s = rho;
    for (int i = 0; i < 40; ++i)
    {
        const double g = s * ((1 - barrel) + barrel * s / R) - rho;
        const double dg = (1 - barrel) + 2 * barrel * s / R;
        s -= g / dg;
        if (std::fabs(g) < 1e-12 * (1 + rho))
            break;
    }
    return s;
}

// What a camera sees in each direction: channel k's value at a longitude (radians, positive to
// the right) and a latitude (radians, positive downwards).
using SkyFunction = std::function<int(double longitude, double latitude, int k)>;

// The direction of a ray (x right, y down, z forward in the camera) once the camera is rolled,
// then pitched upwards, then turned to its heading.
inline void Direction(const Camera& c, double x, double y, double z, double* longitude, double* latitude)
{
    const double r = c.roll * kPi / 180, p = c.pitch * kPi / 180;
    const double rx = x * std::cos(r) - y * std::sin(r), ry = x * std::sin(r) + y * std::cos(r);
    const double wy = ry * std::cos(p) - z * std::sin(p), wz = ry * std::sin(p) + z * std::cos(p);
    // The same sky after a full turn: a set of headings can go round it.
    *longitude = std::remainder(std::atan2(rx, wz) + c.heading * kPi / 180, 2 * kPi);
    *latitude = std::atan2(wy, std::sqrt(rx * rx + wz * wz));
}

// Where the camera looks through the centre of its pixel (i, j), and how much of the light from
// there the lens lets through.
inline void SphereRay(const Camera& c, int i, int j, double* longitude, double* latitude, double* light)
{
    const double D = std::sqrt(double(c.width) * c.width + double(c.height) * c.height) / 2;
    double x = i + 0.5 - c.width / 2.0, y = j + 0.5 - c.height / 2.0;
    const double rho = std::sqrt(x * x + y * y);
    *light = 1 - c.falloffAmount * std::pow(rho / D, 1 / c.falloffSize);
    if (c.barrel != 0 && rho > 0)
    {
        const double s = Undistorted(rho, c.barrel, std::min(c.width, c.height) / 2.0);
        x *= s / rho;
        y *= s / rho;
    }
    Direction(c, x, y, c.focalLength, longitude, latitude);
}

// The photograph the camera takes of a sky.
inline PixelFunction SphereView(const Camera& c, SkyFunction sky)
{
    return [=](int i, int j, int k) {
        double longitude, latitude, light;
        SphereRay(c, i, j, &longitude, &latitude, &light);
        return static_cast<int>(sky(longitude, latitude, k) * light) & ~1;
    };
}

// The textured sphere of the alignment tests, its texture laid out in panorama pixels of the
// camera's focal length (longitude x f, latitude x f).
inline SkyFunction TexturedSphere(double focalLength)
{
    return [focalLength](double longitude, double latitude, int k) {
        return Texture(longitude * focalLength + 5000, latitude * focalLength + 5000, k);
    };
}

inline PixelFunction SphereView(const Camera& c)
{
    return SphereView(c, TexturedSphere(c.focalLength));
}

// Where a swing-lens camera looks through the centre of its pixel (i, j): its columns are the
// angle across, `c.focalLength` of them to the radian, its rows are upright as an ordinary
// camera's; it is rolled and pitched as a whole, barrel and falloff are not modelled.
inline void SwingRay(const Camera& c, int i, int j, double* longitude, double* latitude)
{
    const double a = (i + 0.5 - c.width / 2.0) / c.focalLength;
    Direction(c, c.focalLength * std::sin(a), j + 0.5 - c.height / 2.0, c.focalLength * std::cos(a), longitude,
              latitude);
}

// The photograph a swing-lens camera takes of a sky.
inline PixelFunction SwingView(const Camera& c, SkyFunction sky)
{
    return [=](int i, int j, int k) {
        double longitude, latitude;
        SwingRay(c, i, j, &longitude, &latitude);
        return sky(longitude, latitude, k) & ~1;
    };
}

inline PixelFunction SwingView(const Camera& c)
{
    return SwingView(c, TexturedSphere(c.focalLength));
}

// Wraps a source as the stitch pipeline does: document, correction, type word, and for the
// flat-source kind the camera's lens values and the panorama's projection.
template <typename T>
std::unique_ptr<T> Wrap(ocPanoramaDoc& doc, ocImage* source, ocAlignableImage* reference = nullptr)
{
    auto image = std::make_unique<T>(source);
    image->SetDocument(&doc);
    image->SetColor(&doc.m_ColorCorrection);
    image->m_Type = wxS("warped");
    image->SetReferenceImage(reference);
    image->m_AutoExposure = true;
    return image;
}

inline void SetLens(ocAlignableImage* image, const Camera& c, Projection projection)
{
    image->m_FocalLength = c.focalLength;
    image->m_BarrelAmount = c.barrel;
    image->m_Pitch = c.pitch;
    image->m_Roll = c.roll;
    image->SetProjection(projection);
}
} // namespace aligntest
