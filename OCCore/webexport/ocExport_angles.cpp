// Viewing angles of points and hotspots of the exported panorama, for exporters that write pages
// for panorama viewers: linear for spherical panoramas, an arc tangent up and down for
// cylindrical ones, cube geometry for the cubic layouts, nothing for flat images.
#include "webexport/ocExport.h"

#include "decorations/ocDecoration.h"
#include "decorations/ocHotspot.h"
#include "image/ocImageTypes.h"

#include <algorithm>
#include <cmath>

namespace
{
double Deg(double a)
{
    return a * 57.29577951308232;
}

double Wrap(double a)
{
    return a > M_PI ? a - 6.283185307179586 : a;
}

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

double Clamp(double value, double limit)
{
    return std::min(std::max(value, -limit), limit);
}

// Which face of a cube layout a point lies on: for layout 3 the unclamped column, for layouts 4
// and 5 the clamped column and the row (4) or band (5).
struct CubeCell
{
    int column;
    int row;
};

CubeCell Cell(int projection, double x, double y, double face, double faceCenterY)
{
    const int n = static_cast<int>(std::floor(x / face));
    if (projection == ProjectionCubicQTVR)
        return {n, 0};
    const int row = static_cast<int>(std::floor(y / faceCenterY));
    if (projection == ProjectionCubicNative)
        return {Clamp(n, 0, 3), Clamp(row, 0, 3)};
    const int band = Clamp(row / 2, 0, 2);
    return {band == 1 ? Clamp(n, 0, 3) : 1, band};
}
}  // namespace

double ocExport::Pan(double x, double y)
{
    const double k = m_RadiansPerPixel;
    const double h = m_FaceCenterY;
    switch (m_Projection)
    {
    case ProjectionSpherical:
    case ProjectionCylindrical:
        return (x - m_CenterX) * m_DegreesPerPixel;
    case ProjectionCubicQTVR:
    case ProjectionCubicNative:
    case ProjectionCubicCruciform:
    {
        const CubeCell cell = Cell(m_Projection, x, y, m_FaceSize, h);
        const double dx = x - cell.column * m_FaceSize - m_FaceCenterX;
        const double side = Wrap(std::atan(dx * k) + cell.column * M_PI / 2);
        if (m_Projection == ProjectionCubicQTVR)
        {
            const double dy = y - h;
            if (cell.column < 0)
                return Deg(Wrap(std::atan(dx * k)));
            if (cell.column <= 3)
                return Deg(side);
            return cell.column == 4 ? Deg(std::atan2(dx, dy)) : -Deg(std::atan2(-dx, -dy));
        }
        const double quarter = m_Projection == ProjectionCubicNative ? cell.column * M_PI / 2 : M_PI / 2;
        const int last = m_Projection == ProjectionCubicNative ? 3 : 2;
        const double bottom = m_Projection == ProjectionCubicNative ? 4 * h : 5 * h;
        const double top = m_Projection == ProjectionCubicNative ? 0 : h;
        if (cell.row == 0)
            return Deg(Wrap(std::atan2(dx, y - top) + quarter));
        if (cell.row == last)
            return Deg(Wrap(quarter - std::atan2(-dx, bottom - y)));
        return Deg(side);
    }
    default:
        return 0;
    }
}

double ocExport::Tilt(double x, double y)
{
    const double k = m_RadiansPerPixel;
    const double h = m_FaceCenterY;
    switch (m_Projection)
    {
    case ProjectionSpherical:
        return (m_HorizonY - y) * m_DegreesPerPixel;
    case ProjectionCylindrical:
        return -Deg(std::atan((y - m_HorizonY) * m_RadiansPerPixel));
    case ProjectionCubicQTVR:
    case ProjectionCubicNative:
    case ProjectionCubicCruciform:
    {
        const CubeCell cell = Cell(m_Projection, x, y, m_FaceSize, h);
        const double dx = x - cell.column * m_FaceSize - m_FaceCenterX;
        // Distance from the centre of the face above (sign +1) or below (-1) to the point.
        const auto pole = [&](double sign, double dy) { return sign * (90 - Deg(std::atan(std::hypot(dx, dy) * k))); };
        const auto side = [&](double dy) { return -Deg(std::atan(dy / std::hypot(dx, m_FocalLength))); };
        if (m_Projection == ProjectionCubicQTVR)
        {
            const double dy = y - h;
            if (cell.column == 4)
                return pole(1, dy);
            return cell.column >= 5 ? pole(-1, dy) : side(dy);
        }
        const bool native = m_Projection == ProjectionCubicNative;
        const int last = native ? 3 : 2;
        if (cell.row == 0)
            return pole(1, native ? y : y - h);
        if (cell.row == last)
            return pole(-1, y - (native ? 4 : 5) * h);
        return side(y - (native ? 2 : 3) * h);
    }
    default:
        return 0;
    }
}

void ocExport::GetPanTiltFov(ocDecoration* decoration, double* pan, double* tilt, double* hfov, double* vfov)
{
    ocHotspot* hotspot = decoration->GetHotspot();
    const bool untilted = hotspot && hotspot->GetIsUntilted();
    if (decoration->IsSpot())
    {
        const ocPoint spot = decoration->GetSpot();
        *hfov = *vfov = 0;
        *pan = Clamp(Pan(spot.x, spot.y), 180);
        if (untilted)
        {
            // The horizon, moved into the image where it lies outside.
            double t = 0;
            if (m_VFovAbove < 0)
                t = m_VFovAbove;
            if (-m_VFovBelow > t)
                t = -m_VFovBelow;
            *tilt = t;
        }
        else
            *tilt = Clamp(Tilt(spot.x, spot.y), 90);
        return;
    }

    const ocRect r = decoration->GetRect();
    *hfov = Pan(r.right, r.top) - Pan(r.left, r.bottom);
    *vfov = Tilt(r.right, r.top) - Tilt(r.left, r.bottom);
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    *pan = Clamp(Pan(cx, cy), 180);
    *tilt = Tilt(cx, cy);
    if (!untilted)
    {
        *tilt = Clamp(*tilt, 90);
        return;
    }
    // Levelled: the view reaches as far above the horizon as below it, within the image.
    double t1 = Tilt(cx, r.top);
    double t2 = Tilt(cx, r.bottom);
    if (t1 > -t2 && t2 > -m_VFovBelow)
        t2 = m_VFovBelow > t1 ? -t1 : -m_VFovBelow;
    else if (-t2 > t1 && m_VFovAbove > t1)
        t1 = std::min(-t2, m_VFovAbove);
    *tilt = (t1 + t2) / 2;
    *vfov = t1 - t2;
}
