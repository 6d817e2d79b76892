// Rounds of photographs as a person shoots them, cut from an equirectangular picture of a
// textured sky that wraps at 360 degrees: a camera of a given field of view turned from shot to
// shot with the overlap asked for, held by hand (its heading, pitch and roll stray a little from
// shot to shot), an ordinary lens (with or without barrel distortion) or a swing lens. Every round
// and every picture comes from a seed, so that a table of them is made the same way on every run.
#pragma once

#include "panorama_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace panotest
{
// A small generator whose numbers are the same with every compiler and library.
class Draw
{
public:
    explicit Draw(uint64_t seed) : m_State(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    // Uniform within [low, high).
    double Between(double low, double high)
    {
        m_State ^= m_State >> 12;
        m_State ^= m_State << 25;
        m_State ^= m_State >> 27;
        const uint64_t bits = (m_State * 0x2545F4914F6CDD1Dull) >> 11;
        return low + (high - low) * static_cast<double>(bits) / 9007199254740992.0;
    }

    int Whole(int low, int high) { return std::min(high, static_cast<int>(std::floor(Between(low, high + 1)))); }

    // Uniform within [-amplitude, amplitude).
    double Jitter(double amplitude) { return Between(-amplitude, amplitude); }

private:
    uint64_t m_State;
};

// An equirectangular picture `width` pixels round and half as high: value noise of three scales
// over the picture's pixels whose lattice repeats every turn, so that the sky has no seam.
struct SkyPicture
{
    int width;
    uint64_t seed;

    int operator()(double longitude, double latitude, int k) const
    {
        const double x = (longitude / aligntest::kPi + 1) * width / 2, y = (latitude / aligntest::kPi + 0.5) * width / 2;
        const double n = 0.45 * Noise(x, y, 36, k) + 0.35 * Noise(x, y, 12, k + 3) + 0.2 * Noise(x, y, 4, k + 7);
        return static_cast<int>(6000 + n * 52000);
    }

private:
    // Noise whose lattice repeats every turn: the picture's width holds a whole number of cells.
    double Noise(double x, double y, int spacing, int k) const
    {
        const int64_t cells = width / spacing;
        const int64_t offset = static_cast<int64_t>(seed) * 1000003;
        return aligntest::SmoothNoise(x, y, spacing, [&](int64_t i, int64_t j) {
            return aligntest::Lattice(((i % cells) + cells) % cells + offset, j, k);
        });
    }
};

// One set of photographs: `views` shots of a camera with a horizontal field of view of `fov`
// degrees, their headings `step` degrees apart from the first, plus what the hand adds.
struct Round
{
    uint64_t seed;
    FilmPlane plane;
    int views;
    double fov, step;
    double barrel;
    double yaw, tilt, pitch, roll; // the largest stray of each, in degrees
    bool ring;

    static constexpr int kWidth = 160, kHeight = 120;

    // The angle from the first photograph's left edge to the last one's right edge.
    double Coverage() const { return ring ? 360.0 : (views - 1) * step + fov; }
    double Overlap() const { return 1 - step / fov; }

    std::string Describe() const
    {
        std::ostringstream s;
        s << (ring ? "round" : "partial set") << " " << seed << ": " << views << " views of " << fov << " degrees, "
          << Overlap() * 100 << "% overlap, " << Coverage() << " degrees covered, "
          << (plane == FilmPlaneSwing ? "swing lens" : "ordinary lens") << ", barrel " << barrel << ", yaw +-" << yaw
          << ", pitch +-" << tilt + pitch << " (tilt " << tilt << "), roll +-" << roll;
        return s.str();
    }

    // The focal length of the photographs in pixels; a swing lens's columns to the radian.
    double Focal() const
    {
        const double half = fov * aligntest::kPi / 360;
        return plane == FilmPlaneSwing ? kWidth / (2 * half) : kWidth / (2 * std::tan(half));
    }

    // The vertical field of view of one photograph, in degrees.
    double VerticalFov() const { return 2 * std::atan(kHeight / (2 * Focal())) * 180 / aligntest::kPi; }

    // The cameras of the shots, hand-held: each heading strays by up to `yaw`; the pitch follows
    // an axis tilted by up to `tilt` round the turn and strays by up to `pitch` more; the roll
    // strays by up to `roll`.
    std::vector<aligntest::Camera> Cameras() const
    {
        Draw draw(seed ^ 0xC0FFEE);
        const double phase = draw.Between(0, 2 * aligntest::kPi);
        std::vector<aligntest::Camera> cameras;
        for (int i = 0; i < views; ++i)
        {
            aligntest::Camera c{Focal(), plane == FilmPlaneSwing ? 0.0 : barrel, 0.0, 0.0, 0.0, kWidth, kHeight};
            c.heading = i * step + draw.Jitter(yaw);
            c.pitch = tilt * std::sin(c.heading * aligntest::kPi / 180 + phase) + draw.Jitter(pitch);
            c.roll = draw.Jitter(roll);
            cameras.push_back(c);
        }
        return cameras;
    }

    // The sky: one picture pixel about as wide as a pixel of the photographs, the lattice's
    // largest cells a whole number of times round.
    SkyPicture Sky() const
    {
        const double degreesPerPixel = fov / kWidth;
        return SkyPicture{static_cast<int>(std::ceil(360 / degreesPerPixel / 36)) * 36, seed};
    }

    // What a person can shoot and the aligner can follow: neighbours keep at least 12% and at most
    // 85% of a photograph in common whatever the hand does, and what their pitch and roll move
    // the picture up or down stays within the search's reach (a tenth of the height, less a
    // margin). A roll moves the overlap's middle, half a step from either centre, up or down.
    void HoldByHand(Draw& draw)
    {
        const double side = std::max(0.0, std::min((Overlap() - 0.12) * fov, (0.85 - Overlap()) * fov) / 2);
        yaw = draw.Between(0, std::min(5.0, side));
        const double reach = 0.08 * 2 * std::tan(VerticalFov() * aligntest::kPi / 360) * 180 / aligntest::kPi;
        const double steps = step * aligntest::kPi / 180, turn = 2 * std::sin(steps / 2);
        roll = draw.Between(0, std::min(4.0, reach / (2 * steps)));
        const double rest = reach - roll * steps;
        tilt = draw.Between(0, std::min(4.0, rest / (2 * turn)));
        pitch = draw.Between(0, std::min(4.0 - tilt, (rest - tilt * turn) / 2));
    }

    // A full round of 8 to 24 views, overlaps of 15 to 60% and fields of view of 30 to 90 degrees.
    static Round Full(uint64_t seed, FilmPlane plane)
    {
        Draw draw(seed);
        Round r{seed, plane, draw.Whole(8, 24), 0, 0, 0, 0, 0, 0, 0, true};
        r.step = 360.0 / r.views;
        const double overlap = draw.Between(std::max(0.15, 1 - r.step / 30), std::min(0.60, 1 - r.step / 90));
        r.fov = r.step / (1 - overlap);
        r.barrel = plane == FilmPlaneFlat && draw.Between(0, 1) < 0.5 ? draw.Between(0.02, 0.08) : 0.0;
        r.HoldByHand(draw);
        return r;
    }

    // A set of `views` photographs with the overlap asked for that covers `coverage` degrees.
    static Round Covering(uint64_t seed, FilmPlane plane, double coverage, double overlap, int views)
    {
        Draw draw(seed);
        Round r{seed, plane, views, 0, 0, 0, 0, 0, 0, 0, false};
        r.fov = coverage / (1 + (views - 1) * (1 - overlap));
        r.step = r.fov * (1 - overlap);
        r.barrel = plane == FilmPlaneFlat && draw.Between(0, 1) < 0.5 ? draw.Between(0.02, 0.08) : 0.0;
        r.HoldByHand(draw);
        return r;
    }

    // A partial set of 60 to 320 degrees: 2 to 24 views of 30 to 90 degrees with 15 to 60%
    // overlap.
    static Round Short(uint64_t seed, FilmPlane plane)
    {
        Draw draw(seed);
        const double coverage = draw.Between(60, 320), overlap = draw.Between(0.15, 0.60);
        // Fields of view of 90 and 30 degrees bound the number of steps.
        const int fewest = std::max(1, static_cast<int>(std::ceil((coverage / 90 - 1) / (1 - overlap))));
        const int most = std::min(23, static_cast<int>(std::floor((coverage / 30 - 1) / (1 - overlap))));
        return Covering(seed + 1, plane, coverage, overlap, draw.Whole(fewest, std::max(fewest, most)) + 1);
    }

    // A round one photograph's field of view short of the circle: 2 to 24 views of 30 to 90
    // degrees with 15 to 60% overlap, a gap of one more view between the last and the first.
    static Round OnePhotographShort(uint64_t seed, FilmPlane plane)
    {
        Draw draw(seed);
        const double overlap = draw.Between(0.15, 0.60);
        const int fewest = std::max(1, static_cast<int>(std::ceil(2 / (1 - overlap))));
        const int most = std::min(23, static_cast<int>(std::floor(10 / (1 - overlap))));
        const int views = draw.Whole(fewest, most) + 1;
        const double fov = 360 / (2 + (views - 1) * (1 - overlap));
        return Covering(seed + 1, plane, 360 - fov, overlap, views);
    }
};

// The photograph a round's camera takes of its sky, computed once: the stitch reads its pixels
// again and again.
inline PixelFunction Photograph(const Round& round, const aligntest::Camera& c, const SkyPicture& sky)
{
    auto samples = std::make_shared<std::vector<int>>(Round::kWidth * Round::kHeight * 3);
    for (int y = 0; y < Round::kHeight; ++y)
        for (int x = 0; x < Round::kWidth; ++x)
        {
            double longitude, latitude, light = 1;
            if (round.plane == FilmPlaneSwing)
                aligntest::SwingRay(c, x, y, &longitude, &latitude);
            else
                aligntest::SphereRay(c, x, y, &longitude, &latitude, &light);
            for (int k = 0; k < 3; ++k)
                (*samples)[(y * Round::kWidth + x) * 3 + k] = static_cast<int>(sky(longitude, latitude, k) * light) & ~1;
        }
    return [samples](int x, int y, int k) { return (*samples)[(y * Round::kWidth + x) * 3 + k]; };
}

// A document holding a round's photographs, set as the wizard sets it by default for the
// round's camera: the focal length of an ordinary lens to be found, a spherical panorama; a swing
// lens of known field of view, a cylindrical panorama.
struct RoundScene : Scene
{
    ListOfImages selection;

    explicit RoundScene(const Round& round)
    {
        doc.m_FilmPlane = round.plane;
        doc.m_FocalLengthConfidence = ConfidenceDetect;
        doc.m_Projection = round.plane == FilmPlaneSwing ? ProjectionCylindrical : ProjectionSpherical;
        doc.m_HFOV = round.plane == FilmPlaneSwing ? round.fov : 0.0;
        const SkyPicture sky = round.Sky();
        for (const aligntest::Camera& c : round.Cameras())
            selection.Append(AddPhoto(Round::kWidth, Round::kHeight, Photograph(round, c, sky)));
    }
};
} // namespace panotest
