// The transition of a fine-tuned pair: across the span from the middle of the reference to the
// middle of this image the two images are morphed towards each other along the fine-tune mesh, the
// reference not at all at the span's left end and this image not at all at its right end, so that
// the residual misalignment vanishes inside the seam's band and fades out towards the image
// centres. Both images are sampled by 4 x 4 cubic convolution; the point form answers the same
// blend for one panorama position.
#include "align/ocAlignableFullFilterImage.h"

#include "align/BlendPixels.h"
#include "align/Voronoi.h"
#include "decorations/ocSeam.h"
#include "document/ocPanoramaDoc.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace blendpixels;

namespace
{
const int StageBlend = 13;

// floor(v) for the values a sample position can take; std::floor is a library call on the
// baseline instruction set.
inline int Floor(double v)
{
    const int i = static_cast<int>(v);
    return v < i ? i - 1 : i;
}

// The four taps of the cubic convolution kernel with a = -0.75 about v: the first tap,
// floor(v - 1.5), and their weights. The taps lie at distances 1 + f, f, 1 - f and 2 - f from v.
inline int Taps(double v, double* w)
{
    const int first = Floor(v - 1.5);
    const double f = v - 1.5 - first, g = 1.0 - f;
    const double e = 1.0 + f, h = 2.0 - f;
    w[0] = ((-0.75 * e + 3.75) * e - 6.0) * e + 3.0;
    w[1] = (1.25 * f - 2.25) * f * f + 1.0;
    w[2] = (1.25 * g - 2.25) * g * g + 1.0;
    w[3] = ((-0.75 * h + 3.75) * h - 6.0) * h + 3.0;
    return first;
}

// One image's buffer sampled at continuous points (pixel centres at integer + 0.5). A sample holds
// no picture when a tap it counts is marked and the painted image's mask flag is set; points more
// than 1.5 pixels outside the image hold none.
template <bool Wide>
struct CubicSampler
{
    typedef typename PixelWriter<Wide>::T T;
    static constexpr int S = PixelWriter<Wide>::Stride;
    static constexpr int Top = Wide ? 65535 : 255;

    const T* pixels;
    int width, height;
    bool masked;

    CubicSampler(ocImage* image, bool maskFlag)
        : pixels(Row<Wide>(image, 0)), width(image->m_Width), height(image->m_Height), masked(maskFlag)
    {
    }

    static int Mark(const T* p) { return p[Wide ? 0 : 3] & 1; }

    // The three channels at (X, Y); false when the point holds no picture.
    bool At(double X, double Y, int* out) const
    {
        if (!(X >= -1.5 && X < width + 1.5 && Y >= -1.5 && Y < height + 2.5))
        {
            out[0] = out[1] = out[2] = 0;
            return false;
        }
        double wx[4], wy[4];
        const int x0 = Taps(X, wx), y0 = Taps(Y, wy);
        double sum[3] = {0, 0, 0};
        int marks = 0;
        if (X > 2.5 && X < width - 2.5 && Y > 2.5 && Y < height - 2.5)
        {
            // Each row's horizontal sum, then the rows weighed.
            const T* p = pixels + (static_cast<size_t>(y0) * width + x0) * S;
            for (int j = 0; j < 4; ++j, p += static_cast<size_t>(width) * S)
            {
                const double r = p[0] * wx[0] + p[S] * wx[1] + p[2 * S] * wx[2] + p[3 * S] * wx[3];
                const double g = p[1] * wx[0] + p[S + 1] * wx[1] + p[2 * S + 1] * wx[2] + p[3 * S + 1] * wx[3];
                const double b = p[2] * wx[0] + p[S + 2] * wx[1] + p[2 * S + 2] * wx[2] + p[3 * S + 2] * wx[3];
                sum[0] += r * wy[j];
                sum[1] += g * wy[j];
                sum[2] += b * wy[j];
                marks |= Mark(p) | Mark(p + S) | Mark(p + 2 * S) | Mark(p + 3 * S);
            }
            for (int c = 0; c < 3; ++c)
                out[c] = std::clamp(static_cast<int>(sum[c] + 0.5), 0, Top);
            return !(masked && marks);
        }
        double weights = 0;
        for (int j = 0; j < 4; ++j)
        {
            const int y = y0 + j;
            if (y < 0 || y >= height)
                continue;
            for (int i = 0; i < 4; ++i)
            {
                const int x = x0 + i;
                if (x < 0 || x >= width)
                    continue;
                const T* p = pixels + (static_cast<size_t>(y) * width + x) * S;
                const double w = wx[i] * wy[j];
                sum[0] += p[0] * w;
                sum[1] += p[1] * w;
                sum[2] += p[2] * w;
                weights += w;
                marks |= Mark(p);
            }
        }
        if (weights == 0)
        {
            out[0] = out[1] = out[2] = 0;
            return false;
        }
        for (int c = 0; c < 3; ++c)
            out[c] = std::clamp(static_cast<int>(std::nearbyint(sum[c] / weights)), 0, Top);
        return !(masked && marks);
    }
};

// The mesh searched row by row, top to bottom: the triangles in their ymin order in a circular list
// behind a head entry. A triangle that ends above the current row can hold no later point and
// leaves the list; a walk stops at the first triangle that starts below the point. A band of rows
// restarts the sweep at its first row, so that a band finds the same triangles on any thread.
class TriangleSweep
{
public:
    explicit TriangleSweep(const CVoronoi* mesh)
        : m_Mesh(mesh), m_Head(mesh->ntriangles), m_Next(m_Head + 1), m_Prev(m_Head + 1)
    {
        Restart();
    }

    void Restart()
    {
        for (int t = 0; t <= m_Head; ++t)
        {
            m_Next[t] = (t + 1) % (m_Head + 1);
            m_Prev[t] = (t + m_Head) % (m_Head + 1);
        }
        m_Last = -1;
    }

    // The displacement at a point of the reference: minus the triangle's interpolated vector,
    // (0, 0) outside the mesh.
    Vector2 At(double X, double Y)
    {
        if (m_Last >= 0 && Holds(m_Last, X, Y))
            return Displacement(m_Last, X, Y);
        m_Last = -1;
        for (int t = m_Next[m_Head]; t != m_Head;)
        {
            const Voronoi_Triangle& tr = m_Mesh->triangles[t];
            const int next = m_Next[t];
            if (tr.ymax < Y)
                Unlink(t);
            else if (tr.ymin > Y)
                break;
            else if (Holds(t, X, Y))
            {
                m_Last = t;
                return Displacement(t, X, Y);
            }
            t = next;
        }
        return Vector2();
    }

private:
    bool Holds(int t, double X, double Y) const
    {
        const Voronoi_Triangle& tr = m_Mesh->triangles[t];
        return Y >= tr.ymin && Y <= tr.ymax && X >= tr.xmin && X <= tr.xmax && tr.Contains(X, Y);
    }
    Vector2 Displacement(int t, double X, double Y) const
    {
        const Vector2 v = m_Mesh->triangles[t].ShiftAt(X, Y);
        // Nearly collinear corners leave no usable interpolation.
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return Vector2();
        return Vector2(-v.x, -v.y);
    }
    void Unlink(int t)
    {
        m_Next[m_Prev[t]] = m_Next[t];
        m_Prev[m_Next[t]] = m_Prev[t];
    }

    const CVoronoi* m_Mesh;
    int m_Head;
    std::vector<int> m_Next, m_Prev;
    int m_Last = -1;
};

// The rows of the fine-tuned transition.
template <bool Wide>
void PaintMorphedRows(ocAlignableFullFilterImage* image, ocImage* panorama, int x, int y, ocSeam* before,
                      ocSeam* left, ocSeam* right, ocPaintColumns columns, const PixelWriter<Wide>& w)
{
    typedef typename PixelWriter<Wide>::T T;
    const int S = PixelWriter<Wide>::Stride;
    ocAlignableImage* reference = image->m_Reference;
    const CubicSampler<Wide> ownSampler(image, image->m_Masked), refSampler(reference, image->m_Masked);
    std::vector<TriangleSweep> sweeps(static_cast<size_t>(ocWorkerPool::Threads()), TriangleSweep(image->mesh));
    const int dx = image->m_DeltaX, dy = image->m_DeltaY;
    const int FR = Fixed128(image->m_ReferenceExposure), FI = Fixed128(image->m_Exposure);
    const long long GR = FR * 128LL, GI = FI * 128LL;
    // Where column c of the span lies in the reference, in this image and in the panorama.
    const int refShift = dx >= 0 ? dx : 0, ownShift = dx >= 0 ? 0 : -dx, outShift = dx >= 0 ? x : x - dx;
    const int rows = panorama->m_Height;
    const int firstColumn = std::max(columns.first, 0) - outShift;
    const int endColumn = std::min(columns.end, panorama->m_Width) - outShift;
    PrepareEdges(image);
    PrepareEdges(reference);
    auto paintRow = [&](int r, TriangleSweep& sweep) {
        const ocAlignableFullFilterImage::BlendSpan s = image->Span(r, x, y, before, left, right);
        const int n = s.hi - s.lo;
        const double refY = r - y + dy + 0.5, ownY = r - y + 0.5;
        const int first = std::max(s.lo, firstColumn), end = std::min(s.hi, endColumn);
        T* out = first < end ? Row<Wide>(panorama, r) + static_cast<size_t>(outShift + first) * S : nullptr;
        for (int c = first; c < end; ++c, out += S)
        {
            const int i = c - s.lo;
            const double tR = i == 0 ? 0.0 : (i + 0.5) / n, tI = i == 0 ? 1.0 : (n - i - 0.5) / n;
            const double refX = c + refShift + 0.5, ownX = c + ownShift + 0.5;
            const Vector2 v = sweep.At(refX, refY);
            int sR[3], sI[3];
            const bool hasR = refSampler.At(refX + tR * v.x, refY + tR * v.y, sR);
            const bool hasI = ownSampler.At(ownX - tI * v.x, ownY - tI * v.y, sI);
            if (hasR && hasI)
                w.Blended(sR, FallingWeight(c, s.a, s.b, GR), sI, RisingWeight(c, s.a, s.b, GI), out);
            else if (hasR)
                w.Scaled(sR, FR, out);
            else if (hasI)
                w.Scaled(sI, FI, out);
            else
                w.Background(out);
        }
    };
    PaintBands(rows, image->m_Width, [&](int first, int end, int slot) {
        TriangleSweep& sweep = sweeps[slot];
        sweep.Restart();
        for (int r = first; r < end; ++r)
            paintRow(r, sweep);
    });
}
} // namespace

void ocAlignableFullFilterImage::RenderBlendIntoAt(ocImage* panorama, int x, int y, ocSeam* before, ocSeam* left,
                                                   ocSeam* right, ocPaintColumns columns)
{
    if (!m_Reference)
        return;
    if (Lazy())
        LoadRaw(QualityNormal);
    ComputeRaw(0, 0, m_Width, m_Height, 1, 1);
    m_Reference->LoadRaw(QualityNormal);
    m_Reference->ComputeRaw(0, 0, m_Width, m_Height, 1, 1);
    if (!mesh)
        FineTuneFromDecorations();
    if (!mesh || !left)
    {
        ocAlignableImage::RenderBlendIntoAt(panorama, x, y, before, left, right, columns);
        return;
    }
    const bool wide = m_Document ? m_Document->m_Use45BitPixels != 0 : m_Raw != nullptr;
    if (!wide)
    {
        m_Reference->ComputeRaster();
        ComputeRaster();
    }
    if (panorama->Lazy() && !panorama->m_FileName.empty())
        panorama->LoadRaw(QualityNormal);
    PassProgress progress(BlendTitle(this), StageBlend);

    if (!HasBuffer(this, wide) || !HasBuffer(m_Reference, wide) || !HasBuffer(panorama, wide))
        return;
    const unsigned short bg16 = BackgroundSample();
    const unsigned char bg8 = BackgroundByte();
    if (wide)
        PaintMorphedRows<true>(this, panorama, x, y, before, left, right, columns,
                               WriterFor<true>(m_BlackLevel, m_ExposureTable, bg16, bg8, m_Masked, 0));
    else
        PaintMorphedRows<false>(this, panorama, x, y, before, left, right, columns,
                                WriterFor<false>(m_BlackLevel, m_ExposureTable, bg16, bg8, m_Masked, 0));
}

// --- one point ---

namespace
{
template <typename T>
void MorphedPoint(ocAlignableFullFilterImage* image, double px, double py, T* out, int x, int y, ocSeam* before,
                  ocSeam* left, ocSeam* right, const PointWriter<T>& w)
{
    ocAlignableImage* reference = image->m_Reference;
    const double fR = image->m_ReferenceExposure, fI = image->m_Exposure;
    const int dx = image->m_DeltaX, dy = image->m_DeltaY;
    const int row = static_cast<int>(std::floor(py));
    const double u = px - x, v = py - y;
    const ocAlignableFullFilterImage::BlendSpan s = image->Span(row, x, y, before, left, right);
    T Q[4], O[4];
    if (u < s.lo || u > s.hi)
    {
        const bool fromReference = u < s.lo;
        if (fromReference)
            reference->GetHighQPixelAt(u + dx, v + dy, Q);
        else
            image->GetHighQPixelAt(u, v, O);
        const T* sample = fromReference ? Q : O;
        if (PointWriter<T>::NoPicture(sample))
            w.Nothing(out, false);
        else
            w.Scaled(sample, fromReference ? fR : fI, out);
        return;
    }
    // A band or a span of width 0 switches at its column: from there on this image shows alone
    // and undistorted, as the render paints it.
    const int W = s.b - s.a, n = s.hi - s.lo;
    const double omega = W == 0 ? (u >= s.a ? 1.0 : 0.0) : std::clamp((u - (s.a + s.b) / 2.0) / W + 0.5, 0.0, 1.0);
    const double t = n == 0 ? 1.0 : std::clamp((u - (s.lo + s.hi) / 2.0) / n + 0.5, 0.0, 1.0);
    const Vector2 d = image->MeshDisplacement(u + dx, v + dy);
    reference->GetHighQPixelAt(u + dx + t * d.x, v + dy + t * d.y, Q);
    image->GetHighQPixelAt(u - (1 - t) * d.x, v - (1 - t) * d.y, O);
    const bool qEmpty = PointWriter<T>::NoPicture(Q), oEmpty = PointWriter<T>::NoPicture(O);
    if (!qEmpty && !oEmpty)
        w.Mixed(Q, (1 - omega) * fR, O, omega * fI, out);
    else if (!oEmpty)
        w.Scaled(O, fI, out);
    else if (!qEmpty)
        w.Scaled(Q, fR, out);
    else
        w.BothEmpty(O, out);
}
} // namespace

namespace
{
// The point form of either depth: morphed when the pair has a mesh (made from the reference's
// fine-tune rectangles when it has none yet), else the plain point blend.
template <typename T>
void PointFor(ocAlignableFullFilterImage* image, double px, double py, T* out, int x, int y, ocSeam* before,
              ocSeam* left, ocSeam* right, unsigned short background16, unsigned char background8)
{
    ocAlignableImage* reference = image->m_Reference;
    if (!image->mesh && reference && !reference->m_Decorations.IsEmpty())
        image->FineTuneFromDecorations();
    if (!image->mesh || !reference || !left)
        image->ocAlignableImage::GetHighQPixelFor(px, py, out, x, y, before, left, right);
    else
        MorphedPoint(image, px, py, out, x, y, before, left, right,
                     PointWriterFor<T>(image->m_BlackLevel, image->m_ExposureTable, background16, background8));
}
} // namespace

void ocAlignableFullFilterImage::GetHighQPixelFor(double px, double py, unsigned char* out, int x, int y,
                                                  ocSeam* before, ocSeam* left, ocSeam* right)
{
    PointFor(this, px, py, out, x, y, before, left, right, BackgroundSample(), BackgroundByte());
}

void ocAlignableFullFilterImage::GetHighQPixelFor(double px, double py, unsigned short* out, int x, int y,
                                                  ocSeam* before, ocSeam* left, ocSeam* right)
{
    PointFor(this, px, py, out, x, y, before, left, right, BackgroundSample(), BackgroundByte());
}
