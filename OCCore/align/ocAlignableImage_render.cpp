// Painting a panorama from its alignable images: each image's own part of every row, and the
// transition from its reference to it, cross-faded across the band of the seam between them. Both
// scale every sample by an exposure factor in fixed point (1/128) and blend with weights in units
// of 1/16384, writing the panorama's 16-bit buffer or, in 8-bit documents, its display raster.
// The point form answers the same blend for one position of the panorama.
#include "align/ocAlignableImage.h"

#include "align/BlendPixels.h"
#include "decorations/ocSeam.h"
#include "document/ocPanoramaDoc.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

using namespace blendpixels;

namespace
{
const int StageRender = 12;
const int StageBlend = 13;

// A neighbour whose per-row edges bound this image's own part, at its panorama position.
struct Neighbour
{
    // Null when that side has no seam or the seam's image is not an alignable one; the side is
    // then bounded by this image's own edges alone, and by the seam if there is one.
    ocAlignableImage* image = nullptr;
    int x = 0, y = 0;
};
} // namespace

// --- the passes ---

namespace
{
// Loads an image's pixels and computes the buffers a pass reads, at the size of the image being
// painted: the images of one panorama share one size.
void PrepareToPaint(ocAlignableImage* image, int width, int height, bool wide)
{
    if (image->Lazy())
        image->LoadRaw(QualityNormal);
    image->ComputeRaw(0, 0, width, height, 1, 1);
    if (!wide)
        image->ComputeRaster();
}

// The rows of RenderIntoAt: the image's own part of every panorama row.
template <bool Wide>
void PaintOwnRows(ocAlignableImage* image, ocImage* panorama, int x, int y, const Neighbour& left,
                  ocSeam* leftSeam, const Neighbour& right, ocSeam* rightSeam, ocPaintColumns columns,
                  const PixelWriter<Wide>& w)
{
    typedef typename PixelWriter<Wide>::T T;
    const int S = PixelWriter<Wide>::Stride;
    const int f = Fixed128(image->m_Exposure);
    const int width = image->m_Width, height = image->m_Height, middle = width / 2;
    // From here on columns count from the image's left edge, so the panorama's limits lose x: with
    // x = 300, panorama column 0 becomes -300. Ranges are half-open.
    const int firstColumn = std::max(columns.first, 0) - x;
    const int endColumn = std::min(columns.end, panorama->m_Width) - x;
    for (ocAlignableImage* edges : {image, left.image, right.image})
        PrepareEdges(edges);
    // Paints panorama row p, which is row r of the image. The range starts as the image's own
    // edges and only shrinks: by neighbours, by seams, then by the columns asked for. No other row
    // is written, so rows do not depend on each other.
    auto paintRow = [&](int p) {
        const int r = p - y;
        int start = image->GetLeftX(r), end = image->GetRightX(r);
        // The part begins where the left neighbour's picture ends, but not right of the middle.
        // With width 1000, x = 700 and the neighbour at 100, its right edge 1050 gives 450, while
        // 1300 would give 700 and is held at 500. PaintTransitionRows uses the same bound for its
        // end when that neighbour is the reference, so the two passes must change together.
        if (left.image)
            start = std::max(start, std::min(left.image->GetRightX(p - left.y) + left.x - x, middle));
        // The whole band of the seam belongs to the transition, so the part starts after it even
        // when the band reaches past the middle.
        if (leftSeam)
            start = std::max(start, leftSeam->GetRightX(p) - x);
        if (right.image)
            end = std::min(end, std::max(right.image->GetLeftX(p - right.y) + right.x - x, middle));
        if (rightSeam)
            end = std::min(end, rightSeam->GetLeftX(p) - x);
        start = std::max(start, firstColumn);
        end = std::min(end, endColumn);
        if (start >= end)
            return;
        T* out = Row<Wide>(panorama, p) + static_cast<size_t>(x + start) * S;
        if (r < 0 || r >= height)
        {
            for (int k = start; k < end; ++k, out += S)
                w.Background(out);
            return;
        }
        const int first = std::max(start, 0), last = std::min(end, width);
        for (int k = start; k < first; ++k, out += S)
            w.Background(out);
        const T* in = Row<Wide>(image, r) + static_cast<size_t>(first) * S;
        for (int k = first; k < last; ++k, in += S, out += S)
        {
            // A sample without picture goes through Copy, so the exposure factor is not applied to
            // it.
            if (w.NoPicture(in))
                w.Copy(in, out);
            else
                w.Scaled(in, f, out);
        }
        // The larger value covers a range that starts past the image: start 1010 with width 1000
        // makes first 1010 and last 1000, and the fill must begin at 1010, where out stands.
        for (int k = std::max(last, first); k < end; ++k, out += S)
            w.Background(out);
    };
    PaintBands(panorama->m_Height, width, [&](int first, int end, int) {
        for (int p = first; p < end; ++p)
            paintRow(p);
    });
}

// The rows of RenderBlendIntoAt: the transition from the reference to the image.
template <bool Wide>
void PaintTransitionRows(ocAlignableImage* image, ocImage* panorama, int x, int y, ocSeam* before, ocSeam* seam,
                         ocSeam* after, ocPaintColumns columns, const PixelWriter<Wide>& w)
{
    typedef typename PixelWriter<Wide>::T T;
    const int S = PixelWriter<Wide>::Stride;
    ocAlignableImage* reference = image->m_Reference;
    const int dx = image->m_DeltaX, dy = image->m_DeltaY;
    const int f = Fixed128(image->m_Exposure), fr = Fixed128(image->m_ReferenceExposure);
    // The peak weights already hold the exposure, so blending scales and mixes in one step: a
    // factor of 1.0 is 128 and gives 16384, one of 1.5 is 192 and gives 24576.
    const long long Wo = f * 128LL, Wr = fr * 128LL;
    const int width = image->m_Width, height = image->m_Height;
    const int refWidth = reference->m_Width, refHeight = reference->m_Height;
    PrepareEdges(image);
    PrepareEdges(reference);
    auto paintRow = [&](int p) {
        const int L = seam->GetLeftX(p) - x, R = seam->GetRightX(p) - x;
        // The reference lies at (x - dx, y - dy), so column k here is its column k + dx. With y =
        // 20, dy = 5 and p = 30, r is 10 and q is 15.
        const int r = p - y, q = p - (y - dy);
        // Before the band is considered, the transition runs from the image's left edge or the
        // reference's middle, whichever is further right, to the reference's right edge or the
        // image's middle, whichever is further left.
        int start = std::max(image->GetLeftX(r), refWidth / 2 - dx);
        int end = std::min(reference->GetRightX(q) - dx, width / 2);
        if (before)
            start = std::max(start, before->GetRightX(p) - x);
        if (after)
            end = std::min(end, after->GetLeftX(p) - x);
        // Widening to the band comes after the cuts by the neighbouring seams, so they cannot
        // shorten L to R; only the requested columns and the panorama's width still can. A start
        // of 40 with L = 30 becomes 30.
        start = std::max(std::min(start, L), std::max(columns.first, 0) - x);
        end = std::min(std::max(end, R), std::min(columns.end, panorama->m_Width) - x);

        // The band can reach beyond either image: columns outside an image hold none of its pixels.
        const bool ownRow = r >= 0 && r < height, refRow = q >= 0 && q < refHeight;
        const T* own = ownRow ? Row<Wide>(image, r) : nullptr;
        const T* ref = refRow ? Row<Wide>(reference, q) : nullptr;
        // An empty range may lie outside the row, so no pointer is formed for it; the loop then
        // does not run.
        T* out = start < end ? Row<Wide>(panorama, p) + static_cast<size_t>(x + start) * S : nullptr;
        for (int k = start; k < end; ++k, out += S)
        {
            const T* O = own && k >= 0 && k < width ? own + static_cast<size_t>(k) * S : nullptr;
            const T* Q = ref && k + dx >= 0 && k + dx < refWidth ? ref + static_cast<size_t>(k + dx) * S : nullptr;
            // A column outside an image counts the same as a sample without picture. Where just
            // one image has picture, it is painted at its full exposure instead of fading towards
            // nothing.
            const bool oEmpty = !O || w.NoPicture(O), qEmpty = !Q || w.NoPicture(Q);
            if (oEmpty && qEmpty)
                w.Background(out);
            else if (qEmpty)
                w.Scaled(O, f, out);
            else if (oEmpty)
                w.Scaled(Q, fr, out);
            else
            {
                w.Blended(Q, FallingWeight(k, L, R, Wr), O, RisingWeight(k, L, R, Wo), out);
            }
        }
    };
    PaintBands(panorama->m_Height, width, [&](int first, int end, int) {
        for (int p = first; p < end; ++p)
            paintRow(p);
    });
}

// The cast gives null for a null image or one of another class, which the painting takes as no
// neighbour on that side.
Neighbour NeighbourOf(ocImage* image, int x, int y)
{
    Neighbour n;
    n.image = dynamic_cast<ocAlignableImage*>(image);
    n.x = x;
    n.y = y;
    return n;
}
} // namespace

// Prepares this image's pixels, places the neighbours by the deltas, and paints the columns that
// the seams and the neighbours' edges leave to it. The transition columns are left to
// RenderBlendIntoAt.
void ocAlignableImage::RenderIntoAt(ocImage* panorama, int x, int y, ocSeam* left, ocSeam* right,
                                    ocPaintColumns columns)
{
    // Read before the image is loaded: without a document, whether the raw buffer exists at this
    // moment decides the depth.
    const bool wide = m_Document ? m_Document->m_Use45BitPixels != 0 : m_Raw != nullptr;
    PrepareToPaint(this, m_Width, m_Height, wide);
    const wxString title = m_ImageCount > 0 && m_ImageCount >= m_ImageNumber
                               ? Cor_String(_("Drawing image %1!d! of %2!d!"), m_ImageNumber, m_ImageCount)
                               : wxString(_("Drawing"));
    PassProgress progress(title, StageRender);

    // Only the neighbours' per-row edges are read, made at this image's size.
    Neighbour leftNeighbour, rightNeighbour;
    // A delta is an image's offset from its reference, so the left neighbour is placed with this
    // image's delta and the right one with its own. At x = 700 with delta 600 the left one lies at
    // 100; a right delta of 550 puts that one at 1250.
    if (left)
        leftNeighbour = NeighbourOf(left->GetLeftImage(), x - m_DeltaX, y - m_DeltaY);
    if (right)
    {
        rightNeighbour = NeighbourOf(right->GetRightImage(), x, y);
        if (rightNeighbour.image)
        {
            rightNeighbour.x += rightNeighbour.image->m_DeltaX;
            rightNeighbour.y += rightNeighbour.image->m_DeltaY;
        }
    }
    for (ocAlignableImage* n : {leftNeighbour.image, rightNeighbour.image})
        if (n)
            n->ComputeRaw(0, 0, m_Width, m_Height, 1, 1);

    if (!HasBuffer(this, wide) || !HasBuffer(panorama, wide))
        return;
    const unsigned short bg16 = BackgroundSample();
    const unsigned char bg8 = BackgroundByte();
    if (wide)
        PaintOwnRows<true>(this, panorama, x, y, leftNeighbour, left, rightNeighbour, right, columns,
                           WriterFor<true>(m_BlackLevel, m_ExposureTable, bg16, bg8, m_Masked, 8192));
    else
        PaintOwnRows<false>(this, panorama, x, y, leftNeighbour, left, rightNeighbour, right, columns,
                            WriterFor<false>(m_BlackLevel, m_ExposureTable, bg16, bg8, m_Masked, 8192));
}

void ocAlignableImage::RenderBlendIntoAt(ocImage* panorama, int x, int y, ocSeam* before, ocSeam* left,
                                         ocSeam* right, ocPaintColumns columns)
{
    if (!m_Reference)
        return;
    const bool wide = m_Document ? m_Document->m_Use45BitPixels != 0 : m_Raw != nullptr;
    PrepareToPaint(this, m_Width, m_Height, wide);
    PrepareToPaint(m_Reference, m_Width, m_Height, wide);
    const wxString title = BlendTitle(this);
    // This pass writes only the transition's columns, so a lazy panorama that has a file is read
    // first for the rest of its picture.
    if (panorama->Lazy() && !panorama->m_FileName.empty())
        panorama->LoadRaw(QualityNormal);
    PassProgress progress(title, StageBlend);

    // Without the seam between the pair there is no band to cross-fade across.
    if (!left || !HasBuffer(this, wide) || !HasBuffer(m_Reference, wide) || !HasBuffer(panorama, wide))
        return;
    const unsigned short bg16 = BackgroundSample();
    const unsigned char bg8 = BackgroundByte();
    if (wide)
        PaintTransitionRows<true>(this, panorama, x, y, before, left, right, columns,
                                  WriterFor<true>(m_BlackLevel, m_ExposureTable, bg16, bg8, m_Masked, 8192));
    else
        PaintTransitionRows<false>(this, panorama, x, y, before, left, right, columns,
                                   WriterFor<false>(m_BlackLevel, m_ExposureTable, bg16, bg8, m_Masked, 8192));
}

// --- one point ---

namespace
{
// Answers the blend at (px, py) in panorama coordinates with floating-point weights: left of the
// band only the reference is sampled, right of it only the image, within it both.
template <typename T>
void PointBlend(ocAlignableImage* image, double px, double py, T* out, int x, int y, ocSeam* seam,
                const PointWriter<T>& w)
{
    ocAlignableImage* reference = image->m_Reference;
    const double fr = image->m_ReferenceExposure, f = image->m_Exposure;
    // Without a seam or a reference, a position right of -10000 counts as past the band, so the
    // image alone answers and the reference, which may be null, is not touched.
    double L = -10000, R = -10000;
    if (seam && reference)
    {
        const int row = static_cast<int>(std::floor(py));
        L = seam->GetLeftX(row);
        R = seam->GetRightX(row);
    }
    T Q[4], O[4];
    auto sampleReference = [&] {
        reference->GetHighQPixelAt(px - (x - image->m_DeltaX), py - (y - image->m_DeltaY), Q);
    };
    auto sampleOwn = [&] { image->GetHighQPixelAt(px - x, py - y, O); };
    if (L > px || px > R)
    {
        const bool fromReference = L > px;
        fromReference ? sampleReference() : sampleOwn();
        const T* s = fromReference ? Q : O;
        if (PointWriter<T>::NoPicture(s))
            w.Nothing(out, true);
        else
            w.Scaled(s, fromReference ? fr : f, out);
        return;
    }
    sampleReference();
    sampleOwn();
    const bool qEmpty = PointWriter<T>::NoPicture(Q), oEmpty = PointWriter<T>::NoPicture(O);
    // The image's share, 0 at L and 1 at R: with L = 100, R = 140 and px = 110 it is 0.25, leaving
    // 0.75 to the reference. A band of no width would divide by zero, so there the image takes the
    // whole share.
    const double t = R == L ? 1.0 : (px - (L + R) / 2) / (R - L) + 0.5;
    if (!qEmpty && !oEmpty)
        w.Mixed(Q, (1 - t) * fr, O, t * f, out);
    else if (!oEmpty)
        w.Scaled(O, f, out);
    else if (!qEmpty)
        w.Scaled(Q, fr, out);
    else
        w.BothEmpty(O, out);
}
} // namespace

// Only the seam between the reference and this image counts here; the unnamed seams do not cut the
// transition as they do in RenderBlendIntoAt.
void ocAlignableImage::GetHighQPixelFor(double px, double py, unsigned char* out, int x, int y, ocSeam*, ocSeam* left,
                                        ocSeam*)
{
    PointBlend(this, px, py, out, x, y, left,
               PointWriterFor<unsigned char>(m_BlackLevel, m_ExposureTable, BackgroundSample(), BackgroundByte()));
}

void ocAlignableImage::GetHighQPixelFor(double px, double py, unsigned short* out, int x, int y, ocSeam*,
                                        ocSeam* left, ocSeam*)
{
    PointBlend(this, px, py, out, x, y, left,
               PointWriterFor<unsigned short>(m_BlackLevel, m_ExposureTable, BackgroundSample(), BackgroundByte()));
}
