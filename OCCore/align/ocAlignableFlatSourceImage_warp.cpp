// The flat-source image's pixels: the photograph resampled through the lens model with a 4 x 4
// cubic kernel, row by row. The projection of each column is computed once per warp (X and the
// distance E to the optical centre), the rotation once per lens setting, the falloff power once
// per integer radius; per pixel there is one matrix-vector product at most, a square root, the
// table lookups and the sixteen-tap sum.
#include "align/ocAlignableFlatSourceImage.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "services/Cor_Memory.h"
#include "services/ocWorkerPool.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Fills the projected picture by taking its pixels in turn and working out where in the photograph
// they come from. ComputeRawRect readies the source, the warp state and the target buffer in that
// order, then runs Warp, or CopySource when the focal length is zero, in the 16-bit or the 8-bit
// sample mode. Both hand their rows to the worker pool through EachRow, so a row may write nothing
// but its own pixels and span entries. SourceOf is the inverse mapping, shared with the
// single-point samplers; it reads warpFlags and the rotation, so PrepareWarpState has to run
// before it.
const int StageWarp = 5;

// The cubic convolution kernel with a = -0.75, inside one pixel and between one and two.
inline double Inner(double t)
{
    // Runs from 1 at t = 0 to 0 at t = 1; halfway, Inner(0.5) = 0.59375.
    return (1.25 * t - 2.25) * t * t + 1.0;
}

inline double Outer(double t)
{
    // Zero at t = 1 and t = 2 and negative between: Outer(1.5) = -0.09375. The four weights
    // therefore sum to one, at the midpoint 2 * (0.59375 - 0.09375) = 1.
    return ((-0.75 * t + 3.75) * t - 6.0) * t + 3.0;
}

// The four taps along one axis at sample position s (continuous, pixel k centred at k + 0.5):
// the first tap floor(s - 1.5) and the weights of it and the three after it.
inline int Weights(double s, double* w)
{
    // For s = 10.0 this gives k0 = 8 and t = 0.5: pixels 8 to 11, with 9 and 10 half a pixel away
    // on either side. The floor matters near the left and top edge, where s - 1.5 is negative and
    // a plain cast would round towards zero.
    const int k0 = static_cast<int>(std::floor(s - 1.5));
    const double t = s - k0 - 1.5;
    w[0] = Outer(1.0 + t);
    w[1] = Inner(t);
    w[2] = Inner(1.0 - t);
    w[3] = Outer(2.0 - t);
    return k0;
}

// The two sample modes of the warp: the source's 16-bit working buffer into this image's, or the
// source's raster into this image's raster.
struct Wide
{
    // Three samples per pixel with no separate mask byte: bit 0 of the samples is the mask, set
    // where there is no picture. Real values are therefore kept even.
    typedef unsigned short T;
    static const int Stride = 3;
    static const T* Pixels(ocImage* image) { return image->m_Raw ? image->m_Raw->m_Pixels : nullptr; }
    static T* Target(ocImage* image) { return image->m_Raw ? image->m_Raw->m_Pixels : nullptr; }
    static void Fill(T* d, unsigned short background)
    {
        d[0] = d[1] = d[2] = static_cast<T>(background | 1);
    }
    // The interior form rounds by adding a half and truncating, the border form to even.
    static void Store(T* d, const double* sum, double divisor, const int* black, bool interior)
    {
        for (int k = 0; k < 3; ++k)
        {
            // The falloff brightens only what lies above the black level. With black 512, sum 2560
            // and divisor 0.5 the result is 512 + 2048 / 0.5 = 4608.
            const double v = black[k] + (sum[k] - black[k]) / divisor;
            const long long r = interior ? static_cast<long long>(v + 0.5) : static_cast<long long>(std::nearbyint(v));
            // Clamping comes before the bit is cleared, so the brightest value stored is 65534 and
            // bit 0 stays free for the mask.
            d[k] = static_cast<T>(std::clamp<long long>(r, 0, 65535) & ~1LL);
        }
    }
    static void Copy(T* d, const T* s)
    {
        d[0] = static_cast<T>(s[0] & ~1);
        d[1] = static_cast<T>(s[1] & ~1);
        d[2] = static_cast<T>(s[2] & ~1);
    }
};

struct Narrow
{
    // Four bytes per pixel, the fourth being the mask: 1 for background, 0 for picture. The colour
    // bytes use their full range of 0 to 255.
    typedef unsigned char T;
    static const int Stride = 4;
    static const T* Pixels(ocImage* image) { return image->m_Raster; }
    static T* Target(ocImage* image) { return image->m_Raster; }
    static void Fill(T* d, unsigned short background)
    {
        d[0] = d[1] = d[2] = static_cast<T>(background & 0xFF);
        d[3] = 1;
    }
    // The black levels are accepted so that Warp can call both modes alike; here the sum is
    // divided as it stands.
    static void Store(T* d, const double* sum, double divisor, const int*, bool interior)
    {
        for (int k = 0; k < 3; ++k)
        {
            const double v = sum[k] / divisor;
            const long long r = interior ? static_cast<long long>(v + 0.5) : static_cast<long long>(std::nearbyint(v));
            d[k] = static_cast<T>(std::clamp<long long>(r, 0, 255));
        }
        d[3] = 0;
    }
    static void Copy(T* d, const T* s)
    {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 0;
    }
};

// The sixteen-tap sum at (sx, sy) of a W x H source whose taps all lie inside.
template <typename Mode>
inline void InteriorSum(const typename Mode::T* pixels, int W, double sx, double sy, double* sum)
{
    // Makes no bounds checks, and a negative first tap would wrap in the size_t casts. Warp's test
    // of 2.5 < sx < W - 2.5 keeps kx between 1 and W - 5, so the last tap is at most W - 2; rows
    // follow the same rule.
    double wx[4], wy[4];
    const int kx = Weights(sx, wx), ky = Weights(sy, wy);
    const size_t rowStride = static_cast<size_t>(W) * Mode::Stride;
    const typename Mode::T* p = pixels + static_cast<size_t>(ky) * rowStride + static_cast<size_t>(kx) * Mode::Stride;
    double r = 0, g = 0, b = 0;
    for (int j = 0; j < 4; ++j, p += rowStride)
    {
        double rr = 0, gg = 0, bb = 0;
        const typename Mode::T* q = p;
        for (int i = 0; i < 4; ++i, q += Mode::Stride)
        {
            rr += wx[i] * q[0];
            gg += wx[i] * q[1];
            bb += wx[i] * q[2];
        }
        r += wy[j] * rr;
        g += wy[j] * gg;
        b += wy[j] * bb;
    }
    sum[0] = r;
    sum[1] = g;
    sum[2] = b;
}

// The sum over the taps that lie inside the source; returns their weight sum.
template <typename Mode>
inline double BorderSum(const typename Mode::T* pixels, int W, int H, double sx, double sy, double* sum)
{
    // The sum is left unnormalised for the caller to divide. At sx = 0 the taps are columns -2 to
    // 1, and the two inside carry 0.59375 - 0.09375 = 0.5 of the horizontal weight. The returned
    // weight can be negative, when only an outer tap is inside, or zero.
    double wx[4], wy[4];
    const int kx = Weights(sx, wx), ky = Weights(sy, wy);
    double weight = 0;
    sum[0] = sum[1] = sum[2] = 0;
    for (int j = 0; j < 4; ++j)
    {
        const int y = ky + j;
        if (y < 0 || y >= H)
            continue;
        for (int i = 0; i < 4; ++i)
        {
            const int x = kx + i;
            if (x < 0 || x >= W)
                continue;
            const double w = wx[i] * wy[j];
            const typename Mode::T* q = pixels + (static_cast<size_t>(y) * W + x) * Mode::Stride;
            sum[0] += w * q[0];
            sum[1] += w * q[1];
            sum[2] += w * q[2];
            weight += w;
        }
    }
    return weight;
}
} // namespace

// Maps a point of the projection plane, measured from the optical centre, to a point of the
// photograph measured from its centre. The rotation comes first, then the barrel scale, then the
// falloff divisor. The three results are written only when it returns true.
bool ocAlignableFlatSourceImage::SourceOf(double X, double Y, const double* falloffTable, double* px, double* py,
                                          double* divisor) const
{
    double x, y;
    // The full matrix and the plain roll are alternatives: with WarpPitch set, the roll branch is
    // not taken, whatever its flag says.
    if (warpFlags & WarpPitch)
    {
        // Written out: the library's product is not inlined across the library boundary.
        const double* m = rotation.m;
        const double f = m_FocalLength;
        const double qz = m[6] * X + m[7] * Y + m[8] * f;
        // A ray at or behind the camera plane has no image point; dividing by such a qz would blow
        // up or mirror the position.
        if (qz <= 1e-5)
            return false;
        x = (m[0] * X + m[1] * Y + m[2] * f) / qz;
        y = (m[3] * X + m[4] * Y + m[5] * f) / qz;
    }
    else if (warpFlags & WarpRoll)
    {
        x = X * rollCos - Y * rollSin;
        y = X * rollSin + Y * rollCos;
    }
    else
    {
        x = X;
        y = Y;
    }
    double k = 1.0;
    if (warpFlags & (WarpBarrel | WarpFalloff | WarpFalloffAfterBarrel))
    {
        // The same sum as the length of the falloff table built in Warp, which makes it the bound
        // for the table index further down.
        const int limit = m_Source->m_Width + m_Source->m_Height;
        double rho = std::sqrt(x * x + y * y);
        if (rho >= limit)
            return false;
        if (warpFlags & WarpBarrel)
        {
            // The scale is one at a radius of half the short side, so that circle stays put. With
            // an amount of 0.02 and a half side of 1000, a radius of 1500 gives 0.03 + 0.98 = 1.01
            // and the centre 0.98.
            const double s = rho * m_BarrelAmount / m_HalfShortSide + (1 - m_BarrelAmount);
            // A scale near or below zero would collapse the picture into the centre or fold it
            // over to the opposite side.
            if (s < 0.01)
                return false;
            x *= s;
            y *= s;
            if (warpFlags & WarpFalloff)
                rho *= s; // measured in the photograph, not in the corrected picture
        }
        if (warpFlags & (WarpFalloff | WarpFalloffAfterBarrel))
        {
            // Without a table the power is evaluated directly, with the same lower limit of 0.01
            // that the table has. HighQSource takes this path for its single points.
            if (!falloffTable)
                k = std::max(0.01, 1 - m_FalloffAmount * std::pow(rho / m_HalfDiagonal, 1 / m_FalloffSize));
            else if (rho + 1 < limit)
            {
                // Linear between whole radii: 12.25 takes entry 12 plus a quarter of the step to
                // entry 13. The barrel scale may have pushed rho past the limit since the first
                // test, hence the second one, which keeps n + 1 inside the table.
                const int n = static_cast<int>(rho);
                k = falloffTable[n] + (falloffTable[n + 1] - falloffTable[n]) * (rho - n);
            }
            else
                k = 0.01;
        }
    }
    *px = x;
    *py = y;
    *divisor = k;
    return true;
}

// Calls row for y0, y0 + stepY and so on below y1, spread over the workers in bands. Calls for
// different rows may overlap in time, so row must not write state that rows share.
template <typename Row>
void ocAlignableFlatSourceImage::EachRow(int y0, int y1, int stepY, int width, bool whole, const Row& row)
{
    // Rounds up so that a last partial step still gets its row: 0 to 10 in steps of 3 is four
    // rows, 0, 3, 6 and 9. An empty range gives zero.
    const int count = y1 > y0 ? (y1 - y0 + stepY - 1) / stepY : 0;
    const int height = m_Height;
    ocWorkerPool::ForBands(
        0, count, ocWorkerPool::BandRows(width),
        [&](int first, int end, int) {
            for (int n = first; n < end; ++n)
                row(y0 + n * stepY);
        },
        [&](long long done) {
            if (whole)
                ocImageServices::UpdateProgress(static_cast<double>(done) / height);
            return !ocImageServices::Cancelled();
        });
}

template <typename Mode>
void ocAlignableFlatSourceImage::Warp(int x0, int x1, int y0, int y1, int stepX, int stepY, bool whole)
{
    const typename Mode::T* pixels = Mode::Pixels(m_Source);
    typename Mode::T* target = Mode::Target(this);
    if (!pixels || !target)
        return;
    const int W = m_Source->m_Width, H = m_Source->m_Height;
    const double f = m_FocalLength;
    const unsigned short background = BackgroundSample();

    // Sized for the full width even when a part is asked for, because the row loop indexes them by
    // absolute column.
    std::vector<double> X(static_cast<size_t>(m_Width)), E(static_cast<size_t>(m_Width));
    for (int i = 0; i < m_Width; ++i)
    {
        // The column offset divided by f is an angle, and its tangent leads back to the flat
        // plane. With f = 1000 and an offset of 500, X is about 546.3 and E about 1139.5.
        X[i] = f * std::tan((i + 0.5 - m_Width / 2.0) / f);
        E[i] = std::sqrt(X[i] * X[i] + f * f);
    }
    std::vector<double> falloff;
    if (m_FalloffAmount > 0 && m_FalloffSize > 0)
    {
        falloff.resize(static_cast<size_t>(W) + H);
        // Capping the loss at 0.99 keeps the divisor at 0.01 or above, so Store cannot divide by
        // zero.
        for (size_t i = 0; i < falloff.size(); ++i)
            falloff[i] = 1 - std::min(m_FalloffAmount * std::pow(i / m_HalfDiagonal, 1 / m_FalloffSize), 0.99);
    }
    const double* table = falloff.empty() ? nullptr : falloff.data();
    const bool spherical = m_Projection == ProjectionSpherical;
    const double halfW = W / 2.0, halfH = H / 2.0;

    auto rows = [&](int j) {
        const double v = j + 0.5 - m_Height / 2.0 + centreOffset;
        // Height on the plane per unit of E. With f = 1000 and v = 200 the non-spherical case
        // gives 0.2, which at E = 1139.5 makes Y about 227.9; the spherical case treats v / f as
        // an angle too.
        const double T = spherical ? std::tan(v / f) : v / f;
        typename Mode::T* d = target + (static_cast<size_t>(j) * m_Width + x0) * Mode::Stride;
        const size_t dStep = static_cast<size_t>(stepX) * Mode::Stride;
        for (int i = x0; i < x1; i += stepX, d += dStep)
        {
            double x, y, k, sum[3];
            bool warped = false;
            if (SourceOf(X[i], T * E[i], table, &x, &y, &k))
            {
                const double sx = x + halfW, sy = y + halfH;
                // The wider second range takes in positions where at least one tap can still touch
                // the source; beyond it the pixel is background.
                if (2.5 < sx && sx < W - 2.5 && 2.5 < sy && sy < H - 2.5)
                {
                    InteriorSum<Mode>(pixels, W, sx, sy, sum);
                    Mode::Store(d, sum, k, m_BlackLevel, true);
                    warped = true;
                }
                else if (-1.5 <= sx && sx < W + 1.5 && -1.5 <= sy && sy < H + 1.5)
                {
                    const double weight = BorderSum<Mode>(pixels, W, H, sx, sy, sum);
                    // The weight is exactly zero at places such as sx = -1.5, where the one tap
                    // inside has weight Outer(2) = 0. Such a pixel becomes background instead of a
                    // division by zero.
                    if (weight != 0)
                    {
                        for (double& s : sum)
                            s /= weight;
                        Mode::Store(d, sum, k, m_BlackLevel, false);
                        warped = true;
                    }
                }
            }
            if (!warped)
                Mode::Fill(d, background);
            else if (whole)
            {
                // ComputeRawRect presets spanLeft to m_Width, meaning nothing found yet. Columns
                // run upwards, so the first hit sets the left end and later hits move the right
                // end, which is exclusive. A row without picture keeps m_Width and 0.
                if (spanLeft[j] == m_Width)
                    spanLeft[j] = i;
                spanRight[j] = i + 1;
            }
        }
    };
    EachRow(y0, y1, stepY, x1 - x0, whole, rows);
}

// The case without a projection: target pixel (i, j) is source pixel (i, j), and whatever lies
// beyond the source's right or bottom edge is background. Spans are kept as in Warp.
template <typename Mode>
void ocAlignableFlatSourceImage::CopySource(int x0, int x1, int y0, int y1, int stepX, int stepY, bool whole)
{
    const typename Mode::T* pixels = Mode::Pixels(m_Source);
    typename Mode::T* target = Mode::Target(this);
    if (!pixels || !target)
        return;
    const int W = m_Source->m_Width, H = m_Source->m_Height;
    const unsigned short background = BackgroundSample();
    EachRow(y0, y1, stepY, x1 - x0, whole, [&](int j) {
        for (int i = x0; i < x1; i += stepX)
        {
            typename Mode::T* d = target + (static_cast<size_t>(j) * m_Width + i) * Mode::Stride;
            if (i >= W || j >= H)
            {
                Mode::Fill(d, background);
                continue;
            }
            Mode::Copy(d, pixels + (static_cast<size_t>(j) * W + i) * Mode::Stride);
            if (whole)
            {
                if (spanLeft[j] == m_Width)
                    spanLeft[j] = i;
                spanRight[j] = i + 1;
            }
        }
    });
}

void ocAlignableFlatSourceImage::ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY)
{
    stepX = std::max(stepX, 1);
    stepY = std::max(stepY, 1);
    if (w <= 0 || h <= 0 || !m_Source)
        return;
    // Spans recorded for other lens values no longer fit. Here spanRows is set again only by a
    // whole warp, so after a partial one it stays zero.
    if (WarpStateStale())
        spanRows = 0;
    m_Busy = true;
    const wxString text = m_Source->m_ImageCount >= 1 && m_Source->m_ImageCount >= m_Source->m_ImageNumber
                              ? Cor_String(_("Warping image %1!d! of %2!d!"), m_Source->m_ImageNumber,
                                           m_Source->m_ImageCount)
                              : wxString(_("Warping"));

    FreeFilteredImages();
    m_Source->LoadRaw(QualityNormal);
    m_Quality = QualityNormal;
    // Picks the sample mode for the rest of the call. The matching source buffer is computed in
    // full, since a small target rectangle can draw on any part of the photograph.
    const bool eightBit = !Has45BitImage();
    if (eightBit)
        m_Source->ComputeRaster();
    else
        m_Source->ComputeRaw(0, 0, m_Source->m_Width, m_Source->m_Height, 1, 1);
    // The image's own width and height are first read after these two calls, for the buffers, the
    // whole-image test and the clipping.
    PrepareWarpState();
    CheckAlignableSize();
    if (!eightBit && !m_Raw)
        ReallocRaw();
    if (eightBit && !m_Raster)
        AllocRaster();

    // Spans are recorded only at full size and step one; a partial or stepped pass would miss
    // columns and rows.
    const bool whole = x == 0 && y == 0 && w == m_Width && h == m_Height && stepX == 1 && stepY == 1;
    if (whole)
    {
        pTiming->Start(StageWarp);
        ocImageServices::ShowProgress(text);
        spanRows = m_Height;
        const size_t bytes = sizeof(int) * static_cast<size_t>(std::max(m_Height, 1));
        spanLeft = static_cast<int*>(Cor_Realloc(spanLeft, bytes));
        spanRight = static_cast<int*>(Cor_Realloc(spanRight, bytes));
        std::fill(spanLeft, spanLeft + m_Height, m_Width);
        std::fill(spanRight, spanRight + m_Height, 0);
    }

    // A start before the image moves forward by whole steps.
    const int x0 = x < 0 ? x + ((-x + stepX - 1) / stepX) * stepX : x;
    // Whole steps keep the sampling grid in phase: a start of -5 with step 4 becomes 3, the first
    // of -5, -1, 3 inside the image.
    const int y0 = y < 0 ? y + ((-y + stepY - 1) / stepY) * stepY : y;
    // The sum is formed in 64 bits, so a very large w cannot overflow before it is clipped to the
    // width.
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, m_Width));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, m_Height));
    // Warp divides by the focal length, so zero has to go to the plain copy.
    if (m_FocalLength == 0)
        eightBit ? CopySource<Narrow>(x0, x1, y0, y1, stepX, stepY, whole)
                 : CopySource<Wide>(x0, x1, y0, y1, stepX, stepY, whole);
    else
        eightBit ? Warp<Narrow>(x0, x1, y0, y1, stepX, stepY, whole) : Warp<Wide>(x0, x1, y0, y1, stepX, stepY, whole);

    if (whole)
    {
        ocImageServices::HideProgress();
        pTiming->Stop(StageWarp);
    }
    m_Busy = false;
}

void ocAlignableFlatSourceImage::DropStaleWarp()
{
    // Acts only on a mismatch; otherwise the pixels, the saved file and the spans are all kept.
    if (!WarpStateStale())
        return;
    InvalidateRaw();
    InvalidateRaster();
    ForgetSavedFile();
    spanRows = 0;
}

void ocAlignableFlatSourceImage::LoadRaw(Quality quality)
{
    DropStaleWarp();
    if (quality > QualityNormal)
    {
        // The point sampler turns through the warp state: it must match the lens values.
        PrepareWarpState();
        ocImage::LoadRaw(quality);
        return;
    }
    if (!m_Lazy)
    {
        if (m_Source)
            m_Source->SwapOut(true);
        return;
    }
    if (!m_FileName.empty())
    {
        ocImage::LoadRaw(quality);
        // If the base class still has its file name after loading, the work is done. If the name
        // is gone, control goes on to the source, as for an image that was never saved.
        if (!m_FileName.empty())
            return;
    }
    if (m_Source && m_Width != 0 && m_Height != 0)
        m_Source->LoadRaw(quality);
    SetWidthAndHeight(AlignableWidth(), AlignableHeight());
    m_Quality = quality;
}

// --- single high-quality samples ---

bool ocAlignableFlatSourceImage::HighQSource(double x, double y, double* sourceX, double* sourceY, double* divisor)
{
    // The same geometry as in Warp, but x and y are continuous: pixel i of Warp is x = i + 0.5
    // here. The focal length must not be zero, which both callers rule out first.
    const double f = m_FocalLength;
    const double X = f * std::tan((x - AlignableWidth() / 2.0) / f);
    const double v = y - AlignableHeight() / 2.0 + centreOffset;
    const double across = std::sqrt(X * X + f * f);
    const double Y = m_Projection == ProjectionSpherical ? std::tan(v / f) * across : across * v / f;
    double sx, sy;
    if (!SourceOf(X, Y, nullptr, &sx, &sy, divisor))
        return false;
    *sourceX = sx + m_Source->m_Width / 2.0;
    *sourceY = sy + m_Source->m_Height / 2.0;
    return true;
}

void ocAlignableFlatSourceImage::GetHighQPixelAt(double x, double y, unsigned char* rgb)
{
    double sx, sy, k = 1.0;
    const bool inside = m_Source && 0 <= x && x <= m_Width && 0 <= y && y <= m_Height;
    if (inside && m_FocalLength == 0)
    {
        m_Source->GetHighQPixelAt(x, y, rgb);
        return;
    }
    if (!inside || !HighQSource(x, y, &sx, &sy, &k))
    {
        // Fill writes the mask byte as well, so rgb needs room for four bytes, not three.
        Narrow::Fill(rgb, BackgroundSample());
        return;
    }
    m_Source->GetHighQPixelAt(sx, sy, rgb);
    // Here the falloff is corrected after sampling: a value of 100 with divisor 0.5 becomes 200,
    // and anything brighter than 255 is clipped.
    if (warpFlags & (WarpFalloff | WarpFalloffAfterBarrel))
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<unsigned char>(std::min(std::nearbyint(rgb[c] / k), 255.0));
}

void ocAlignableFlatSourceImage::GetHighQPixelAt(double x, double y, unsigned short* rgb)
{
    double sx, sy, k = 1.0;
    const bool inside = m_Source && 0 <= x && x <= m_Width && 0 <= y && y <= m_Height;
    if (inside && m_FocalLength == 0)
    {
        m_Source->GetHighQPixelAt(x, y, rgb);
        return;
    }
    if (!inside || !HighQSource(x, y, &sx, &sy, &k))
    {
        Wide::Fill(rgb, BackgroundSample());
        return;
    }
    m_Source->GetHighQPixelAt(sx, sy, rgb);
    // A sample with bit 0 set is masked and is returned as it came; brightening it would clear
    // that bit below.
    if (!(warpFlags & (WarpFalloff | WarpFalloffAfterBarrel)) || (rgb[0] & 1))
        return;
    for (int c = 0; c < 3; ++c)
    {
        // Works above the black level as Store does: 1512 with black 512 and divisor 0.8 gives
        // 1250 + 512 = 1762. The result is clipped to 0 and 65534 and made even.
        const double v = std::nearbyint((rgb[c] - m_BlackLevel[c]) / k) + m_BlackLevel[c];
        rgb[c] = v < 0 ? 0 : v >= 65536 ? 65534 : static_cast<unsigned short>(static_cast<int>(v) & ~1);
    }
}
