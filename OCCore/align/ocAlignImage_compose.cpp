// The alignment view's pixels: the raster composed band by band from the pair's rasters, and the
// preview of a fine-tune rectangle with its shift applied. Nothing is copied from the pair beyond
// the pixels asked for; each byte passes through one of three 256-entry exposure tables.
#include "align/ocAlignImage.h"

#include "align/ocAlignRect.h"
#include "align/ocAlignableImage.h"
#include "services/Cor_Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr unsigned char kWhite = 255;
constexpr unsigned char kGrey = 160;

// The fourth byte gets the value as well. Overlap reads zero there as picture, so white and grey
// filling both count as empty.
inline void Fill(unsigned char* out, unsigned char value)
{
    out[0] = out[1] = out[2] = out[3] = value;
}

// The result is marked as picture whatever the fourth byte of the input says.
inline void Through(const unsigned char* table, const unsigned char* in, unsigned char* out)
{
    out[0] = table[in[0]];
    out[1] = table[in[1]];
    out[2] = table[in[2]];
    out[3] = 0;
}

// Where both images may hold picture: their average where both do, the one that does, else white
// with `emptyFlag` in the fourth byte.
inline void Overlap(const unsigned char* L, const unsigned char* R, const unsigned char* C, const unsigned char* l,
                    const unsigned char* r, unsigned char* out, unsigned char emptyFlag)
{
    // In the compare view C is inverted, so equal bytes cancel out: 200 on both sides gives (200 +
    // 55) >> 1 = 127, and so does any other matching pair.
    const bool hasLeft = l[3] == 0, hasRight = r[3] == 0;
    if (hasLeft && hasRight)
    {
        out[0] = static_cast<unsigned char>((L[l[0]] + C[r[0]]) >> 1);
        out[1] = static_cast<unsigned char>((L[l[1]] + C[r[1]]) >> 1);
        out[2] = static_cast<unsigned char>((L[l[2]] + C[r[2]]) >> 1);
        out[3] = 0;
    }
    else if (hasLeft)
        Through(L, l, out);
    else if (hasRight)
        Through(R, r, out);
    else
    {
        out[0] = out[1] = out[2] = kWhite;
        out[3] = emptyFlag;
    }
}

// The first column of the band's grid at or after c.
inline int GridStart(int c, int x, int step)
{
    // Rounds up to the next column that is a whole number of steps from x. With x = 10 and a step
    // of 4, column 17 gives 10 + (7 + 3) / 4 * 4 = 18.
    return c <= x ? x : x + (c - x + step - 1) / step * step;
}
} // namespace

struct ocAlignImage::Tables
{
    unsigned char L[256];
    unsigned char R[256];
    unsigned char C[256];
};

// Each side is scaled by its exposure over the larger of the two, so nothing is brightened.
ocAlignImage::Tables ocAlignImage::ExposureTables() const
{
    const double r = m_Right->m_ReferenceExposure, e = m_Right->m_Exposure;
    // The factors are in 128ths, so 128 leaves a byte unchanged. With r twice e the right factor
    // is 64 and a byte of 200 becomes 100. Equal exposures take neither branch, which also avoids
    // dividing zero by zero.
    int leftFactor = 128, rightFactor = 128;
    if (r > e)
        rightFactor = static_cast<int>(std::nearbyint(e * 128 / r));
    else if (e > r)
        leftFactor = static_cast<int>(std::nearbyint(r * 128 / e));
    Tables t;
    for (int i = 0; i < 256; ++i)
    {
        t.L[i] = static_cast<unsigned char>((i * leftFactor) >> 7);
        t.R[i] = static_cast<unsigned char>((i * rightFactor) >> 7);
        t.C[i] = m_View == AlignViewCompare ? static_cast<unsigned char>(255 - t.R[i]) : t.R[i];
    }
    return t;
}

void ocAlignImage::InvalidateRaster()
{
    // The base must withdraw the area first. Copied earlier, m_RawValid would still cover the
    // withdrawn pixels and they would not be composed again.
    ocMultiSourceImage::InvalidateRaster();
    m_RawValid = m_RasterValid;
}

void ocAlignImage::InvalidateRaster(int x, int y, int w, int h)
{
    ocMultiSourceImage::InvalidateRaster(x, y, w, h);
    m_RawValid = m_RasterValid;
}

void ocAlignImage::ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY)
{
    // Steps are raised to at least 1: a zero step would divide by zero in GridStart and keep the
    // row loop from advancing.
    if (w > 0 && h > 0 && m_Left && m_Right && m_Raster)
        ComposeBand(x, y, w, h, std::max(stepX, 1), std::max(stepY, 1));
}

void ocAlignImage::ComposeBand(int x, int y, int w, int h, int sx, int sy)
{
    const int dx = m_Right->m_DeltaX, dy = m_Right->m_DeltaY;
    m_Left->ComputeRaster(x, y, w, h, sx, sy);
    // The same band is requested in the right image's own coordinates. Both grids use the same
    // steps, so each column c visited below falls on a computed column c - dx there.
    m_Right->ComputeRaster(x - dx, y - dy, w, h, sx, sy);
    if (!m_Left->m_Raster || !m_Right->m_Raster)
        return;
    const Tables t = ExposureTables();

    const int lw = m_Left->m_Width, lh = m_Left->m_Height;
    const int rw = m_Right->m_Width, rh = m_Right->m_Height;
    const int x1 = std::min(x + w, m_Width), y1 = std::min(y + h, m_Height);
    const int rightEnd = dx + rw;
    for (int row = y; row < y1; row += sy)
    {
        unsigned char* out = m_Raster + static_cast<size_t>(row) * m_Width * 4;
        const unsigned char* left = row < lh ? m_Left->m_Raster + static_cast<size_t>(row) * lw * 4 : nullptr;
        const int rightRow = row - dy;
        const unsigned char* right =
            rightRow >= 0 && rightRow < rh ? m_Right->m_Raster + static_cast<size_t>(rightRow) * rw * 4 : nullptr;
        // Calls f(column) for the band's columns in [c0, c1).
        auto span = [&](int c0, int c1, auto f) {
            // A span whose end is not past its start draws nothing, so the calls below need no
            // tests for the order of the edges.
            for (int c = GridStart(std::max(c0, x), x, sx), end = std::min(c1, x1); c < end; c += sx)
                f(c);
        };
        auto leftOnly = [&](int c) { Through(t.L, left + c * 4, out + c * 4); };
        auto rightOnly = [&](int c) { Through(t.R, right + (c - dx) * 4, out + c * 4); };
        auto fill = [&](unsigned char value) { return [&, value](int c) { Fill(out + c * 4, value); }; };

        // Below the left image's last row its extent becomes zero, which empties each span that
        // would read through the null pointer.
        const int leftEnd = left ? lw : 0;
        if (!right)
        {
            span(0, leftEnd, leftOnly);
            span(leftEnd, rightEnd, fill(kWhite));
            span(std::max(leftEnd, rightEnd), m_Width, fill(kGrey));
            continue;
        }
        // The spans run from left to right. With a left width of 1000, dx 600 and a right width of
        // 800 they are left to 600, overlap to 1000, right to 1400, then grey.
        span(0, std::min(dx, leftEnd), leftOnly);
        span(leftEnd, dx, fill(kWhite));
        span(dx, std::min(leftEnd, rightEnd), [&](int c) {
            Overlap(t.L, t.R, t.C, left + c * 4, right + (c - dx) * 4, out + c * 4, 0);
        });
        span(std::max(leftEnd, dx), rightEnd, rightOnly);
        // Needed when the right image ends inside the left one: with a right width of 300 in that
        // example, the left image shows again from 900 to 1000.
        span(std::max(rightEnd, 0), leftEnd, leftOnly);
        span(std::max(leftEnd, rightEnd), m_Width, fill(kGrey));
    }
}

unsigned char* ocAlignImage::AlignedRect(ocAlignRect* rect)
{
    const ocRect b = rect->GetRect();
    const int w = b.right - b.left, h = b.bottom - b.top;
    // With nothing to compose the caller gets the buffer as it stands, which is null if no
    // rectangle was composed before.
    if (w <= 0 || h <= 0 || !m_Left || !m_Right)
        return m_RectPixels;
    const int dx = m_Right->m_DeltaX, dy = m_Right->m_DeltaY;
    const int vx = rect->m_Vector.x, vy = rect->m_Vector.y;

    // The shift is shared between the two images by where the centre lies across the overlap: the
    // left image moves little near the right image's edge, the right one little near the left's.
    const int span = m_Left->m_Width - dx;
    // With a left width of 1000, dx 600, the centre at 700 and a shift of 8, f is 100 / 400 =
    // 0.25. The left image is then read at -2 and the right one at +6 before its offset is taken
    // off, so the two always differ by the full shift.
    const double f = span != 0 ? static_cast<double>((b.left + b.right) / 2 - dx) / span : 0.0;
    const int slx = -static_cast<int>(std::floor(f * vx + 0.5));
    const int sly = -static_cast<int>(std::floor(f * vy + 0.5));
    const int srx = vx + slx - dx, sry = vy + sly - dy;

    const long long pixels = static_cast<long long>(w) * h;
    // The buffer only grows, and its capacity is counted in pixels. Every call writes over the
    // previous preview, so a returned pointer is good only until the next one.
    if (pixels > m_RectPixelsCapacity)
    {
        m_RectPixels = static_cast<unsigned char*>(Cor_Realloc(m_RectPixels, BufferBytes(w, h, 4)));
        m_RectPixelsCapacity = static_cast<int>(pixels);
    }
    // The shifted areas may reach outside either image, so the loops below check each row and
    // column before reading.
    m_Left->ComputeRaster(b.left + slx, b.top + sly, w, h, 1, 1);
    m_Right->ComputeRaster(b.left + srx, b.top + sry, w, h, 1, 1);
    const Tables t = ExposureTables();

    const int lw = m_Left->m_Width, lh = m_Left->m_Height;
    const int rw = m_Right->m_Width, rh = m_Right->m_Height;
    unsigned char* out = m_RectPixels;
    for (int y = b.top; y < b.bottom; ++y)
    {
        const int ly = y + sly, ry = y + sry;
        const unsigned char* left =
            m_Left->m_Raster && ly >= 0 && ly < lh ? m_Left->m_Raster + static_cast<size_t>(ly) * lw * 4 : nullptr;
        const unsigned char* right =
            m_Right->m_Raster && ry >= 0 && ry < rh ? m_Right->m_Raster + static_cast<size_t>(ry) * rw * 4 : nullptr;
        // The output pointer runs on from row to row without a gap, so it must advance for each
        // pixel, drawn or empty.
        for (int x = b.left; x < b.right; ++x, out += 4)
        {
            const int lx = x + slx, rx = x + srx;
            const bool inLeft = left && lx >= 0 && lx < lw;
            const bool inRight = right && rx >= 0 && rx < rw;
            if (inLeft && inRight)
                Overlap(t.L, t.R, t.C, left + lx * 4, right + rx * 4, out, kWhite);
            else if (inLeft)
                Through(t.L, left + lx * 4, out);
            else if (inRight)
                Through(t.R, right + rx * 4, out);
            else
                Fill(out, kWhite);
        }
    }
    return m_RectPixels;
}
