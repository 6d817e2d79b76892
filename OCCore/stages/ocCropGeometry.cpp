/*
 * Builds and applies the plane maps between a crop's result rectangle and its quadrilateral.
 * Projection and Transformation each solve linear equations from four point pairs, and Project and
 * Transform apply the matrices they return; the arctangent table stands apart.
 */
#include "stages/ocCropGeometry.h"

namespace ocCropMap
{
Matrix Projection(const Vector2* from, const Vector2* to)
{
    Matrix a(8, 8), b(8, 1);
    for (int i = 0; i < 4; ++i)
    {
        // Multiplying u = (ax + by + c) / (gx + hy + 1) out by its denominator gives one linear
        // row, and v gives another, so four pairs fill the 8 x 8 system.
        const double x = from[i].x, y = from[i].y, u = to[i].x, v = to[i].y;
        const double rowU[8] = {x, y, 1, 0, 0, 0, -x * u, -y * u};
        const double rowV[8] = {0, 0, 0, x, y, 1, -x * v, -y * v};
        for (int c = 0; c < 8; ++c)
        {
            a(2 * i, c) = rowU[c];
            a(2 * i + 1, c) = rowV[c];
        }
        b(2 * i, 0) = u;
        b(2 * i + 1, 0) = v;
    }
    GaussJordan(a, b);
    Matrix m(3, 3);
    for (int k = 0; k < 8; ++k)
        m(k / 3, k % 3) = b(k, 0);
    m(2, 2) = 1;
    return m;
}

Matrix Transformation(const Vector2* from, const Vector2* to)
{
    // Eight equations for six unknowns: in general no exact answer exists, hence least squares.
    Matrix a(8, 6);
    Vector b(8);
    for (int i = 0; i < 4; ++i)
    {
        a(2 * i, 0) = a(2 * i + 1, 3) = from[i].x;
        a(2 * i, 1) = a(2 * i + 1, 4) = from[i].y;
        a(2 * i, 2) = a(2 * i + 1, 5) = 1;
        b[2 * i] = to[i].x;
        b[2 * i + 1] = to[i].y;
    }
    const Vector s = SolveLeastSquares(a, b);
    Matrix m(2, 3);
    for (int k = 0; k < 6; ++k)
        m(k / 3, k % 3) = s[k];
    return m;
}

Vector2 Project(const Matrix& m, Vector2 p)
{
    const double x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2);
    const double y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2);
    const double w = m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2);
    return w == 0 ? p : Vector2(x / w, y / w);
}

Vector2 Transform(const Matrix& m, Vector2 p)
{
    return Vector2(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2), m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2));
}

const double* ArctangentTable()
{
    // Made once and kept for the life of the process, shared by every crop.
    static const double* table = [] {
        // Index 0 holds atan(-3), index 12288 holds 0 and the last, 24576, holds atan(3).
        double* t = new double[ArctangentEntries];
        for (int k = 0; k < ArctangentEntries; ++k)
            t[k] = std::atan((k - 12288) / 4096.0);
        return t;
    }();
    return table;
}
} // namespace ocCropMap
