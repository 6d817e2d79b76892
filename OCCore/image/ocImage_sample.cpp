// Bicubic sampling of an image's full-resolution pixels at real positions (Keys' kernel, a = -0.75),
// in 16-bit and 8-bit form. Pixel (i, j) covers [i, i + 1) x [j, j + 1).
#include "image/ocImage.h"

#include <cmath>

namespace
{
double Keys(double t)
{
    t = std::fabs(t);
    if (t <= 1.0)
        return (1.25 * t - 2.25) * t * t + 1.0;
    if (t < 2.0)
        return ((-0.75 * t + 3.75) * t - 6.0) * t + 3.0;
    return 0.0;
}

// The 4 x 4 neighbourhood of a position: its first column and row and the tap weights.
struct Taps
{
    int fx, fy;
    double wx[4], wy[4];

    Taps(double x, double y, bool interior)
    {
        fx = interior ? static_cast<int>(x - 1.5) : static_cast<int>(std::floor(x - 1.5));
        fy = interior ? static_cast<int>(y - 1.5) : static_cast<int>(std::floor(y - 1.5));
        Weigh(x, fx, wx);
        Weigh(y, fy, wy);
    }

    static void Weigh(double v, int f, double* w)
    {
        w[0] = Keys(v - f - 0.5);
        w[1] = Keys(v - f - 1.5);
        w[2] = Keys(f + 2.5 - v);
        w[3] = Keys(f + 3.5 - v);
    }
};

// A pixel buffer as the samplers read it: Stride values per pixel, the colour in the first three,
// each shifted left by Shift (8 widens a raster byte to a 16-bit sample).
template <typename T, int Stride, int Shift>
struct Pixels
{
    const T* base;
    int width;

    const T* At(int x, int y) const { return base + (static_cast<size_t>(y) * width + x) * Stride; }
    static double Value(const T* p, int k) { return static_cast<double>(static_cast<unsigned>(p[k]) << Shift); }

    // The unnormalised 16-tap sum; the whole neighbourhood lies inside the image.
    void Interior(const Taps& t, double* sum) const
    {
        const double w0 = t.wx[0], w1 = t.wx[1], w2 = t.wx[2], w3 = t.wx[3];
        double r = 0.0, g = 0.0, b = 0.0;
        const T* p = At(t.fx, t.fy);
        const size_t rowStride = static_cast<size_t>(width) * Stride;
        for (int j = 0; j < 4; ++j, p += rowStride)
        {
            const double wy = t.wy[j];
            r += wy * (Value(p, 0) * w0 + Value(p, Stride) * w1 + Value(p, 2 * Stride) * w2 + Value(p, 3 * Stride) * w3);
            g += wy * (Value(p, 1) * w0 + Value(p, Stride + 1) * w1 + Value(p, 2 * Stride + 1) * w2 +
                       Value(p, 3 * Stride + 1) * w3);
            b += wy * (Value(p, 2) * w0 + Value(p, Stride + 2) * w1 + Value(p, 2 * Stride + 2) * w2 +
                       Value(p, 3 * Stride + 2) * w3);
        }
        sum[0] = r;
        sum[1] = g;
        sum[2] = b;
    }

    // The sum over the taps inside a width x height image; returns their weight sum.
    double Border(const Taps& t, int height, double* sum) const
    {
        double wsum = 0.0;
        sum[0] = sum[1] = sum[2] = 0.0;
        for (int j = 0; j < 4; ++j)
        {
            const int y = t.fy + j;
            if (y < 0 || y >= height)
                continue;
            for (int i = 0; i < 4; ++i)
            {
                const int x = t.fx + i;
                if (x < 0 || x >= width)
                    continue;
                const double w = t.wx[i] * t.wy[j];
                const T* p = At(x, y);
                for (int k = 0; k < 3; ++k)
                    sum[k] += Value(p, k) * w;
                wsum += w;
            }
        }
        return wsum;
    }
};

unsigned short Clamp16(double v)
{
    if (v < 0)
        return 0;
    if (v >= 65536.0)
        return 65534;
    return static_cast<unsigned short>(static_cast<unsigned>(v) & 0xFFFEu);
}

unsigned char Clamp8(double v)
{
    if (v < 0)
        return 0;
    return v > 255.0 ? 255 : static_cast<unsigned char>(v);
}

bool FarOutside(double x, double y, int w, int h)
{
    return x < -2.0 || x > w + 2.0 || y < -2.0 || y > h + 2.0;
}

bool Inside(double x, double y, int w, int h)
{
    return 2.5 < x && x < w - 2.5 && 2.5 < y && y < h - 2.5;
}

bool NearBorder(double x, double y, int w, int h)
{
    return -1.5 <= x && x < w + 1.5 && -1.5 <= y && y < h + 2.5;
}

// Samples (x, y) from the pixels into three rounded channels; false gives the background.
template <typename P>
bool Sample(const P& pixels, double x, double y, int height, double* out)
{
    if (Inside(x, y, pixels.width, height))
    {
        pixels.Interior(Taps(x, y, true), out);
        for (int k = 0; k < 3; ++k)
            out[k] = std::trunc(out[k] + 0.5);
        return true;
    }
    if (!NearBorder(x, y, pixels.width, height))
        return false;
    const double wsum = pixels.Border(Taps(x, y, false), height, out);
    if (wsum == 0.0)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = std::nearbyint(out[k] / wsum);
    return true;
}
} // namespace

bool ocImage::PrepareHighQ16()
{
    if (m_Lazy || m_Busy || m_Quality < QualityHigh)
        LoadRaw(QualityHigh);
    bool raw = m_Raw && m_RawValid.IsWhole(m_Width, m_Height);
    if (!raw && Has45BitImage())
    {
        ComputeRaw(0, 0, m_Width, m_Height, 1, 1);
        raw = m_Raw != nullptr;
    }
    else if (!raw && !m_RasterValid.IsWhole(m_Width, m_Height))
        ComputeRaster(0, 0, m_Width, m_Height, 1, 1);
    m_Marked = true;
    UseResident();
    return raw;
}

void ocImage::PrepareHighQ8()
{
    if (m_Lazy || m_Busy || m_Quality < QualityHigh)
        LoadRaw(QualityHigh);
    if (!m_RasterValid.IsWhole(m_Width, m_Height))
        ComputeRaster(0, 0, m_Width, m_Height, 1, 1);
    m_Marked = true;
    UseResident();
}

void ocImage::GetHighQPixelAt(double x, double y, unsigned short* out)
{
    double v[3];
    bool found = false;
    if (!FarOutside(x, y, m_Width, m_Height))
    {
        // An image that keeps only its raster is sampled there, widened to 16 bits.
        if (PrepareHighQ16())
            found = Sample(Pixels<unsigned short, 3, 0>{m_Raw->m_Pixels, m_Width}, x, y, m_Height, v);
        else if (m_Raster)
            found = Sample(Pixels<unsigned char, 4, 8>{m_Raster, m_Width}, x, y, m_Height, v);
    }
    if (!found)
    {
        out[0] = out[1] = out[2] = static_cast<unsigned short>(BackgroundSample() | 1);
        return;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = Clamp16(v[k]);
}

void ocImage::GetHighQPixelAt(double x, double y, unsigned char* out)
{
    double v[3];
    bool found = false;
    if (!FarOutside(x, y, m_Width, m_Height))
    {
        PrepareHighQ8();
        if (m_Raster)
            found = Sample(Pixels<unsigned char, 4, 0>{m_Raster, m_Width}, x, y, m_Height, v);
    }
    if (!found)
    {
        out[0] = out[1] = out[2] = BackgroundByte();
        out[3] = 1;
        return;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = Clamp8(v[k]);
    out[3] = 0;
}
