// What the passes that paint a panorama from its alignable images share: how a panorama pixel of
// either depth is written (exposure in units of 1/128, blend weights in units of 1/16384), the
// weights of the two images across a seam's band, where the rows of a buffer start, and the
// progress level and stage timer that bracket a pass. Internal to the alignment engine.
#pragma once

#include "dialogs/ocTiming.h"
#include "image/ocImage.h"
#include "align/ocAlignableImage.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "services/ocWorkerPool.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace blendpixels
{
// The tone table of an image whose panorama has not given it one: every level unchanged.
inline const unsigned char* IdentityTable()
{
    static const struct Table
    {
        unsigned char level[256];
        Table()
        {
            for (int i = 0; i < 256; ++i)
                level[i] = static_cast<unsigned char>(i);
        }
    } table;
    return table.level;
}

// How one pass writes panorama pixels of one depth: three 16-bit samples a pixel with the
// no-picture mark in bit 0 of the first, or four raster bytes with the mark in bit 0 of the fourth
// (always written 0). Samples come from a buffer of the depth or from a sampler's int channels.
template <bool Wide>
struct PixelWriter
{
    typedef typename std::conditional<Wide, unsigned short, unsigned char>::type T;
    static constexpr int Stride = Wide ? 3 : 4;

    const int* black;
    const unsigned char* table;
    T background;
    // Whether the no-picture mark is honoured: the painted image's masked-pixel flag.
    bool masked;
    // The rounding term of a 16-bit blend (the 8-bit one always rounds).
    long long round16;

    bool NoPicture(const T* p) const { return masked && (p[Wide ? 0 : 3] & 1); }

    static T Level(long long v) { return static_cast<T>(std::clamp<long long>(v, 0, Wide ? 65535 : 255)); }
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
    template <typename S>
    void Scaled(const S* s, int f, T* out) const
    {
        for (int c = 0; c < 3; ++c)
            out[c] = Wide ? Picture((((s[c] - black[c]) * f) >> 7) + black[c]) : Tone((s[c] * f) >> 7);
        if (!Wide)
            out[3] = 0;
    }
    // Two samples weighted in 1/16384 units.
    template <typename S>
    void Blended(const S* q, long long wq, const S* o, long long wo, T* out) const
    {
        for (int c = 0; c < 3; ++c)
            out[c] = Wide ? Picture((((q[c] - black[c]) * wq + (o[c] - black[c]) * wo + round16) >> 14) + black[c])
                          : Tone((q[c] * wq + o[c] * wo + 8192) >> 14);
        if (!Wide)
            out[3] = 0;
    }
};

template <bool Wide>
PixelWriter<Wide> WriterFor(const int* black, const unsigned char* table, unsigned short background16,
                            unsigned char background8, bool masked, long long round16)
{
    PixelWriter<Wide> w;
    w.black = black;
    w.table = table ? table : IdentityTable();
    w.background = Wide ? background16 : background8;
    w.masked = masked;
    w.round16 = round16;
    return w;
}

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
    // The background, with or without the no-picture mark.
    void Nothing(T* out, bool mark) const
    {
        if (Wide)
            out[0] = out[1] = out[2] = static_cast<T>(mark ? background16 | 1 : background16);
        else
        {
            out[0] = out[1] = out[2] = static_cast<T>(background8);
            out[3] = mark ? 1 : 0;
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
PointWriter<T> PointWriterFor(const int* black, const unsigned char* table, unsigned short background16,
                              unsigned char background8)
{
    return PointWriter<T>{black, table ? table : IdentityTable(), background16, background8};
}

// An exposure factor in units of 1/128.
inline int Fixed128(double factor)
{
    return static_cast<int>(std::nearbyint(128 * factor));
}

// The weights at column c of the two images across a band [a, b) of width W = b - a, from the full
// weights of the left image (falling) and of the right image (rising), sampled at pixel centres:
// left of the band only the left image counts, from its end only the right one.
inline long long FallingWeight(int c, int a, int b, long long full)
{
    const int d = b - c, W = b - a;
    return d < 1 ? 0 : d > W ? full : std::llrint(full * (d - 0.5) / W);
}

inline long long RisingWeight(int c, int a, int b, long long full)
{
    const int d = c - a, W = b - a;
    return d < 0 ? 0 : d >= W ? full : std::llrint(full * (d + 0.5) / W);
}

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
inline bool HasBuffer(ocImage* image, bool wide)
{
    return wide ? image->m_Raw && image->m_Raw->m_Pixels : image->m_Raster != nullptr;
}

// The progress text of a pair's transition: the images' numbers in the panorama when known.
inline wxString BlendTitle(const ocImage* image)
{
    if (image->m_ImageCount > 0 && image->m_ImageCount >= image->m_ImageNumber)
        return Cor_String(_("Blending images %1!d! and %2!d! of %3!d!"), image->m_ImageNumber - 1,
                          image->m_ImageNumber, image->m_ImageCount);
    return _("Blending");
}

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

// Runs paint(first, end, slot) over bands of a pass's rows [0, rows) on the workers, moving the
// pass's progress between bands; once the user stops the operation no further band starts. The
// per-row edges the bands read must have been made before (see PrepareEdges).
template <typename Paint>
void PaintBands(int rows, int width, const Paint& paint)
{
    ocWorkerPool::ForBands(0, rows, ocWorkerPool::BandRows(width), paint, [rows](long long done) {
        PassProgress::Row(static_cast<int>(done) - 1, rows);
        return !ocImageServices::Stopped();
    });
}

// Makes an image's per-row picture edges, which an image computes on first use, before bands
// read them at the same time.
inline void PrepareEdges(ocAlignableImage* image)
{
    if (image)
        image->GetLeftX(0);
}
} // namespace blendpixels
