// A closed-form estimate of a pair's camera values from its stitching points, by linear least
// squares, used as a second start point when the annealing from the default start fails.
#include "document/ocCameraSolver.h"

#include "align/Matrix.h"
#include "align/ocAlignableImage.h"

#include <wx/log.h>

#include <cmath>

namespace
{
const double kDegree = 3.14159265358979323846 / 180.0;

double RowLength(const Matrix3& m, int row)
{
    return std::sqrt(m(row, 0) * m(row, 0) + m(row, 1) * m(row, 1) + m(row, 2) * m(row, 2));
}

double ColumnLength(const Matrix3& m, int column)
{
    return std::sqrt(m(0, column) * m(0, column) + m(1, column) * m(1, column) + m(2, column) * m(2, column));
}

void LogMatrix(const char* title, const Matrix3& m)
{
    wxLogDebug("%s", title);
    for (int r = 0; r < 3; ++r)
        wxLogDebug(" | %10.4lf %10.4lf %10.4lf |  %10.4lf\n", m(r, 0), m(r, 1), m(r, 2), RowLength(m, r));
    wxLogDebug("   %10.4lf %10.4lf %10.4lf \n", ColumnLength(m, 0), ColumnLength(m, 1), ColumnLength(m, 2));
}

// The undistorted position of a photographed point under the lens's barrel amount, as the lens
// model removes it.
Vector2 RemoveBarrel(Vector2 p, double barrel, double halfShortSide)
{
    if (std::fabs(barrel) <= 1e-10)
        return p;
    const double r = std::hypot(p.x, p.y);
    const double k = barrel / halfShortSide, c = 1 - barrel;
    const double d = c * c + 4 * k * r;
    const double undistorted = d < 0 ? -c / (2 * k) : (std::sqrt(d) - c) / (2 * k);
    if (r > 1e-5)
        p = Vector2(p.x * undistorted / r, p.y * undistorted / r);
    return p;
}

bool AllFinite(const Vector& v)
{
    for (int i = 0; i < v.Length(); ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}
} // namespace

bool ocCameraSolver::DetectByLinearLeastSquares()
{
    const int n = SetUpMarkers();
    if (2 * n <= 7)
        return false;
    ComputeRMSError(m_SimplexStart);

    ocSimplexVector candidate;
    bool found = false;
    if (m_SimplexMode == 0)
        found = LinearHomography(candidate);
    else if (m_SimplexMode == 2)
        found = LinearRightRotation(candidate);
    // The error bound is a whole number of pixels: a tenth of the left image's width.
    if (!found || !candidate.valid || !std::isfinite(candidate.error) || !WithinLimits(candidate) ||
        !(candidate.error <= m_SimplexThis->m_Width / 10))
        return false;
    m_SimplexResult = candidate;
    return true;
}

bool ocCameraSolver::LinearHomography(ocSimplexVector& candidate)
{
    // The plane projective map carrying the right image's points onto the left image's.
    const int n = m_SimplexMarkers;
    Matrix a(2 * n, 8);
    Vector b(2 * n);
    for (int i = 0; i < n; ++i)
    {
        const double x = m_ThisSpotSource[i].x, y = m_ThisSpotSource[i].y;
        const double u = m_ThatSpotSource[i].x, v = m_ThatSpotSource[i].y;
        const double rows[2][8] = {{u, v, 1, 0, 0, 0, -x * u, -x * v}, {0, 0, 0, u, v, 1, -y * u, -y * v}};
        for (int j = 0; j < 8; ++j)
        {
            a(2 * i, j) = rows[0][j];
            a(2 * i + 1, j) = rows[1][j];
        }
        b[2 * i] = x;
        b[2 * i + 1] = y;
    }
    const Vector h = SolveLeastSquares(a, b);
    if (!AllFinite(h))
        return false;
    Matrix3 m(h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], 1.0);
    LogMatrix("\nProjection:\n", m);

    // For a camera turning about its centre the map is K R K^-1, which ties the focal length to
    // the corner elements.
    const double f2 = -m(0, 2) / m(2, 0);
    if (!(f2 > 0) || !std::isfinite(f2))
        return false;
    const double f = std::sqrt(f2);
    m(0, 2) /= f;
    m(1, 2) /= f;
    m(2, 0) *= f;
    m(2, 1) *= f;
    wxLogDebug("\nProjection, fl=%10.4lf:\n", f);
    LogMatrix("", m);

    double s = 0;
    for (int k = 0; k < 3; ++k)
        s += RowLength(m, k) + ColumnLength(m, k);
    s /= 6.0;
    const Matrix3 r = (1.0 / s) * m;
    LogMatrix("", r);
    if (!(r(0, 0) >= 0))
        return false;
    const double pitch = std::atan2(r(0, 1) - r(1, 0), r(0, 2) - r(2, 0));
    const double yaw = std::acos(r(0, 0));
    wxLogDebug("\nProjection, fl=%10.4lf, Pitch=%10.4lf, Yaw=%10.4lf:\n", f, pitch / kDegree, yaw / kDegree);

    candidate.valid = true;
    candidate.focalLength = FilmFocalLength(m_SimplexThis, f);
    candidate.barrel = m_SimplexStart.barrel;
    candidate.thisPitch = candidate.thatPitch = pitch / kDegree;
    candidate.thisRoll = m_SimplexStart.thisRoll;
    candidate.thatRoll = m_SimplexStart.thatRoll;
    ComputeRMSError(candidate);
    return true;
}

bool ocCameraSolver::LinearRightRotation(ocSimplexVector& candidate)
{
    // The left image keeps its pitch and roll; the rotation of the right image is fitted.
    const int n = m_SimplexMarkers;
    const double f = PixelFocalLength(m_SimplexThis, m_SimplexStart.focalLength);
    const double barrel = m_SimplexStart.barrel, halfShortSide = m_SimplexThis->m_HalfShortSide;
    const Matrix3 left =
        RotationAroundX(m_SimplexStart.thisPitch * kDegree) * RotationAroundZ(m_SimplexStart.thisRoll * kDegree);
    Matrix a(2 * n, 8);
    Vector b(2 * n);
    for (int i = 0; i < n; ++i)
    {
        const Vector2 p = RemoveBarrel(m_ThisSpotSource[i], barrel, halfShortSide);
        const Vector2 q = RemoveBarrel(m_ThatSpotSource[i], barrel, halfShortSide);
        const Vector3 w = left * Vector3(q.x, q.y, f);
        const double rows[2][8] = {{p.x * w.z, p.y * w.z, 0, 0, 0, -p.x * w.x, -p.y * w.x, -f * w.x},
                                   {0, 0, p.x * w.z, p.y * w.z, f * w.z, -p.x * w.y, -p.y * w.y, -f * w.y}};
        for (int j = 0; j < 8; ++j)
        {
            a(2 * i, j) = rows[0][j];
            a(2 * i + 1, j) = rows[1][j];
        }
        b[2 * i] = -f * w.z;
        b[2 * i + 1] = 0;
    }
    const Vector m = SolveLeastSquares(a, b);
    if (!AllFinite(m))
        return false;
    LogMatrix("\nProjection:\n", Matrix3(m[0], m[1], 1.0, m[2], m[3], m[4], m[5], m[6], m[7]));
    // M carries the left image's directions onto the right image's, which is the inverse of the
    // right camera's turn: the angles read from it have the opposite signs of the lens model's.
    const double roll = -std::atan2(m[1], -m[0]) / kDegree;
    const double pitch = -std::atan2(m[4], -m[7]) / kDegree;
    wxLogDebug("Linear least squares gave %.1f %.1f\n", pitch, roll);

    candidate = m_SimplexStart;
    candidate.valid = true;
    candidate.thatPitch = pitch;
    candidate.thatRoll = roll;
    ComputeRMSError(candidate);
    return true;
}
