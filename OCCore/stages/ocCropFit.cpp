#include "stages/ocCropFit.h"

#include "align/ocAlignableImage.h"
#include "document/ocPanoramaImage.h"
#include "services/ocWorkerPool.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace ocCropVector;

namespace ocCropFit
{
namespace
{
// The band search looks at no more steps than this; longer horizons are measured in slices of
// several steps, each as short as its shortest step.
const int kSlices = 2048;

// Sweeps a photograph's rows from `from` to `to`: each column gets `value(row)` from the first row
// whose valid span reaches it. The spans seen so far form one run, which a later span can only
// widen.
template <typename Value>
void Sweep(ocAlignableImage* image, int from, int to, int step, std::vector<int>& out, Value value)
{
    const int w = image->m_Width;
    int lo = w, hi = 0;
    for (int row = from; row != to; row += step)
    {
        const int l = std::max(0, image->GetLeftX(row)), r = std::min(w, image->GetRightX(row));
        if (l >= r)
            continue;
        if (lo >= hi)
            lo = hi = l;
        for (int c = l; c < std::min(r, lo); ++c)
            out[c] = value(row);
        for (int c = std::max(l, hi); c < r; ++c)
            out[c] = value(row);
        lo = std::min(lo, l);
        hi = std::max(hi, r);
    }
}

// A photograph's place in the panorama and the rows [top, bottom) each of its columns covers.
struct Placed
{
    ocPoint at;
    std::vector<int> top, bottom;
};

// The painter never takes a photograph's pixels past the middle of a neighbour, even where the
// neighbour shows nothing: only the columns between the middles of the photographs before and
// after it count as its own.
Placed Place(ocPanoramaImage* panorama, ocAlignableImage* image, ocAlignableImage* before, ocAlignableImage* after)
{
    Placed p;
    p.at = panorama->GetPosition(image);
    const int w = std::max(0, image->m_Width), h = image->m_Height;
    p.top.assign(w, h);
    p.bottom.assign(w, 0);
    Sweep(image, 0, h, 1, p.top, [](int row) { return row; });
    Sweep(image, h - 1, -1, -1, p.bottom, [](int row) { return row + 1; });
    const int lo = before ? panorama->GetPosition(before).x + before->m_Width / 2 - p.at.x : 0;
    const int hi = after ? panorama->GetPosition(after).x + after->m_Width / 2 - p.at.x : w;
    for (int c = 0; c < w; ++c)
        if (c < lo || c >= hi)
            p.top[c] = h, p.bottom[c] = 0;
    return p;
}

// The rows [top, bottom) of the run of covered pixels of column `x` that holds row `y`; an empty
// run when no photograph covers that pixel.
void RunAt(const std::vector<Placed>& placed, int x, int y, int* top, int* bottom)
{
    *top = 1;
    *bottom = 0;
    bool grown = true;
    while (grown)
    {
        grown = false;
        for (const Placed& p : placed)
        {
            const int c = x - p.at.x;
            if (c < 0 || c >= static_cast<int>(p.top.size()) || p.top[c] >= p.bottom[c])
                continue;
            const int t = p.at.y + p.top[c], b = p.at.y + p.bottom[c];
            const bool joins = *top < *bottom ? t <= *bottom && b >= *top : t <= y && y < b;
            if (!joins || (t >= *top && b <= *bottom))
                continue;
            *top = *top < *bottom ? std::min(*top, t) : t;
            *bottom = std::max(*bottom, b);
            grown = true;
        }
    }
}
} // namespace

Reach::Reach(ocPanoramaImage* panorama, const std::vector<ocAlignableImage*>& images, Vector2 origin,
             Vector2 direction)
    : m_Origin(origin), m_Direction(direction), m_Width(panorama->m_Width), m_Height(panorama->m_Height)
{
    MeasureColumns(panorama, images);
    double lo = 0, hi = 0;
    const Vector2 corners[4] = {Vector2(0, 0), Vector2(m_Width, 0), Vector2(0, m_Height), Vector2(m_Width, m_Height)};
    for (int k = 0; k < 4; ++k)
    {
        const double u = Dot(corners[k] - origin, direction);
        lo = k == 0 ? u : std::min(lo, u);
        hi = k == 0 ? u : std::max(hi, u);
    }
    m_First = static_cast<int>(std::floor(lo));
    const int steps = std::max(0, static_cast<int>(std::ceil(hi)) - m_First);
    m_Above.resize(steps);
    m_Below.resize(steps);
    const Vector2 down = Normal(direction), up(-down.x, -down.y);
    // Each walk crosses the panorama pixel by pixel: the steps go to the workers.
    ocWorkerPool::ForBands(0, steps, 64, [&](int first, int end, int) {
        for (int i = first; i < end; ++i)
        {
            const Vector2 at = origin + (m_First + i + 0.5) * direction;
            m_Above[i] = Walk(at, up);
            m_Below[i] = Walk(at, down);
        }
    });
}

void Reach::MeasureColumns(ocPanoramaImage* panorama, const std::vector<ocAlignableImage*>& images)
{
    std::vector<Placed> placed;
    placed.reserve(images.size());
    for (size_t i = 0; i < images.size(); ++i)
        placed.push_back(Place(panorama, images[i], i > 0 ? images[i - 1] : nullptr,
                               i + 1 < images.size() ? images[i + 1] : nullptr));
    m_Top.assign(m_Width, 1);
    m_Bottom.assign(m_Width, 0);
    const double slope = std::fabs(m_Direction.x) > 1e-9 ? m_Direction.y / m_Direction.x : 0;
    for (int x = 0; x < m_Width; ++x)
    {
        const int y = static_cast<int>(std::floor(m_Origin.y + (x + 0.5 - m_Origin.x) * slope));
        RunAt(placed, x, y, &m_Top[x], &m_Bottom[x]);
    }
}

bool Reach::Covered(double x, double y) const
{
    if (!(x >= 0 && x < m_Width && y >= 0 && y < m_Height))
        return false;
    const int c = static_cast<int>(x), r = static_cast<int>(y);
    return m_Top[c] <= r && r < m_Bottom[c];
}

int Reach::Walk(Vector2 at, Vector2 step) const
{
    if (!Covered(at.x, at.y))
        return -1;
    const int limit = m_Width + m_Height;
    int k = 0;
    while (k < limit && Covered(at.x + (k + 1) * step.x, at.y + (k + 1) * step.y))
        ++k;
    return k;
}

Band Reach::Fitted(double start, double end, int above, int below) const
{
    Band band;
    band.start = start + Margin;
    band.end = end - Margin;
    band.above = above - Margin;
    band.below = below - Margin;
    return band;
}

Band Reach::Largest() const
{
    const int n = static_cast<int>(m_Above.size());
    const int s = std::max(1, (n + kSlices - 1) / kSlices);
    const int count = (n + s - 1) / s;
    std::vector<int> above(count, INT_MAX), below(count, INT_MAX);
    for (int i = 0; i < n; ++i)
    {
        above[i / s] = std::min(above[i / s], m_Above[i]);
        below[i / s] = std::min(below[i / s], m_Below[i]);
    }
    Band best;
    double bestArea = 0;
    for (int i = 0; i < count; ++i)
    {
        int a = INT_MAX, b = INT_MAX;
        for (int j = i; j < count; ++j)
        {
            a = std::min(a, above[j]);
            b = std::min(b, below[j]);
            const double height = a + b - 2 * Margin;
            // Reaching further along only lowers the band: stop once it cannot win.
            if (a < Margin || b < Margin || (n - i * s - 2 * Margin) * height <= bestArea)
                break;
            const int end = std::min(n, (j + 1) * s);
            const double area = (end - i * s - 2 * Margin) * height;
            if (area > bestArea)
            {
                bestArea = area;
                best = Fitted(m_First + i * s, m_First + end, a, b);
            }
        }
    }
    return best;
}

Band Reach::Between(double start, double end) const
{
    const int n = static_cast<int>(m_Above.size());
    const int from = std::max(0, static_cast<int>(std::floor(start)) - m_First);
    const int to = std::min(n, static_cast<int>(std::ceil(end)) - m_First);
    int a = from < to ? INT_MAX : -1, b = a;
    for (int i = from; i < to; ++i)
    {
        a = std::min(a, m_Above[i]);
        b = std::min(b, m_Below[i]);
    }
    Band band = Fitted(start, end, a, b);
    band.start = start;
    band.end = end;
    return band;
}
} // namespace ocCropFit
