// Point sampling of a source through row pointers with the 4 x 4 cubic convolution kernel of
// parameter -0.75, for the geometric stages. Only the pixels of a window may contribute: a point
// whose 16 taps all lie inside takes the plain weighted sum; nearer the window's edge the taps
// inside are renormalised by their own weight; with no weight inside the point is blank. The taps
// of one axis are a value of their own so that a stage whose mapping separates computes them once
// per column and once per row.
#pragma once

#include "stages/ocStagePixels.h"

#include <cmath>

namespace ocCubicSampler
{
// Pixels c0 to c1 - 1 and rows r0 to r1 - 1.
struct Window
{
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
};

inline double Kernel(double d)
{
    d = std::fabs(d);
    if (d <= 1.0)
        return (1.25 * d - 2.25) * d * d + 1.0;
    if (d < 2.0)
        return ((-0.75 * d + 3.75) * d - 6.0) * d + 3.0;
    return 0.0;
}

// The four taps of a coordinate along one axis: pixels first to first + 3.
struct Taps
{
    int first = 0;
    bool interior = false;
    double w[4] = {0, 0, 0, 0};

    // `lo` and `hi` bound the window along this axis (pixels lo to hi - 1).
    Taps(double v, int lo, int hi)
    {
        first = static_cast<int>(std::floor(v - 1.5));
        interior = v > lo + 2.5 && v < hi - 2.5;
        const double d = v - first - 0.5;
        w[0] = Kernel(d);
        w[1] = Kernel(d - 1.0);
        w[2] = Kernel(2.0 - d);
        w[3] = Kernel(3.0 - d);
    }
    Taps() = default;
};

// Samples the three channels at the taps into out (clamped to the mode's range); false, with out
// untouched, when no weight lies inside the window.
template <typename Mode>
bool Sample(const typename Mode::Sample* const* rows, const Window& win, const Taps& tx, const Taps& ty,
            typename Mode::Sample* out)
{
    typedef typename Mode::Sample S;
    const int N = Mode::Stride;
    double sum[3] = {0, 0, 0};
    if (tx.interior && ty.interior)
    {
        for (int j = 0; j < 4; ++j)
        {
            const S* p = rows[ty.first + j] + static_cast<size_t>(tx.first) * N;
            const double r = tx.w[0] * p[0] + tx.w[1] * p[N] + tx.w[2] * p[2 * N] + tx.w[3] * p[3 * N];
            const double g = tx.w[0] * p[1] + tx.w[1] * p[N + 1] + tx.w[2] * p[2 * N + 1] + tx.w[3] * p[3 * N + 1];
            const double b = tx.w[0] * p[2] + tx.w[1] * p[N + 2] + tx.w[2] * p[2 * N + 2] + tx.w[3] * p[3 * N + 2];
            sum[0] += ty.w[j] * r;
            sum[1] += ty.w[j] * g;
            sum[2] += ty.w[j] * b;
        }
        for (int k = 0; k < 3; ++k)
            out[k] = ocStagePixels::Clamped<S>(static_cast<long long>(sum[k] + 0.5), Mode::Full);
        return true;
    }
    double weight = 0.0;
    for (int j = 0; j < 4; ++j)
    {
        const int y = ty.first + j;
        if (y < win.r0 || y >= win.r1)
            continue;
        const S* row = rows[y];
        for (int i = 0; i < 4; ++i)
        {
            const int x = tx.first + i;
            if (x < win.c0 || x >= win.c1)
                continue;
            const double w = tx.w[i] * ty.w[j];
            const S* p = row + static_cast<size_t>(x) * N;
            sum[0] += w * p[0];
            sum[1] += w * p[1];
            sum[2] += w * p[2];
            weight += w;
        }
    }
    if (weight == 0.0)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = ocStagePixels::Clamped<S>(static_cast<long long>(std::nearbyint(sum[k] / weight)), Mode::Full);
    return true;
}

template <typename Mode>
bool Sample(const typename Mode::Sample* const* rows, const Window& win, double u, double v, typename Mode::Sample* out)
{
    return Sample<Mode>(rows, win, Taps(u, win.c0, win.c1), Taps(v, win.r0, win.r1), out);
}
} // namespace ocCubicSampler
