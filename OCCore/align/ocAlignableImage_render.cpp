// Painting a panorama from its alignable images: each image's own part of every row, and the
// transition from its reference to it, cross-faded across the band of the seam between them. Both
// scale every sample by an exposure factor in fixed point (1/128) and blend with weights in units
// of 1/16384, writing the panorama's 16-bit buffer or, in 8-bit documents, its display raster.
// The point form answers the same blend for one position of the panorama.
#include "align/ocAlignableImage.h"

#include "decorations/ocSeam.h"
#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
const int StageRender = 12;
const int StageBlend = 13;

// The tone table of an image whose panorama has not given it one: every level unchanged.
const unsigned char* IdentityTable()
{
    static unsigned char table[256];
    static bool made = false;
    if (!made)
    {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<unsigned char>(i);
        made = true;
    }
    return table;
}

// How one pass writes panorama pixels of one depth: three 16-bit samples a pixel with the
// no-picture mark in bit 0 of the first, or four raster bytes with the mark in bit 0 of the fourth.
template <bool Wide>
struct PixelWriter
{
    typedef typename std::conditional<Wide, unsigned short, unsigned char>::type T;
    static const int Stride = Wide ? 3 : 4;

    const int* black;
    const unsigned char* table;
    T background;
    // Whether the no-picture mark is honoured: the image's masked-pixel flag.
    bool masked;

    bool NoPicture(const T* p) const { return masked && (p[Wide ? 0 : 3] & 1); }

    static T Level(long long v)
    {
        return static_cast<T>(std::clamp<long long>(v, 0, Wide ? 65535 : 255));
    }
    // A 16-bit sample that holds picture: its no-picture bit clear.
    static T Picture(long long v) { return static_cast<T>(Level(v) & ~1); }
    T Tone(long long index) const { return table[std::clamp<long long>(index, 0, 255)]; }

    void Background(T* out) const
    {
        out[0] = out[1] = out[2] = background;
        if (!Wide)
            out[3] = 0;
    }
    void Copy(const T* s, T* out) const
    {
        out[0] = s[0];
        out[1] = s[1];
        out[2] = s[2];
        if (!Wide)
            out[3] = 0;
    }
    // A sample scaled by the factor f (1/128 units), about the black level in 16 bits.
    void Scaled(const T* s, int f, T* out) const
    {
        for (int c = 0; c < 3; ++c)
            out[c] = Wide ? Picture((((s[c] - black[c]) * f) >> 7) + black[c]) : Tone((s[c] * f) >> 7);
        if (!Wide)
            out[3] = 0;
    }
    // Two samples weighted in 1/16384 units, rounded.
    void Blended(const T* q, long long wq, const T* o, long long wo, T* out) const
    {
        for (int c = 0; c < 3; ++c)
            out[c] = Wide ? Picture((((q[c] - black[c]) * wq + (o[c] - black[c]) * wo + 8192) >> 14) + black[c])
                          : Tone((q[c] * wq + o[c] * wo + 8192) >> 14);
        if (!Wide)
            out[3] = 0;
    }
};

// The first sample of a row of an image's buffer of the depth.
template <bool Wide>
typename PixelWriter<Wide>::T* Row(ocImage* image, int row)
{
    if (Wide)
        return reinterpret_cast<typename PixelWriter<Wide>::T*>(image->m_Raw->m_Pixels +
                                                                 static_cast<size_t>(row) * image->m_Width * 3);
    return reinterpret_cast<typename PixelWriter<Wide>::T*>(image->m_Raster +
                                                             static_cast<size_t>(row) * image->m_Width * 4);
}

// Whether an image holds the buffer a pass of the depth reads or writes.
bool HasBuffer(ocImage* image, bool wide)
{
    return wide ? image->m_Raw && image->m_Raw->m_Pixels : image->m_Raster != nullptr;
}

// A neighbour whose per-row edges bound this image's own part, at its panorama position.
struct Neighbour
{
    ocAlignableImage* image = nullptr;
    int x = 0, y = 0;
};

// A pass's progress level and stage timer, closed when the pass ends.
class PassProgress
{
public:
    PassProgress(const wxString& text, int stage) : m_Stage(stage)
    {
        ocImageServices::ShowProgress(text);
        pTiming->Start(stage);
    }
    ~PassProgress()
    {
        ocImageServices::HideProgress();
        pTiming->Stop(m_Stage);
    }
    PassProgress(const PassProgress&) = delete;
    PassProgress& operator=(const PassProgress&) = delete;

    static void Row(int row, int rows) { ocImageServices::UpdateProgress(static_cast<double>(row + 1) / rows); }

private:
    int m_Stage;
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

template <bool Wide>
PixelWriter<Wide> Writer(ocAlignableImage* image, unsigned short background16, unsigned char background8)
{
    PixelWriter<Wide> w;
    w.black = image->m_BlackLevel;
    w.table = image->m_ExposureTable ? image->m_ExposureTable : IdentityTable();
    w.background = Wide ? background16 : background8;
    w.masked = image->m_Masked;
    return w;
}

// The rows of RenderIntoAt: the image's own part of every panorama row.
template <bool Wide>
void PaintOwnRows(ocAlignableImage* image, ocImage* panorama, int x, int y, const Neighbour& left,
                  ocSeam* leftSeam, const Neighbour& right, ocSeam* rightSeam, const PixelWriter<Wide>& w)
{
    typedef typename PixelWriter<Wide>::T T;
    const int S = PixelWriter<Wide>::Stride;
    const int f = static_cast<int>(std::nearbyint(128 * image->m_Exposure));
    const int width = image->m_Width, height = image->m_Height, middle = width / 2;
    const int firstColumn = -x, endColumn = panorama->m_Width - x;
    for (int p = 0; p < panorama->m_Height; ++p)
    {
        if (ocImageServices::Stopped())
            continue;
        const int r = p - y;
        int start = image->GetLeftX(r), end = image->GetRightX(r);
        if (left.image)
            start = std::max(start, std::min(left.image->GetRightX(p - left.y) + left.x - x, middle));
        if (leftSeam)
            start = std::max(start, leftSeam->GetRightX(p) - x);
        if (right.image)
            end = std::min(end, std::max(right.image->GetLeftX(p - right.y) + right.x - x, middle));
        if (rightSeam)
            end = std::min(end, rightSeam->GetLeftX(p) - x);
        start = std::max(start, firstColumn);
        end = std::min(end, endColumn);
        if (start < end)
        {
            T* out = Row<Wide>(panorama, p) + static_cast<size_t>(x + start) * S;
            if (r < 0 || r >= height)
                for (int k = start; k < end; ++k, out += S)
                    w.Background(out);
            else
            {
                const int first = std::max(start, 0), last = std::min(end, width);
                for (int k = start; k < first; ++k, out += S)
                    w.Background(out);
                const T* in = Row<Wide>(image, r) + static_cast<size_t>(first) * S;
                for (int k = first; k < last; ++k, in += S, out += S)
                {
                    if (w.NoPicture(in))
                        w.Copy(in, out);
                    else
                        w.Scaled(in, f, out);
                }
                for (int k = std::max(last, first); k < end; ++k, out += S)
                    w.Background(out);
            }
        }
        PassProgress::Row(p, panorama->m_Height);
    }
}

// The rows of RenderBlendIntoAt: the transition from the reference to the image.
template <bool Wide>
void PaintTransitionRows(ocAlignableImage* image, ocImage* panorama, int x, int y, ocSeam* before, ocSeam* seam,
                         ocSeam* after, const PixelWriter<Wide>& w)
{
    typedef typename PixelWriter<Wide>::T T;
    const int S = PixelWriter<Wide>::Stride;
    ocAlignableImage* reference = image->m_Reference;
    const int dx = image->m_DeltaX, dy = image->m_DeltaY;
    const int f = static_cast<int>(std::nearbyint(128 * image->m_Exposure));
    const int fr = static_cast<int>(std::nearbyint(128 * image->m_ReferenceExposure));
    const long long Wo = f * 128LL, Wr = fr * 128LL;
    const int width = image->m_Width, height = image->m_Height;
    const int refWidth = reference->m_Width, refHeight = reference->m_Height;
    for (int p = 0; p < panorama->m_Height; ++p)
    {
        if (ocImageServices::Stopped())
            continue;
        const int L = seam->GetLeftX(p) - x, R = seam->GetRightX(p) - x, Z = R - L;
        const int r = p - y, q = p - (y - dy);
        int start = std::max(image->GetLeftX(r), refWidth / 2 - dx);
        int end = std::min(reference->GetRightX(q) - dx, width / 2);
        if (before)
            start = std::max(start, before->GetRightX(p) - x);
        if (after)
            end = std::min(end, after->GetLeftX(p) - x);
        start = std::max(std::min(start, L), -x);
        end = std::min(std::max(end, R), panorama->m_Width - x);

        // The band can reach beyond either image: columns outside an image hold none of its pixels.
        const bool ownRow = r >= 0 && r < height, refRow = q >= 0 && q < refHeight;
        const T* own = ownRow ? Row<Wide>(image, r) : nullptr;
        const T* ref = refRow ? Row<Wide>(reference, q) : nullptr;
        T* out = start < end ? Row<Wide>(panorama, p) + static_cast<size_t>(x + start) * S : nullptr;
        for (int k = start; k < end; ++k, out += S)
        {
            const T* O = own && k >= 0 && k < width ? own + static_cast<size_t>(k) * S : nullptr;
            const T* Q = ref && k + dx >= 0 && k + dx < refWidth ? ref + static_cast<size_t>(k + dx) * S : nullptr;
            const bool oEmpty = !O || w.NoPicture(O), qEmpty = !Q || w.NoPicture(Q);
            if (oEmpty && qEmpty)
                w.Background(out);
            else if (qEmpty)
                w.Scaled(O, f, out);
            else if (oEmpty)
                w.Scaled(Q, fr, out);
            else
            {
                const long long wr = R - k <= 0 ? 0 : R - k > Z ? Wr : std::llrint(Wr * ((R - k) - 0.5) / Z);
                const long long wo = k - L < 0 ? 0 : k - L >= Z ? Wo : std::llrint(Wo * ((k - L) + 0.5) / Z);
                w.Blended(Q, wr, O, wo, out);
            }
        }
        PassProgress::Row(p, panorama->m_Height);
    }
}

Neighbour NeighbourOf(ocImage* image, int x, int y)
{
    Neighbour n;
    n.image = dynamic_cast<ocAlignableImage*>(image);
    n.x = x;
    n.y = y;
    return n;
}
} // namespace

void ocAlignableImage::RenderIntoAt(ocImage* panorama, int x, int y, ocSeam* left, ocSeam* right)
{
    const bool wide = m_Document ? m_Document->m_Use45BitPixels != 0 : m_Raw != nullptr;
    PrepareToPaint(this, m_Width, m_Height, wide);
    const wxString title = m_ImageCount > 0 && m_ImageCount >= m_ImageNumber
                               ? Cor_String(_("Drawing image %1!d! of %2!d!"), m_ImageNumber, m_ImageCount)
                               : wxString(_("Drawing"));
    PassProgress progress(title, StageRender);

    // Only the neighbours' per-row edges are read, made at this image's size.
    Neighbour leftNeighbour, rightNeighbour;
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
    if (wide)
        PaintOwnRows<true>(this, panorama, x, y, leftNeighbour, left, rightNeighbour, right,
                           Writer<true>(this, BackgroundSample(), BackgroundByte()));
    else
        PaintOwnRows<false>(this, panorama, x, y, leftNeighbour, left, rightNeighbour, right,
                            Writer<false>(this, BackgroundSample(), BackgroundByte()));
}

void ocAlignableImage::RenderBlendIntoAt(ocImage* panorama, int x, int y, ocSeam* before, ocSeam* left,
                                         ocSeam* right)
{
    if (!m_Reference)
        return;
    const bool wide = m_Document ? m_Document->m_Use45BitPixels != 0 : m_Raw != nullptr;
    PrepareToPaint(this, m_Width, m_Height, wide);
    PrepareToPaint(m_Reference, m_Width, m_Height, wide);
    const wxString title = m_ImageCount > 0 && m_ImageCount >= m_ImageNumber
                               ? Cor_String(_("Blending images %1!d! and %2!d! of %3!d!"), m_ImageNumber - 1,
                                            m_ImageNumber, m_ImageCount)
                               : wxString(_("Blending"));
    if (panorama->Lazy() && !panorama->m_FileName.empty())
        panorama->LoadRaw(QualityNormal);
    PassProgress progress(title, StageBlend);

    // Without the seam between the pair there is no band to cross-fade across.
    if (!left || !HasBuffer(this, wide) || !HasBuffer(m_Reference, wide) || !HasBuffer(panorama, wide))
        return;
    if (wide)
        PaintTransitionRows<true>(this, panorama, x, y, before, left, right,
                                  Writer<true>(this, BackgroundSample(), BackgroundByte()));
    else
        PaintTransitionRows<false>(this, panorama, x, y, before, left, right,
                                   Writer<false>(this, BackgroundSample(), BackgroundByte()));
}

// --- one point ---

namespace
{
// The point blend of one depth: samples from the images' own point samplers, scaled in floating
// point and truncated.
template <typename T>
struct PointWriter
{
    static const bool Wide = std::is_same<T, unsigned short>::value;

    const int* black;
    const unsigned char* table;
    unsigned short background16;
    unsigned char background8;

    static bool NoPicture(const T* s) { return s[Wide ? 0 : 3] & 1; }

    T Value(double v, int c) const
    {
        if (Wide)
            return static_cast<T>(std::clamp<long long>(static_cast<long long>(v) + black[c], 0, 65535) & ~1LL);
        return table[std::clamp<long long>(static_cast<long long>(v), 0, 255)];
    }
    void Scaled(const T* s, double f, T* out) const
    {
        for (int c = 0; c < 3; ++c)
            out[c] = Value((s[c] - (Wide ? black[c] : 0)) * f, c);
        if (!Wide)
            out[3] = 0;
    }
    void Mixed(const T* q, double aq, const T* o, double ao, T* out) const
    {
        const int* b = black;
        for (int c = 0; c < 3; ++c)
            out[c] = Value((q[c] - (Wide ? b[c] : 0)) * aq + (o[c] - (Wide ? b[c] : 0)) * ao, c);
        if (!Wide)
            out[3] = 0;
    }
    void Nothing(T* out) const
    {
        if (Wide)
            out[0] = out[1] = out[2] = static_cast<T>(background16 | 1);
        else
        {
            out[0] = out[1] = out[2] = static_cast<T>(background8);
            out[3] = 1;
        }
    }
    // Neither image holds picture: this image's sample, marked.
    void BothEmpty(const T* o, T* out) const
    {
        for (int c = 0; c < 3; ++c)
            out[c] = Wide ? static_cast<T>(o[c] | 1) : o[c];
        if (!Wide)
            out[3] = 1;
    }
};

template <typename T>
void PointBlend(ocAlignableImage* image, double px, double py, T* out, int x, int y, ocSeam* seam,
                const PointWriter<T>& w)
{
    ocAlignableImage* reference = image->m_Reference;
    const double fr = image->m_ReferenceExposure, f = image->m_Exposure;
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
            w.Nothing(out);
        else
            w.Scaled(s, fromReference ? fr : f, out);
        return;
    }
    sampleReference();
    sampleOwn();
    const bool qEmpty = PointWriter<T>::NoPicture(Q), oEmpty = PointWriter<T>::NoPicture(O);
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

template <typename T>
PointWriter<T> PointWriterOf(ocAlignableImage* image, unsigned short background16, unsigned char background8)
{
    return PointWriter<T>{image->m_BlackLevel, image->m_ExposureTable ? image->m_ExposureTable : IdentityTable(),
                          background16, background8};
}
} // namespace

void ocAlignableImage::GetHighQPixelFor(double px, double py, unsigned char* out, int x, int y, ocSeam*, ocSeam* left,
                                        ocSeam*)
{
    PointBlend(this, px, py, out, x, y, left,
               PointWriterOf<unsigned char>(this, BackgroundSample(), BackgroundByte()));
}

void ocAlignableImage::GetHighQPixelFor(double px, double py, unsigned short* out, int x, int y, ocSeam*,
                                        ocSeam* left, ocSeam*)
{
    PointBlend(this, px, py, out, x, y, left,
               PointWriterOf<unsigned short>(this, BackgroundSample(), BackgroundByte()));
}
