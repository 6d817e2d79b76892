// The nearness searches shared by the polygon and the polyline: the line or the point closest to
// the pixel centre of the mouse's image point, within the hit tolerance. Points are reached through
// accessors so that each figure keeps its own storage.
#pragma once

#include "align/Vector.h"

#include <cmath>

namespace ocOutlineSearch
{
// Nothing nearer than this is ever found.
constexpr double kFar = 100000.0;

// The line ending at point i (from point i - 1, from the last point for i = 0) whose straight
// course passes within t of p, measured across the line and only beside it; the index of its end
// point, or -1. On equal distance the earlier line stays; a line of length zero is never found.
template <typename PointAt, typename TakesPart>
int NearSegment(int count, Vector2 p, double t, PointAt pointAt, TakesPart takesPart)
{
    int best = -1;
    double bestAcross = kFar;
    for (int i = 0; i < count; i++)
    {
        if (!takesPart(i))
            continue;
        const Vector2 a = pointAt(i == 0 ? count - 1 : i - 1);
        const Vector2 b = pointAt(i);
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0.0))
            continue;
        const double ux = dx / length, uy = dy / length;
        const double wx = p.x - a.x, wy = p.y - a.y;
        const double across = std::fabs(ux * wy - uy * wx);
        const double along = ux * wx + uy * wy;
        if (across <= t && along >= 0.0 && along < length && across < bestAcross)
        {
            bestAcross = across;
            best = i;
        }
    }
    return best;
}

// The point within t of p in both directions that lies nearest to it, or -1; on equal distance
// the earlier point stays.
template <typename PointAt, typename TakesPart>
int NearPoint(int count, Vector2 p, double t, PointAt pointAt, TakesPart takesPart)
{
    int best = -1;
    double bestDistance = kFar;
    for (int i = 0; i < count; i++)
    {
        if (!takesPart(i))
            continue;
        const Vector2 q = pointAt(i);
        const double dx = p.x - q.x, dy = p.y - q.y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (std::fabs(dx) <= t && std::fabs(dy) <= t && distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
} // namespace ocOutlineSearch
