// The flat-source image's geometry: its warp state, the mapping between source and warped
// coordinates in both directions, the warped size and the per-row span of picture.
#include "align/ocAlignableFlatSourceImage.h"

#include "document/ocPanoramaDoc.h"
#include "services/Cor_Memory.h"

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocAlignableFlatSourceImage, ocAlignableFullFilterImage);

namespace
{
double Radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

} // namespace

// Rz(-roll) diag(1, 1, 1/f) Rx(-pitch).
Matrix3 ocAlignableFlatSourceImage::LensRotation(double pitch, double roll, double focalLength)
{
    // Read from right to left: a surface vector (X, Y, f) is pitched, its depth divided by f, then
    // rolled. With both angles zero it becomes (X, Y, 1), the source point itself. The focal
    // length must not be zero.
    const Matrix3 scale(1, 0, 0, 0, 1, 0, 0, 0, 1.0 / focalLength);
    return RotationAroundZ(-Radians(roll)) * scale * RotationAroundX(-Radians(pitch));
}

double ocAlignableFlatSourceImage::CentreOffset(const Matrix3& rotation, double focalLength, Projection projection)
{
    // The optical axis is (0, 0, 1) in the lens frame, and roll leaves it in place, so the offset
    // depends on pitch and focal length alone. For a pitch of 10 degrees and f = 1000 its size is
    // about 176.3 on the cylinder and 174.5 on the sphere.
    const Vector3 c = Inverse(rotation) * Vector3(0, 0, 1);
    return projection == ProjectionSpherical ? focalLength * std::atan(c.y / c.z) : focalLength * c.y / c.z;
}

ocAlignableFlatSourceImage::ocAlignableFlatSourceImage()
{
    InitFields();
}

ocAlignableFlatSourceImage::ocAlignableFlatSourceImage(ocImage* source) : ocAlignableFullFilterImage(source)
{
    InitFields();
}

void ocAlignableFlatSourceImage::InitFields()
{
    // These starting values lie outside ordinary lens settings, so WarpStateStale reports a new
    // image as stale until PrepareWarpState has run.
    warpPitch = -540.0;
    warpRoll = -540.0;
    warpFocal = -1.0;
    warpBarrel = 0.0;
    warpFalloffAmount = 0.0;
    warpFalloffSize = 0.0;
    warpProjection = ProjectionFlat;
    warpFlags = 0;
    rollCos = 1.0;
    rollSin = 0.0;
    rotation = Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1);
    centreOffset = 0.0;
    spanRows = 0;
    spanLeft = nullptr;
    spanRight = nullptr;
    m_Masked = true;
    m_Computed = true;
}

ocAlignableFlatSourceImage::~ocAlignableFlatSourceImage()
{
    Cor_Free(spanLeft);
    Cor_Free(spanRight);
}

ocImage* ocAlignableFlatSourceImage::Clone()
{
    ocAlignableFlatSourceImage* clone = new ocAlignableFlatSourceImage;
    const bool load = m_Lazy && !m_FileName.empty();
    // A lazy image with a file is loaded before the copy and swapped out again after it, so the
    // original ends up lazy as it began.
    if (load)
        LoadRaw(QualityNormal);
    clone->CloneInitFrom(this);
    if (load)
        SwapOut(true);
    return clone;
}

void ocAlignableFlatSourceImage::CloneInitFrom(ocImage* image)
{
    ocAlignableFullFilterImage::CloneInitFrom(image);
    ocAlignableFlatSourceImage* other = dynamic_cast<ocAlignableFlatSourceImage*>(image);
    if (!other)
        return;
    // Only the warp state is taken over. The span arrays belong to each object, whose destructor
    // frees them, so sharing the pointers would free them twice; a new clone makes its own spans
    // when asked.
    warpPitch = other->warpPitch;
    warpRoll = other->warpRoll;
    warpFocal = other->warpFocal;
    warpBarrel = other->warpBarrel;
    warpFalloffAmount = other->warpFalloffAmount;
    warpFalloffSize = other->warpFalloffSize;
    warpProjection = other->warpProjection;
    warpFlags = other->warpFlags;
    rollCos = other->rollCos;
    rollSin = other->rollSin;
    rotation = other->rotation;
    centreOffset = other->centreOffset;
}

bool ocAlignableFlatSourceImage::WarpStateStale() const
{
    // Exact comparison is enough, because the warp values are plain copies of the lens values.
    return warpPitch != m_Pitch || warpRoll != m_Roll || warpFocal != m_FocalLength || warpBarrel != m_BarrelAmount ||
           warpFalloffAmount != m_FalloffAmount || warpFalloffSize != m_FalloffSize || warpProjection != m_Projection;
}

void ocAlignableFlatSourceImage::PrepareWarpState()
{
    warpPitch = m_Pitch;
    warpRoll = m_Roll;
    warpFocal = m_FocalLength;
    warpBarrel = m_BarrelAmount;
    warpFalloffAmount = m_FalloffAmount;
    warpFalloffSize = m_FalloffSize;
    warpProjection = m_Projection;
    const bool falloff = m_FalloffAmount > 0 && m_FalloffSize > 0;
    const bool afterBarrel = m_Document && m_Document->m_FalloffAfterBarrel;
    // At most one of the two falloff flags is set, and only when amount and size are both
    // positive. A barrel of 0.02 with a pitch of 5 and nothing else gives 1 + 8 = 9.
    warpFlags = (m_BarrelAmount != 0 ? WarpBarrel : 0) | (falloff && !afterBarrel ? WarpFalloff : 0) |
                (falloff && afterBarrel ? WarpFalloffAfterBarrel : 0) | (m_Pitch != 0 ? WarpPitch : 0) |
                (m_Roll != 0 ? WarpRoll : 0);
    rollCos = std::cos(-Radians(m_Roll));
    rollSin = std::sin(-Radians(m_Roll));
    centreOffset = 0.0;
    if (m_FocalLength == 0)
    {
        // Without a focal length there is no lens to turn: the warp copies the photograph.
        rotation = Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1);
        return;
    }
    rotation = LensRotation(m_Pitch, m_Roll, m_FocalLength);
    // Without pitch the optical axis stays at height zero, so the offset set above holds.
    if (warpFlags & WarpPitch)
        centreOffset = CentreOffset(rotation, m_FocalLength, m_Projection);
}

Vector2 ocAlignableFlatSourceImage::ToWarped(Vector2 point)
{
    return ToWarped(point, m_Pitch, m_Roll, m_FocalLength, m_BarrelAmount, true);
}

Vector2 ocAlignableFlatSourceImage::ToWarped(Vector2 point, double pitch, double roll, double f, double barrel,
                                             bool centred)
{
    if (f == 0)
        return point;
    double x = point.x, y = point.y;
    // The solution divides by 2k, so a barrel amount close to zero must skip it.
    if (std::fabs(barrel) > 1e-10)
    {
        // The source radius of an undistorted radius s is s ((1 - b) + b s / R): solve for s.
        const double rho = std::sqrt(x * x + y * y);
        const double k = barrel / m_HalfShortSide, q = 1 - barrel;
        // This is the positive root of the quadratic in s. With b = 0.1, R = 1000 and rho = 475, d
        // is 1 and s is 500. A negative b can make d negative for radii the model never reaches; s
        // is then where the source radius peaks.
        const double d = q * q + 4 * k * rho;
        const double s = d < 0 ? q / (-2 * k) : (std::sqrt(d) - q) / (2 * k);
        // The centre has no direction to scale along and would divide by zero, so it stays where
        // it is.
        if (rho > 1e-5)
        {
            x *= s / rho;
            y *= s / rho;
        }
    }
    double X = x, Y = y, offset = 0.0;
    bool behind = false;
    if (std::fabs(pitch) > 1e-10)
    {
        const Matrix3 m = LensRotation(pitch, roll, f);
        // Undoes the lens rotation, then scales the ray to depth f. A negative w.z means that the
        // ray points backwards and the division has mirrored it, which is corrected further down.
        const Vector3 w = Inverse(m) * Vector3(x, y, 1);
        X = f * w.x / w.z;
        Y = f * w.y / w.z;
        behind = w.z < 0;
        offset = CentreOffset(m, f, m_Projection);
    }
    else if (std::fabs(roll) > 1e-10)
    {
        const double t = -Radians(roll);
        X = x * std::cos(t) + y * std::sin(t);
        Y = y * std::cos(t) - x * std::sin(t);
    }
    const bool spherical = m_Projection == ProjectionSpherical;
    // Horizontally the result is arc length on a cylinder of radius f; the height is scaled by the
    // distance from its axis. With f, X and Y all 1000, u is about 785.4 and v about 707.1, or
    // 615.5 on the sphere.
    const double u = f * std::atan(X / f);
    const double across = std::sqrt(f * f + X * X);
    double v = spherical ? f * std::atan(Y / across) : f * Y / across;
    if (behind)
    {
        // On the sphere a backward ray lies half a turn, pi times f, away. The cylinder has no
        // place for it, so it is sent far off on the opposite side.
        if (spherical)
            v = v <= 0 ? v + M_PI * f : v - M_PI * f;
        else
            v = v <= 0 ? 1e10 : -1e10;
    }
    if (centred)
        v -= offset;
    return Vector2(u, v);
}

// Runs the steps of ToWarped backwards for the current lens: offset, projection, rotation, barrel.
// Points are relative to the image centre in both directions.
Vector2 ocAlignableFlatSourceImage::ToSource(Vector2 point)
{
    const double f = m_FocalLength;
    if (f == 0)
        return point;
    Matrix3 m;
    double v = point.y;
    if (m_Pitch != 0)
    {
        m = LensRotation(m_Pitch, m_Roll, f);
        // Puts back the offset that a centred ToWarped takes off; the two must agree or a round
        // trip would drift vertically.
        v += CentreOffset(m, f, m_Projection);
    }
    const double X = f * std::tan(point.x / f);
    const double across = std::sqrt(X * X + f * f);
    const double Y = m_Projection == ProjectionSpherical ? across * std::tan(v / f) : across * v / f;
    double x = X, y = Y;
    if (m_Pitch != 0)
    {
        const Vector3 q = m * Vector3(X, Y, f);
        x = q.x / q.z;
        y = q.y / q.z;
    }
    else if (m_Roll != 0)
    {
        const double t = -Radians(m_Roll);
        x = X * std::cos(t) - Y * std::sin(t);
        y = X * std::sin(t) + Y * std::cos(t);
    }
    if (m_BarrelAmount != 0)
    {
        // Takes an undistorted radius to its source radius: with an amount of 0.1 and a half short
        // side of 1000, 500 becomes 475, while 1000 stays unchanged.
        const double scale = std::sqrt(x * x + y * y) * m_BarrelAmount / m_HalfShortSide + (1 - m_BarrelAmount);
        x *= scale;
        y *= scale;
    }
    return Vector2(x, y);
}

int ocAlignableFlatSourceImage::AlignableWidth()
{
    if (m_AlignableWidth > 0)
        return m_AlignableWidth;
    const int W = m_Source ? m_Source->m_Width : m_Width;
    const double f = m_FocalLength;
    if (f == 0)
        return W;
    // The flat width becomes an arc, rounded to the nearest pixel: W = 2000 and f = 1000 give
    // 1571. Pitch and roll do not enter into it.
    return static_cast<int>(2 * f * std::atan(W * 0.5 / f) + 0.5);
}

int ocAlignableFlatSourceImage::AlignableHeight()
{
    if (m_AlignableHeight > 0)
        return m_AlignableHeight;
    return m_Source ? m_Source->m_Height : m_Height;
}

bool ocAlignableFlatSourceImage::SpansUsable() const
{
    return spanRows == m_Height && spanLeft && warpPitch == m_Pitch && warpRoll == m_Roll &&
           warpFocal == m_FocalLength && warpBarrel == m_BarrelAmount && warpFalloffAmount == m_FalloffAmount;
}

int ocAlignableFlatSourceImage::GetLeftX(int row)
{
    if (!SpansUsable())
    {
        // Noted first because the calls below may change m_Lazy. A query without usable spans
        // warps the whole image, and a lazy image is swapped out again afterwards.
        const bool wasLazy = m_Lazy;
        InvalidateRaw();
        InvalidateRaster();
        ForgetSavedFile();
        CheckAlignableSize();
        ComputeRaw(0, 0, m_Width, m_Height, 1, 1);
        if (wasLazy)
            SwapOut(true);
    }
    // A row outside the image gets m_Width here and 0 from GetRightX, which reads as an empty
    // span.
    if (row < 0 || row >= spanRows)
        return m_Width;
    return spanLeft[row];
}

int ocAlignableFlatSourceImage::GetRightX(int row)
{
    // Called for its side effect: it makes the spans if needed, so spanRight can be read below.
    GetLeftX(row);
    if (row < 0 || row >= spanRows)
        return 0;
    return spanRight[row];
}

void ocAlignableFlatSourceImage::ResetLeftRightX()
{
    // A row count of zero is enough to make the spans unusable; the arrays stay allocated for
    // reuse.
    spanRows = 0;
}

void ocAlignableFlatSourceImage::ComputeRaw(int x, int y, int w, int h, int stepX, int stepY)
{
    // Stale pixels go before the size check and before the base class computes, so that old and
    // new warps never mix in one image.
    DropStaleWarp();
    CheckAlignableSize();
    ocImage::ComputeRaw(x, y, w, h, stepX, stepY);
}

void ocAlignableFlatSourceImage::ComputeRaster(int x, int y, int w, int h, int stepX, int stepY)
{
    DropStaleWarp();
    CheckAlignableSize();
    ocImage::ComputeRaster(x, y, w, h, stepX, stepY);
}

void ocAlignableFlatSourceImage::ComputeRaster()
{
    // The size must be settled before m_Width and m_Height are read as arguments; the check inside
    // the called overload would come too late for them.
    CheckAlignableSize();
    ComputeRaster(0, 0, m_Width, m_Height, 1, 1);
}

void ocAlignableFlatSourceImage::SwapOut(bool makeLazy)
{
    ocImage::SwapOut(makeLazy);
}

void ocAlignableFlatSourceImage::Align(bool useStitchingPoints)
{
    // The warped pixels are brought in before the base class starts to compare them.
    LoadRaw(QualityNormal);
    ocAlignableFullFilterImage::Align(useStitchingPoints);
}

void ocAlignableFlatSourceImage::RenderIntoAt(ocImage* panorama, int x, int y, ocSeam* left, ocSeam* right,
                                              ocPaintColumns columns)
{
    LoadRaw(QualityNormal);
    ocAlignableFullFilterImage::RenderIntoAt(panorama, x, y, left, right, columns);
}

void ocAlignableFlatSourceImage::RenderBlendIntoAt(ocImage* panorama, int x, int y, ocSeam* before, ocSeam* left,
                                                   ocSeam* right, ocPaintColumns columns)
{
    LoadRaw(QualityNormal);
    ocAlignableFullFilterImage::RenderBlendIntoAt(panorama, x, y, before, left, right, columns);
}
