// The geometry shared by the crop stage and its decorations: which decorations define a crop
// region, the corner order, plane vector arithmetic, and the maps between the upright result
// rectangle and the crop quadrilateral.
#pragma once

#include "align/Matrix.h"
#include "align/Vector.h"
#include "image/ocImageTypes.h"
#include "services/ocCoreApi.h"

#include <cmath>

// Which decorations define a crop region.
typedef int CropStyle;
enum
{
    CropStyleRect = 1,       // one crop rectangle
    CropStyleFixedSize = 2,  // one fixed-size frame, only dragged
    CropStyleCorners = 3,    // four corners, straightened by a projective map
    CropStyleCornersCrop = 4 // four corners; leaving with fewer asks to crop, thumbnails show a rectangle
};

// The corners of a crop region, in this order.
typedef int CornerStyle;
enum
{
    CornerUpperLeft = 0,
    CornerUpperRight = 1,
    CornerLowerRight = 2,
    CornerLowerLeft = 3
};

typedef int CropRectStyle;
enum
{
    CropRectPlain = 0,
    CropRectPerspective = 1 // a rectilinear view out of a spherical or cylindrical panorama
};

// 70 degrees: the widest half-angle of a perspective crop.
const double CropHalfAngleLimit = 1.2217304763960306;
// 140 degrees: the widest view of a perspective crop.
const double CropViewLimit = 2.443460952792061;

// Plane vector arithmetic for the crop code.
namespace ocCropVector
{
inline Vector2 operator+(const Vector2& a, const Vector2& b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(const Vector2& a, const Vector2& b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator*(double s, const Vector2& a) { return Vector2(s * a.x, s * a.y); }
inline Vector2& operator+=(Vector2& a, const Vector2& b) { return a = a + b; }
inline Vector2& operator-=(Vector2& a, const Vector2& b) { return a = a - b; }
inline double Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
inline double Length(const Vector2& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// The unit normal that points down when a points right.
inline Vector2 Normal(const Vector2& a) { return Vector2(-a.y, a.x); }
} // namespace ocCropVector

// The maps between the result rectangle and a crop quadrilateral. (Named in a namespace of their
// own: `Projection` is also the image model's projection type.)
namespace ocCropMap
{
// The 3 x 3 projective map that takes from[i] to to[i], i = 0..3. A singular system (three points
// on a line) leaves what the elimination gives.
OCCORE_API Matrix Projection(const Vector2* from, const Vector2* to);
// The 2 x 3 affine map that takes from[i] nearest to to[i], i = 0..3, by least squares.
OCCORE_API Matrix Transformation(const Vector2* from, const Vector2* to);
// m (3 x 3) applied to (p, 1) and divided by its third component; p itself when that is 0.
OCCORE_API Vector2 Project(const Matrix& m, Vector2 p);
// m (2 x 3) applied to (p, 1).
OCCORE_API Vector2 Transform(const Matrix& m, Vector2 p);

// The shared arctangent table: atan((k - 12288) / 4096) for k = 0 to 24576.
OCCORE_API const double* ArctangentTable();
const int ArctangentEntries = 24577;
// The arctangent of t in -3 to 3 by the table with linear interpolation; false outside.
inline bool TableArctangent(const double* table, double t, double& result)
{
    const double g = (t + 3.0) * 4096.0;
    if (!(g >= 0.0 && g <= ArctangentEntries - 1))
        return false;
    const int k = static_cast<int>(g);
    result = k == ArctangentEntries - 1 ? table[k] : table[k] + (g - k) * (table[k + 1] - table[k]);
    return true;
}
// As above; an argument outside the table takes the library arctangent.
inline double Arctangent(const double* table, double t)
{
    double r;
    return TableArctangent(table, t, r) ? r : std::atan(t);
}
} // namespace ocCropMap
