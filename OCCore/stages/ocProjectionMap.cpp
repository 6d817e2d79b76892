/*
 * Converts between pixel positions in panoramic images and viewing directions. The constructor
 * derives the scales and focal lengths once, and the const mappings then read them. ToDirection
 * goes from point to direction, handing cube layouts to CubeDirection, which finds the face by
 * column and row and applies that face's formula. ToPoint goes back for all but flat images; for
 * cubes CubePoint also returns the pixel window of the face it chose. Both cube paths must agree
 * on face order and pole orientation, so a change to one needs its inverse in the other.
 */
#include "stages/ocProjectionMap.h"

#include <cmath>

namespace ocProjectionMap
{
namespace
{
const double HalfPi = M_PI / 2;

// Takes off one turn above pi, so 3 pi / 2 becomes -pi / 2; values below -pi pass unchanged.
double Wrapped(double theta)
{
    return theta > M_PI ? theta - 2 * M_PI : theta;
}

// The direction through a point of a top (pole up) or bottom face at offset (u, v) from the pole.
void TopFace(double u, double v, double f, double& theta, double& phi)
{
    theta = std::atan2(u, v);
    phi = std::atan(std::sqrt(u * u + v * v) / f) - HalfPi;
}

// Longitude 0 lies towards negative v here but positive v in TopFace, so each face meets the front
// face at their shared edge.
void BottomFace(double u, double v, double f, double& theta, double& phi)
{
    theta = -std::atan2(-u, -v);
    phi = HalfPi - std::atan(std::sqrt(u * u + v * v) / f);
}

// The direction through a side face at horizontal offset u from its centre column, v rows below the
// horizon, the face centred on longitude `centre`.
void SideFace(double u, double v, double f, double centre, double& theta, double& phi)
{
    theta = std::atan(u / f) + centre;
    phi = std::atan(v / std::sqrt(u * u + f * f));
}

// A bare cast would turn -0.5 into 0; rounding down gives -1, which lets CubeDirection reject
// points left of the image.
int Floor(double v)
{
    return static_cast<int>(std::floor(v));
}
} // namespace

int FlatViews(double hfov)
{
    // Up to 360 degrees this keeps each view at 120 degrees or less, well short of 180, where the
    // tangent behind the focal length diverges.
    return hfov > 315 ? 4 : hfov > 240 ? 3 : hfov > 120 ? 2 : 1;
}

Geometry::Geometry(Projection proj, double width, double height, double fov, double h)
    : projection(proj), W(width), H(height), hfov(fov), horizon(h)
{
    p = 360 * W / (2 * M_PI * hfov);
    r = 2 * M_PI * hfov / (360 * W);
    const bool row = projection == ProjectionCubicQTVR;
    F = row ? W / 6 : W / 4;
    // The tangent of 45 degrees is 1, so the focal length is half a face width.
    f = row ? W / (12 * std::tan(M_PI / 4)) : W / (8 * std::tan(M_PI / 4));
    hF = row ? H / 2 : projection == ProjectionCubicNative ? H / 4 : H / 6;
    views = FlatViews(hfov);
    alpha = hfov / views * M_PI / 180;
    Fo = W / views;
    fo = W / (2 * views * std::tan(alpha / 2));
}

bool Geometry::ToDirection(double x, double y, double& theta, double& phi) const
{
    switch (projection)
    {
    case ProjectionSpherical:
        theta = (x - W / 2) * r;
        phi = (y - horizon) * r;
        return true;
    case ProjectionCylindrical:
        theta = (x - W / 2) * r;
        phi = std::atan((y - horizon) * r);
        return true;
    case ProjectionFlat:
    {
        double inverse;
        FlatColumn(x, theta, inverse);
        phi = std::atan((y - H / 2) * inverse);
        return true;
    }
    default:
        if (!CubeDirection(x, y, theta, phi))
            return false;
        theta = Wrapped(theta);
        return true;
    }
}

bool Geometry::CubeDirection(double x, double y, double& theta, double& phi) const
{
    const int k = Floor(x / F);
    const double u = x - k * F - F / 2;
    if (k < 0 || k > (projection == ProjectionCubicQTVR ? 5 : 3))
        return false;
    if (projection == ProjectionCubicQTVR)
    {
        const double v = y - H / 2;
        if (k < 4)
            SideFace(u, v, f, k * HalfPi, theta, phi);
        else if (k == 4)
            TopFace(u, v, f, theta, phi);
        else
            BottomFace(u, v, f, theta, phi);
        return true;
    }
    if (projection == ProjectionCubicNative)
    {
        const int band = Floor(y / (H / 4));
        if (band <= 0)
            TopFace(u, y, f, theta, phi);
        else if (band >= 3)
            BottomFace(u, y - H, f, theta, phi);
        else
        {
            SideFace(u, y - H / 2, f, k * HalfPi, theta, phi);
            return true;
        }
        // Each column holds its own quarter of the pole faces, turned by the column's longitude;
        // ToDirection wraps the sum.
        theta += k * HalfPi;
        return true;
    }
    const int row = Floor(y / (H / 6)) / 2;
    if (row == 1)
    {
        // Column 1 is the front face; column 0 gives 3 quarter turns, wrapped later to -90
        // degrees.
        SideFace(u, y - H / 2, f, ((k + 3) % 4) * HalfPi, theta, phi);
        return true;
    }
    if (k != 1 || (row != 0 && row != 2))
        return false;
    if (row == 0)
        TopFace(u, y - H / 6, f, theta, phi);
    else
        BottomFace(u, y - 5 * H / 6, f, theta, phi);
    return true;
}

void Geometry::FlatColumn(double x, double& theta, double& inverse) const
{
    const int k = Floor(x / Fo);
    const double u = x - k * Fo - Fo / 2;
    // With hfov 200 there are two 100-degree views, and the middle of the first lies at 50 - 100 =
    // -50 degrees.
    theta = Wrapped(std::atan(u / fo) + (k + 0.5) * alpha - hfov * M_PI / 360);
    inverse = 1 / std::sqrt(u * u + fo * fo);
}

void Geometry::ToPoint(double theta, double phi, double& x, double& y, Window& window) const
{
    if (IsCube(projection))
    {
        CubePoint(theta, phi, x, y, window);
        return;
    }
    x = p * theta + W / 2;
    y = (projection == ProjectionSpherical ? p * phi : p * std::tan(phi)) + horizon;
    window = Window{0, static_cast<int>(W), 0, static_cast<int>(H)};
}

Window Geometry::Cells(double c0, double c1, double r0, double r1) const
{
    // Bounds round inward and the ends are exclusive: a face from 166.67 to 333.33 yields columns
    // 167 to 332, leaving out pixels shared with a neighbour.
    return Window{static_cast<int>(std::ceil(c0)), Floor(c1), static_cast<int>(std::ceil(r0)), Floor(r1)};
}

void Geometry::CubePoint(double theta, double phi, double& x, double& y, Window& window) const
{
    // The nearest side face; t must use n before it is wrapped, so that the angle stays within 45
    // degrees.
    int n = static_cast<int>(std::nearbyint(theta / HalfPi));
    const double t = f * std::tan(theta - n * HalfPi);
    // Longitudes of a turn or more (from outputs wider than 360 degrees) wrap onto the faces.
    n = ((n % 4) + 4) % 4;
    // A row offset in pixels, hiding the member r. Beyond 45 degrees it is forced past the face
    // edge; nearer the horizon the column decides, as a side face ends at 45 degrees in its centre
    // but about 35.3 at its corners.
    const double r = phi < -M_PI / 4 ? -F : phi > M_PI / 4 ? F : std::tan(phi) * std::sqrt(t * t + f * f);
    const bool top = r < -F / 2, bottom = r > F / 2;
    // Distance from the pole; tan repeats every pi, so the top value is positive too.
    const double d = top ? f * std::tan(phi - HalfPi) : f * std::tan(HalfPi - phi);
    switch (projection)
    {
    case ProjectionCubicQTVR:
        if (top || bottom)
        {
            const int face = top ? 4 : 5;
            x = face * F + F / 2 + d * std::sin(theta);
            y = top ? hF + d * std::cos(theta) : hF - d * std::cos(theta);
            window = Cells(face * F, (face + 1) * F, 0, H);
        }
        else
        {
            x = n * F + t + F / 2;
            y = r + hF;
            window = Cells(n * F, (n + 1) * F, 0, H);
        }
        return;
    case ProjectionCubicNative:
        if (top || bottom)
        {
            // n may have been wrapped by whole turns, which sine and cosine ignore.
            const double a = theta - n * HalfPi;
            x = n * F + F / 2 + d * std::sin(a);
            y = top ? d * std::cos(a) : 4 * hF - d * std::cos(a);
            window = top ? Cells(n * F, (n + 1) * F, 0, hF) : Cells(n * F, (n + 1) * F, 3 * hF, H);
        }
        else
        {
            x = n * F + t + F / 2;
            y = r + 2 * hF;
            window = Cells(n * F, (n + 1) * F, hF, 3 * hF);
        }
        return;
    default:
        if (top || bottom)
        {
            x = 3 * F / 2 + d * std::sin(theta);
            y = top ? hF + d * std::cos(theta) : 5 * hF - d * std::cos(theta);
            window = top ? Cells(F, 2 * F, 0, 2 * hF) : Cells(F, 2 * F, 4 * hF, H);
        }
        else
        {
            const int c = (n + 1) % 4; // (n + 5) mod 4
            x = c * F + t + F / 2;
            y = r + 3 * hF;
            window = Cells(c * F, (c + 1) * F, 2 * hF, 4 * hF);
        }
        return;
    }
}
} // namespace ocProjectionMap
