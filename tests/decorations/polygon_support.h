// A polygon decoration's corners as a plain list, to compare with expected ones.
#pragma once

#include "decorations/ocPolygonDecoration.h"

#include <vector>

namespace dectest
{
inline std::vector<Vector2> Corners(const ocPolygonDecoration& p)
{
    std::vector<Vector2> v;
    for (size_t i = 0; i < p.GetCorners().GetCount(); i++)
        v.push_back(p.GetCorners()[i]);
    return v;
}
} // namespace dectest
