// How an image's rows and columns relate to viewing angles: a spherical image maps angles linearly
// onto rows and columns, a cylindrical one maps the vertical angle through its tangent on a cylinder
// of radius width / (hfov in radians). Other projections carry no such relation.
#include "image/ocImage.h"

#include <cmath>

namespace
{
const double DegreesToRadians = 3.141592653589793 / 180.0;
}

double ocImage::HFOVfromVFOV(double above, double below, Projection p)
{
    const double aspect = static_cast<double>(m_Width) / m_Height;
    if (p == ProjectionSpherical)
        return (above + below) * aspect;
    if (p == ProjectionCylindrical)
        return (std::tan(above * DegreesToRadians) + std::tan(below * DegreesToRadians)) * aspect / DegreesToRadians;
    return 0.0;
}

double ocImage::VFOVfromHFOV(double hfov, Projection p, double rows)
{
    if (p == ProjectionSpherical)
        return hfov * rows / m_Width;
    if (p == ProjectionCylindrical)
        return std::atan(hfov * DegreesToRadians * rows / m_Width) / DegreesToRadians;
    return 0.0;
}

double ocImage::GetHorizonFromFOV(double hfov, double above, double, Projection p)
{
    if (p == ProjectionSpherical)
        return m_Width * above / hfov;
    if (p == ProjectionCylindrical)
        return std::tan(above * DegreesToRadians) * m_Width / (hfov * DegreesToRadians);
    return m_Height * 0.5;
}
