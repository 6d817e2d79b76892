// The two pixel caches of an image (16-bit working buffer, 8-bit display raster), their valid
// rectangles on a sampling grid, band computation, colour conversion and the row accessors.
#include "image/ocImage.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImageFiles.h"
#include "image/ocImageServices.h"
#include "services/ocWorkerPool.h"
#include "stages/ocColorCorrection.h"

#include <wx/intl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Every use of a picture refused for memory, from any thread: what was computed from it meanwhile
// holds the background where its pixels belong.
std::atomic<unsigned long> gMemoryRefusals{0};

// Picture buffers run to hundreds of megabytes that are written once from end to end: on huge
// pages the kernel takes one fault per 2 MB instead of one per 4 KB page, and those faults
// otherwise take a large share of loading a photo. Only whole pages inside the block are
// advised; the advice is a hint, and a kernel that refuses it changes nothing.
void AdviseHugePages(void* block, size_t bytes)
{
    // Below 4 MB nothing is advised: a block of at least twice 2 MB contains one whole aligned
    // huge page wherever it starts, while a smaller one may contain none.
    const size_t hugePage = size_t(2) << 20;
    if (bytes < 2 * hugePage)
        return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // madvise requires a page-aligned start, which an allocator's block need not have, so the
    // start is rounded up and the end down. With 4 KB pages a block at 0x1010 is advised from
    // 0x2000.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) / page * page;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// First grid value at or after v, and last at or before v, for step s and phase p (divisions
// truncate toward zero, as the grid rules are written).
int Up(long long v, int s, int p)
{
    // For step 4 and phase 1 the grid is 1, 5, 9, 13: Up(10, 4, 1) computes (3 + 10 - 1) / 4 = 3
    // and returns 3 * 4 + 1 = 13.
    return static_cast<int>(((s - 1 + v - p) / s) * s + p);
}

int Down(long long v, int s, int p)
{
    // Down(10, 4, 1) computes 9 / 4 = 2 and returns 9. A v less than one step below the phase
    // yields the phase itself, because the negative quotient truncates to 0: Down(2, 4, 3) is 3.
    return static_cast<int>(((v - p) / s) * s + p);
}

// A request on the grid [x, X1) x [y, Y1) with steps (sx, sy) and phases (px, py).
struct GridRequest
{
    // X1 and Y1 are exclusive ends on the same grid as the start, so they can lie past the image
    // edge: width 10, step 4 and start 1 give X1 = 13. Code that walks the pixels must clamp them
    // to the image.
    int x, X1, y, Y1, sx, sy, px, py;
};

// Clips the request to the image without shifting its grid, so that the columns and rows kept are
// ones the caller asked for.
GridRequest Normalise(int x, int y, int w, int h, int sx, int sy, int width, int height)
{
    GridRequest q;
    q.sx = std::max(sx, 1);
    q.sy = std::max(sy, 1);
    // Summed in 64 bits, since x + w may exceed an int before it is clipped to the width.
    long long xe = static_cast<long long>(x) + w;
    long long ye = static_cast<long long>(y) + h;
    long long lx = x, ly = y;
    // A negative start moves by whole steps to the first grid value not below zero: -5 with step 4
    // adds ((4 + 5 - 1) / 4) * 4 = 8 and becomes 3.
    if (lx < 0)
        lx += ((q.sx - lx - 1) / q.sx) * q.sx;
    if (ly < 0)
        ly += ((q.sy - ly - 1) / q.sy) * q.sy;
    xe = std::min<long long>(xe, width);
    ye = std::min<long long>(ye, height);
    q.x = static_cast<int>(lx);
    q.y = static_cast<int>(ly);
    // The phase is taken after the start was made non-negative, because % of a negative number
    // would give a negative phase.
    q.px = q.x % q.sx;
    q.py = q.y % q.sy;
    q.X1 = Up(xe, q.sx, q.px);
    q.Y1 = Up(ye, q.sy, q.py);
    return q;
}

// Empties the rectangle when its data lies on a grid the request cannot reuse.
void DropIfIncompatible(ValidRect& r, const GridRequest& q)
{
    // Held data can be reused when the request's step is a multiple of the held one and the held
    // start has the request's phase. Data of step 2 from column 0 serves step 4 at phase 0; at
    // phase 2 it is dropped, since 0 % 4 is not 2. The held steps are divisors here and must not
    // be zero.
    if (q.sx % r.stepX != 0 || q.px != r.x0 % q.sx || q.sy % r.stepY != 0 || q.py != r.y0 % q.sy)
        r.Empty();
}

bool Covers(const ValidRect& r, const GridRequest& q)
{
    // The held end is rounded up to the request's step, because an end at the image edge need not
    // be on the coarser grid: held columns up to 10 satisfy a step-4 request whose X1 is 12.
    return q.x >= r.x0 && q.X1 <= ((q.sx - 1 + static_cast<long long>(r.x1)) / q.sx) * q.sx &&
           q.y >= r.y0 && q.Y1 <= ((q.sy - 1 + static_cast<long long>(r.y1)) / q.sy) * q.sy;
}

// Grows the request to the bounding box of itself and the old rectangle; returns the old
// rectangle (the empty one at the request's corner when there was none).
ValidRect Unite(const ValidRect& r, GridRequest& q)
{
    ValidRect old = r;
    if (r.IsEmpty())
    {
        // With this empty rectangle at the corner, three of the strips in ComputeRaw have no width
        // or height and the last one covers the whole request.
        old.x0 = old.x1 = q.x;
        old.y0 = old.y1 = q.y;
        return old;
    }
    // A cache is described by one rectangle only, so the request has to grow until it and the held
    // data form one. Starts are rounded up and ends down, which keeps the new bounds within what
    // is held on that side.
    if (r.x0 < q.x)
        q.x = Up(r.x0, q.sx, q.px);
    if (q.X1 < r.x1)
        q.X1 = Down(r.x1, q.sx, q.x % q.sx);
    if (r.y0 < q.y)
        q.y = Up(r.y0, q.sy, q.py);
    if (q.Y1 < r.y1)
        q.Y1 = Down(r.y1, q.sy, q.y % q.sy);
    return old;
}

// Withdraws the changed rectangle from r, keeping the largest of the four pieces around it
// (ties go left, top, right, bottom).
void Withdraw(ValidRect& r, int x, int y, int w, int h, int sx, int px, int sy, int py)
{
    // The cuts are clamped to the rectangle, so at step 1 a change wholly to its right gives a =
    // r.x1 and the left piece is everything: nothing is lost.
    const int a = Down(std::min(x, r.x1), sx, px);
    const int c = Up(std::max(static_cast<long long>(x) + w, static_cast<long long>(r.x0)), sx, px);
    const int b = Down(std::min(y, r.y1), sy, py);
    const int d = Up(std::max(static_cast<long long>(y) + h, static_cast<long long>(r.y0)), sy, py);
    const long long rows = static_cast<long long>(r.y1) - r.y0;
    const long long cols = static_cast<long long>(r.x1) - r.x0;
    // Areas of the four pieces. For [0, 100) x [0, 100) at step 1 and a change at (60, 10) of 20 x
    // 20 they are left 6000, right 2000, top 1000 and bottom 7000, so the bottom is kept and y0
    // becomes 30.
    const long long left = (static_cast<long long>(a) - r.x0) * rows;
    const long long right = (static_cast<long long>(r.x1) - c) * rows;
    const long long top = (static_cast<long long>(b) - r.y0) * cols;
    const long long bottom = (static_cast<long long>(r.y1) - d) * cols;
    if (left >= right && left >= top && left >= bottom)
        r.x1 = a;
    else if (top >= right && top >= bottom)
        r.y1 = b;
    else if (right >= bottom)
        r.x0 = c;
    else
        r.y0 = d;
}

// Raises the saturation s of the colour (c0, c1, c2) to s^e, keeping its hue and value.
void Saturate(double* c, double e)
{
    // k becomes the index of the largest channel, which stays as it is; a and b are the two
    // others. The three channels must not all be equal, or d is 0 and the division for t fails;
    // both callers handle grey themselves.
    int k = 0;
    if (c[1] > c[k])
        k = 1;
    if (c[2] > c[k])
        k = 2;
    const int a = (k + 1) % 3;
    const int b = (k + 2) % 3;
    const double M = c[k];
    const double d = M - std::min(c[a], c[b]);
    // lo is the new smallest channel. For (0.8, 0.4, 0.6) and e = 2, the saturation 0.4 / 0.8 =
    // 0.5 becomes 0.25 and lo is 0.8 - 0.25 * 0.8 = 0.6.
    const double lo = M - std::pow(d / M, e) * M;
    // The sign of t tells which of a and b is the smallest, its size how far the middle channel
    // lies between smallest and largest. Keeping t keeps the hue: in the example t = -0.5, so the
    // result is (0.8, 0.6, 0.7).
    const double t = (c[a] - c[b]) / d;
    if (t < 0)
    {
        c[a] = lo;
        c[b] = lo - t * (M - lo);
    }
    else
    {
        c[b] = lo;
        c[a] = lo + t * (M - lo);
    }
}

// The identity correction, for images that were given none.
const ocColorCorrection& Neutral()
{
    // Built once on first use, which the language makes safe across threads, and not deleted, so
    // its tables stay valid until the process ends.
    static ocColorCorrection* neutral = [] {
        auto* c = new ocColorCorrection;
        c->Compute();
        return c;
    }();
    return *neutral;
}

// Used as a template argument, so that the choice is made once per run of pixels rather than at
// each one.
enum class ConvertMode
{
    Monochrome,
    Plain,
    Saturate
};

// Lookup of one image's conversion: the tables of the document's correction and the settings
// of the image's own copy.
struct Conversion
{
    // These point into the correction's tables and own nothing: a Conversion must not outlive that
    // correction. The tables are indexed by a 16-bit sample whose lowest bit is cleared.
    const uint8_t* t8[3];
    const uint16_t* t16[3];
    ConvertMode mode;
    double exponent;
    unsigned char maskBit;

    // doc may be null or without tables, and then the identity tables serve; own is dereferenced
    // untested and must exist.
    Conversion(const ocColorCorrection* doc, const ocColorCorrection* own, bool masked)
    {
        const ocColorCorrection& tables = doc && doc->HasTables() ? *doc : Neutral();
        for (int c = 0; c < 3; ++c)
        {
            t8[c] = tables.m_Table8[c];
            t16[c] = tables.m_Table16[c];
        }
        // Monochrome wins over any saturation setting.
        mode = own->m_Monochrome          ? ConvertMode::Monochrome
               : own->m_Saturation == 0.0 ? ConvertMode::Plain
                                          : ConvertMode::Saturate;
        // A saturation setting of 1 gives exponent 0.5, which lifts 0.25 to 0.5; a setting of -1
        // gives exponent 2, which lowers 0.5 to 0.25.
        exponent = std::pow(2.0, -own->m_Saturation);
        maskBit = masked ? 1 : 0;
    }

    // Converts count pixels that lie step pixels apart in both buffers; those in between are left
    // untouched in d.
    template <ConvertMode Mode>
    void ToRaster(const unsigned short* s, unsigned char* d, int count, int step) const
    {
        const size_t sStep = static_cast<size_t>(step) * 3, dStep = static_cast<size_t>(step) * 4;
        for (int i = 0; i < count; ++i, s += sStep, d += dStep)
        {
            // The lowest bit of a sample is the mask flag, not colour, so it is cleared before the
            // lookup; otherwise masking a pixel could change its colour.
            const unsigned r = s[0] & 0xFFFEu, g = s[1] & 0xFFFEu, b = s[2] & 0xFFFEu;
            if (Mode == ConvertMode::Monochrome)
                d[0] = d[1] = d[2] = std::max({t8[0][r], t8[1][g], t8[2][b]});
            else if (Mode == ConvertMode::Plain)
            {
                d[0] = t8[0][r];
                d[1] = t8[1][g];
                d[2] = t8[2][b];
            }
            else
                SaturatedBytes(t16[0][r], t16[1][g], t16[2][b], d);
            // The mask flag moves into the fourth byte, where ReadPreparedRectangle finds it; for
            // an image that is not masked it is written as 0.
            d[3] = static_cast<unsigned char>(s[2] & maskBit);
        }
    }

    // Starts from the 16-bit table values, so that rounding to 8 bits happens once, after the
    // saturation.
    void SaturatedBytes(unsigned u0, unsigned u1, unsigned u2, unsigned char* d) const
    {
        // Grey has no hue and would make Saturate divide by zero; it is only scaled and rounded,
        // 32768 giving 128.
        if (u0 == u1 && u1 == u2)
        {
            d[0] = d[1] = d[2] = static_cast<unsigned char>(std::floor(u0 * 255.0 / 65535.0 + 0.5));
            return;
        }
        double c[3] = {u0 / 65535.0, u1 / 65535.0, u2 / 65535.0};
        Saturate(c, exponent);
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<unsigned char>(std::clamp(std::floor(c[k] * 255.0 + 0.5), 0.0, 255.0));
    }

    void Row(const unsigned short* s, unsigned char* d, int count, int step) const
    {
        switch (mode)
        {
        case ConvertMode::Monochrome:
            ToRaster<ConvertMode::Monochrome>(s, d, count, step);
            break;
        case ConvertMode::Plain:
            ToRaster<ConvertMode::Plain>(s, d, count, step);
            break;
        case ConvertMode::Saturate:
            ToRaster<ConvertMode::Saturate>(s, d, count, step);
            break;
        }
    }

    // The 16-bit counterpart of Row, for adjacent pixels. The mask flag is not carried over: the
    // lowest bit of the output belongs to the colour.
    void Corrected(const unsigned short* s, unsigned short* d, int count) const
    {
        for (int i = 0; i < count; ++i, s += 3, d += 3)
        {
            unsigned u[3] = {t16[0][s[0] & 0xFFFEu], t16[1][s[1] & 0xFFFEu], t16[2][s[2] & 0xFFFEu]};
            if (mode == ConvertMode::Monochrome)
                u[0] = u[1] = u[2] = std::max({u[0], u[1], u[2]});
            else if (mode == ConvertMode::Saturate && !(u[0] == u[1] && u[1] == u[2]))
            {
                double c[3] = {u[0] / 65535.0, u[1] / 65535.0, u[2] / 65535.0};
                Saturate(c, exponent);
                for (int k = 0; k < 3; ++k)
                    u[k] = static_cast<unsigned>(std::clamp(std::floor(c[k] * 65535.0 + 0.5), 0.0, 65535.0));
            }
            d[0] = static_cast<unsigned short>(u[0]);
            d[1] = static_cast<unsigned short>(u[1]);
            d[2] = static_cast<unsigned short>(u[2]);
        }
    }
};

// Grid columns c0, c0 + step, ... below c1.
int GridCount(int c0, int c1, int step)
{
    // From 1 below 10 in steps of 4 there are (9 + 3) / 4 = 3 columns: 1, 5 and 9.
    return c1 > c0 ? (c1 - c0 + step - 1) / step : 0;
}
} // namespace

// Zero stands for a size that cannot be allocated; ReallocBuffer treats it as a failure and
// OutOfMemory as a permanent one.
size_t ocImage::BufferBytes(long long width, long long rows, size_t bytesPerPixel)
{
    if (width < 0 || rows < 0)
        return 0;
    size_t pixels = 0, bytes = 0;
    if (__builtin_mul_overflow(static_cast<size_t>(width), static_cast<size_t>(rows), &pixels) ||
        __builtin_mul_overflow(pixels, bytesPerPixel, &bytes))
        return 0;
    // No single block may exceed the largest object size; such a request is refused, not tried.
    return bytes > static_cast<size_t>(PTRDIFF_MAX) ? 0 : bytes;
}

bool ocImage::ReallocBuffer(void** block, size_t bytes)
{
    // realloc is not called with zero bytes, as it might free the block. On failure *block is
    // unchanged and still allocated, so FreeImages, reached through OutOfMemory, can release it by
    // the member that holds it.
    void* grown = bytes ? std::realloc(*block, bytes) : nullptr;
    if (!grown)
    {
        OutOfMemory(bytes);
        return false;
    }
    *block = grown;
    // Advised before the caller's first write, since the faults to be saved happen on first touch.
    AdviseHugePages(grown, bytes);
    return true;
}

bool ocImage::BuffersFit()
{
    if (m_Width <= 0 || m_Height <= 0)
        return true;
    if (MemoryRetryDue())
    {
        // Memory the image already holds is passed along with the request. Shared 16-bit pixels
        // are left out, because releasing them here would free nothing while another holder
        // remains.
        size_t held = m_Raster ? malloc_usable_size(m_Raster) : 0;
        if (m_Raw && m_Raw->m_Refs == 1)
            held += malloc_usable_size(m_Raw->m_Pixels);
        // Told once for as long as the refusal lasts: every paint would otherwise ask again.
        if (ocImageFiles::FitsInMemory(this, m_Width, m_Height, held, !m_MemoryRefused))
        {
            m_MemoryRefused = false;
            return true;
        }
        // Set only when memory was really asked for, so that the calls refused in between do not
        // push the next attempt further away.
        m_RefusedAt = std::chrono::steady_clock::now();
    }
    RefuseForMemory();
    return false;
}

void ocImage::RefuseForMemory()
{
    // Lazy, so that the pixels are read or computed again rather than taken for loaded.
    FreeImages(true);
    m_MemoryRefused = true;
    ++gMemoryRefusals;
}

bool ocImage::MemoryRetryDue() const
{
    return RetryDue(m_MemoryRefused);
}

bool ocImage::RetryDue(bool refused) const
{
    // The steady clock keeps the one-second wait independent of changes to the system time.
    return !refused || std::chrono::steady_clock::now() - m_RefusedAt >= std::chrono::seconds(1);
}

ocImage::MemoryWatch ocImage::WatchMemory()
{
    // Must be taken before a computation starts and handed to ComputedInFull afterwards. The
    // counter is global, so an unrelated refusal in between also counts; the cost is a needless
    // recomputation.
    return MemoryWatch{gMemoryRefusals, ocImageServices::MessagesShown()};
}

// False tells the caller not to record the area as valid, so that it is computed again.
bool ocImage::ComputedInFull(const MemoryWatch& watch)
{
    if (gMemoryRefusals == watch.refusals)
    {
        m_SourcesRefused = false;
        return true;
    }
    // Its own buffers refused: it is lazy already and has said so.
    if (m_MemoryRefused)
        return false;
    // Told once per spell of refusals, and not at all when another message already appeared during
    // the computation.
    if (!m_SourcesRefused && ocImageServices::MessagesShown() == watch.messages)
        ocImageServices::MessageBox(_("Not all of this picture could be computed: the pictures it is made from do not "
                                      "fit in the memory available. It is computed again once memory allows."),
                                    wxOK | wxICON_HAND);
    m_SourcesRefused = true;
    m_RefusedAt = std::chrono::steady_clock::now();
    return false;
}

bool ocImage::WaitingForMemory()
{
    // Waits for up to a second after a refusal of the image's own buffers or of its sources.
    // Counting the wait as a refusal lets an image being computed from this one see that its
    // result is incomplete too.
    const bool waiting = (m_Lazy && !MemoryRetryDue()) || !RetryDue(m_SourcesRefused);
    if (waiting)
        ++gMemoryRefusals;
    return waiting;
}

void ocImage::OutOfMemory(size_t bytes)
{
    // A size no block can hold is refused for good, before anything wraps or is written; memory
    // the allocator could not give now is asked for again later.
    if (bytes == 0)
    {
        // Not made lazy and given no size, so later calls find an empty image and do not ask for
        // the memory again.
        FreeImages(false);
        m_Width = m_Height = 0;
    }
    else
    {
        m_RefusedAt = std::chrono::steady_clock::now();
        RefuseForMemory();
    }
    ocImageServices::MessageBox(_("Out of memory."), wxOK);
}

void ocImage::ReleaseRaw()
{
    if (!m_Raw)
        return;
    // The holder is shared between clones; the last one to let go frees the pixels.
    if (--m_Raw->m_Refs <= 0)
    {
        std::free(m_Raw->m_Pixels);
        delete m_Raw;
    }
    m_Raw = nullptr;
}

void ocImage::FreeRaster()
{
    std::free(m_Raster);
    m_Raster = nullptr;
}

bool ocImage::Has45BitImage()
{
    // Decides which buffer is the primary one. Even in an 8-bit document an imported image keeps
    // 16-bit pixels, unless the document sets m_Imported8Bit.
    if (!m_Document || m_Document->m_Use45BitPixels)
        return true;
    return !m_Document->m_Imported8Bit && m_Type == wxS("imported");
}

bool ocImage::IsWholeAtFullResolution()
{
    const ValidRect& valid = Has45BitImage() ? m_RawValid : m_RasterValid;
    const bool held = Has45BitImage() ? m_Raw != nullptr : m_Raster != nullptr;
    return !Lazy() && held && valid.IsWhole(m_Width, m_Height);
}

SampleSize ocImage::GetSampleSize()
{
    if (!m_FileName.empty())
        return m_FileSampleSize;
    return !m_Document || m_Document->m_Use45BitPixels ? SampleSize16 : SampleSize8;
}

unsigned short ocImage::BackgroundSample() const
{
    return m_Document ? m_Document->m_Background16 : 0xFFFF;
}

unsigned char ocImage::BackgroundByte() const
{
    return m_Document ? m_Document->m_Background8 : 0xFF;
}

void ocImage::ReallocRaw()
{
    // Cleared before BuffersFit, which makes the image lazy again when it refuses; in the other
    // order a refused image would pass for loaded.
    m_Lazy = false;
    const bool sized = BuffersFit() && m_Width > 0 && m_Height > 0;
    if (Has45BitImage())
    {
        if (m_Raw && m_Raw->m_Refs > 1)
        {
            // Detach: the clone that shares the holder keeps its pixels.
            --m_Raw->m_Refs;
            m_Raw = nullptr;
        }
        if (!sized)
            ReleaseRaw();
        else
        {
            // Six bytes per pixel: three 16-bit samples.
            const size_t bytes = BufferBytes(m_Width, m_Height, 6);
            void* pixels = m_Raw ? m_Raw->m_Pixels : nullptr;
            // Works on a copy of the pointer. After a failure the holder and its pixels are
            // already gone, so neither is touched again.
            if (ReallocBuffer(&pixels, bytes))
            {
                if (!m_Raw)
                    m_Raw = new RawPixels;
                m_Raw->m_Pixels = static_cast<unsigned short*>(pixels);
                // Filling by bytes gives samples of two equal bytes: 0xFF becomes 0xFFFF.
                if (!m_LeaveUnfilled)
                    ocWorkerPool::Fill(pixels, BackgroundByte(), bytes);
            }
        }
        FreeRaster();
    }
    else
    {
        ReleaseRaw();
        // The raster has one row more than the image, with four bytes per pixel; this fill leaves
        // the extra row out.
        if (!sized)
            FreeRaster();
        else if (ReallocBuffer(reinterpret_cast<void**>(&m_Raster), BufferBytes(m_Width, m_Height + 1LL, 4)) &&
                 !m_LeaveUnfilled)
            ocWorkerPool::Fill(m_Raster, BackgroundByte(), BufferBytes(m_Width, m_Height, 4));
        if (m_DocColor)
            m_Color->LoadFrom(m_DocColor);
    }
    InvalidateRaw();
    InvalidateRaster();
    // The line buffer was sized for the former width; CorrectedScanLine allocates it again when
    // needed.
    std::free(m_CorrectedLine);
    m_CorrectedLine = nullptr;
}

void ocImage::AllocRaster()
{
    if (m_Lazy)
        LoadRaw(QualityNormal);
    // Still lazy: refused for memory; a raster now would show the background as its pixels.
    if (m_Lazy)
        return;
    // An existing raster is kept with its contents and valid rectangle; only a missing one is
    // allocated and filled.
    if (m_Width > 0 && m_Height > 0 && !m_Raster && BuffersFit() &&
        ReallocBuffer(reinterpret_cast<void**>(&m_Raster), BufferBytes(m_Width, m_Height + 1LL, 4)))
    {
        // Bytes a computation leaves alone (the spare row, unused channel bytes) must never reach a
        // file or the screen as whatever the allocator held.
        ocWorkerPool::Fill(m_Raster, BackgroundByte(), BufferBytes(m_Width, m_Height + 1LL, 4));
        InvalidateRaster();
    }
    if (m_DocColor)
        m_Color->LoadFrom(m_DocColor);
}

void ocImage::SetWidthAndHeight(int w, int h)
{
    // Compared before the members are overwritten. The pixels are discarded below even when the
    // size is the same.
    if ((w != m_Width || h != m_Height) && m_Document)
        m_Document->Modify(true);
    m_Lazy = false;
    m_OutOfDate = false;
    m_Width = w;
    m_Height = h;
    ReallocRaw();
    InvalidateThumbnail();
}

void ocImage::FreeImages(bool makeLazy)
{
    m_FileUnread = false;
    InvalidateRaw();
    ReleaseRaw();
    FreeRaster();
    std::free(m_CorrectedLine);
    m_CorrectedLine = nullptr;
    if (makeLazy)
        m_Lazy = true;
}

// Afterwards the primary buffer exists, unless the image is empty or memory was refused, so
// callers test HasPixelBuffer next.
void ocImage::EnsurePixelBuffer()
{
    if (m_Lazy)
        LoadRaw(QualityNormal);
    if (m_Lazy || m_Width <= 0 || m_Height <= 0)
        return;
    if (Has45BitImage())
    {
        if (!m_Raw)
            ReallocRaw();
    }
    else if (!m_Raster)
        AllocRaster();
}

// Computes only what the cache lacks: drop data on an unusable grid, stop if the rest covers the
// request, else grow to the bounding box and fill the strips around the held part.
void ocImage::ComputeRaw(int x, int y, int w, int h, int stepX, int stepY)
{
    EnsurePixelBuffer();
    if (!HasPixelBuffer() || WaitingForMemory())
        return;
    GridRequest q = Normalise(x, y, w, h, stepX, stepY, m_Width, m_Height);
    ValidRect& r = m_RawValid;
    DropIfIncompatible(r, q);
    if (Covers(r, q))
        return;
    ValidRect old = Unite(r, q);
    // The held end is moved onto the request's grid so that the strip after it starts on a wanted
    // column: with step 4, data from 0 to 10 is followed by column 12.
    old.x1 = Up(old.x1, q.sx, old.x0 % q.sx);
    old.y1 = Up(old.y1, q.sy, old.y0 % q.sy);

    const MemoryWatch watch = WatchMemory();
    // Strips above, left, right and below. With [20, 60) x [10, 50) held and [0, 100) x [0, 80)
    // wanted they are 100 x 10, 20 x 40, 40 x 40 and 100 x 30 pixels: 6400, the 8000 wanted less
    // the 1600 held.
    ComputeRawRect(q.x, q.y, q.X1 - q.x, old.y0 - q.y, q.sx, q.sy);
    ComputeRawRect(q.x, old.y0, old.x0 - q.x, old.y1 - old.y0, q.sx, q.sy);
    ComputeRawRect(old.x1, old.y0, q.X1 - old.x1, old.y1 - old.y0, q.sx, q.sy);
    ComputeRawRect(q.x, old.y1, q.X1 - q.x, q.Y1 - old.y1, q.sx, q.sy);
    if (!ComputedInFull(watch))
        return;

    const ValidRect now{q.x, q.X1, q.y, q.Y1, q.sx, q.sy};
    // Without 16-bit pixels the computation wrote straight into the raster, so both rectangles
    // describe it.
    if (!Has45BitImage())
        m_RasterValid = now;
    m_RawValid = now;
}

void ocImage::ComputeRaster()
{
    ComputeRaster(0, 0, m_Width, m_Height, 1, 1);
}

void ocImage::ComputeRaster(int x, int y, int w, int h, int stepX, int stepY)
{
    // A changed document correction makes the raster stale but not the 16-bit samples, so only the
    // conversion is repeated.
    if (m_DocColor && !m_Color->Equals(m_DocColor))
    {
        InvalidateRaster();
        m_Color->LoadFrom(m_DocColor);
    }
    if (m_Lazy)
        LoadRaw(QualityNormal);
    EnsurePixelBuffer();
    AllocRaster();
    if (!m_Raster)
        return;

    GridRequest q = Normalise(x, y, w, h, stepX, stepY, m_Width, m_Height);
    ValidRect& r = m_RasterValid;
    DropIfIncompatible(r, q);
    if (Covers(r, q))
        return;
    const ValidRect old = Unite(r, q);
    // The 16-bit samples have their own valid rectangle; where they are held already, this
    // computes nothing.
    ComputeRaw(q.x, q.y, q.X1 - q.x, q.Y1 - q.y, q.sx, q.sy);
    // An image whose 16-bit samples were handed to it keeps them also in an 8-bit document.
    if (!m_Raw)
        return;
    ConvertToRaster(q.x, q.X1, q.y, q.Y1, q.sx, q.sy, old);
    m_RasterValid = ValidRect{q.x, q.X1, q.y, q.Y1, q.sx, q.sy};
}

void ocImage::ConvertToRaster(int x, int X1, int y, int Y1, int sx, int sy, const ValidRect& old)
{
    const Conversion conversion(m_DocColor, m_Color, m_Masked);
    // X1 and Y1 may lie past the image by less than a step, so the loops stop at its real edges.
    const int xEnd = std::min(X1, m_Width), yEnd = std::min(Y1, m_Height);
    const int innerEnd = std::min(old.x0, xEnd);
    // Conversion resumes at the first wanted column at or after the held end, but not before the
    // request's own start.
    const int innerStart = std::max(Up(old.x1, sx, x % sx), x);

    const int threshold = ocImageServices::ColorProgressThreshold();
    const long long pixels = static_cast<long long>((X1 - x) / sx) * (Y1 - y) / sy -
                             static_cast<long long>((old.x1 - old.x0) / sx) * (old.y1 - old.y0) / sy;
    // A threshold below 1 switches the progress display off.
    const bool progress = threshold >= 1 && pixels >= threshold;
    if (progress)
        ocImageServices::ShowProgress(_("Applying color correction"));

    const unsigned short* raw = m_Raw->m_Pixels;
    unsigned char* raster = m_Raster;
    const int rows = GridCount(y, yEnd, sy);
    // Bands count grid rows, not image rows: index n stands for row y + n * sy. Each row is
    // written by one band only, so the workers need no lock.
    ocWorkerPool::ForBands(
        0, rows, ocWorkerPool::BandRows(GridCount(x, xEnd, sx)),
        [&](int first, int end, int) {
            for (int n = first; n < end; ++n)
            {
                const int row = y + n * sy;
                // Widened before multiplying: row 50000 of an image 50000 wide is past the range
                // of an int.
                const size_t base = static_cast<size_t>(row) * m_Width;
                auto segment = [&](int c0, int c1) {
                    conversion.Row(raw + (base + c0) * 3, raster + (base + c0) * 4, GridCount(c0, c1, sx), sx);
                };
                // Rows through the held part are converted only to its left and right, other rows
                // across their full width.
                if (row >= old.y0 && row < old.y1)
                {
                    segment(x, innerEnd);
                    segment(innerStart, xEnd);
                }
                else
                    segment(x, xEnd);
            }
        },
        [&](long long done) {
            if (progress)
                ocImageServices::UpdateProgress(static_cast<double>(done * sy) / (Y1 - y));
            return true;
        });
    if (progress)
        ocImageServices::HideProgress();
}

void ocImage::UseResident()
{
    // Does nothing while fSwappingOut is set, so that pixels read during a swap-out do not change
    // the slots.
    if (fSwappingOut || !m_Document)
        return;
    ocImage** resident = m_Document->m_ResidentImages;
    // Runs for every sample a stage takes: the length test spares most type comparisons.
    if (resident[0] == this || resident[1] == this || m_Type.length() != 8 || m_Type != wxS("imported"))
        return;
    // The slots keep order of entry, not of last use: an image already in either slot returned
    // above without moving. Both are updated before SwapOut runs, so a nested call sees the new
    // state.
    ocImage* dropped = resident[1];
    resident[1] = resident[0];
    resident[0] = this;
    if (dropped)
        dropped->SwapOut(true);
}

unsigned short* ocImage::ScanLine(int y)
{
    return ScanLine(y, 0, m_Width);
}

// Computes nothing: the row holds whatever the buffer has, and the caller must have had the area
// computed. The pointer lasts until the buffer is freed or reallocated.
unsigned short* ocImage::ScanLine(int y, int x, int)
{
    if (m_Lazy)
        LoadRaw(QualityNormal);
    UseResident();
    if (!m_Raw)
        return nullptr;
    return m_Raw->m_Pixels + (static_cast<size_t>(y) * m_Width + x) * 3;
}

unsigned char* ocImage::RasterLine(int y)
{
    // Unlike ScanLine this does not load a lazy image; it returns null when there is no raster.
    UseResident();
    return m_Raster ? m_Raster + static_cast<size_t>(y) * m_Width * 4 : nullptr;
}

unsigned short* ocImage::CorrectedScanLine(int y, int x, int n)
{
    if (m_DocColor && !m_Color->Equals(m_DocColor))
    {
        InvalidateRaster();
        m_Color->LoadFrom(m_DocColor);
    }
    if (m_Lazy)
        LoadRaw(QualityNormal);
    UseResident();
    if (!m_CorrectedLine &&
        !ReallocBuffer(reinterpret_cast<void**>(&m_CorrectedLine), BufferBytes(m_Width, 1, 6)))
        return nullptr;
    const unsigned short* source = ScanLine(y, x, n);
    if (!source)
        return nullptr;
    // The result lies in one buffer per image, overwritten by the next call; n is capped because
    // it holds a single row.
    Conversion(m_DocColor, m_Color, m_Masked).Corrected(source, m_CorrectedLine, std::min(n, m_Width));
    return m_CorrectedLine;
}

namespace
{
// Copies rows of a w x h rectangle on the workers: copy(first, end) converts rows [first, end)
// and answers their masked pixels.
template <typename CopyRows>
long long CopyRectangle(int w, int h, const CopyRows& copy)
{
    const int grain = ocWorkerPool::BandRows(w);
    std::vector<long long> masked(static_cast<size_t>(ocWorkerPool::BandCount(0, h, grain)), 0);
    // Each band stores its count in its own element, so nothing is shared; with a grain of 16 the
    // band starting at row 48 writes element 3.
    ocWorkerPool::ForBands(0, h, grain, [&](int first, int end, int) { masked[first / grain] = copy(first, end); });
    long long total = 0;
    for (long long m : masked)
        total += m;
    return total;
}
} // namespace

// Returns the number of unmasked pixels. An empty rectangle leaves out untouched.
int ocImage::ReadRectangle(int x, int y, int w, int h, unsigned short* out, bool mask)
{
    if (h <= 0 || w <= 0)
        return w * h;
    PrepareRectangle(x, y, w, h);
    return ReadPreparedRectangle(x, y, w, h, out, mask);
}

void ocImage::PrepareRectangle(int x, int y, int w, int h)
{
    if (!m_Document || m_Document->m_Use45BitPixels)
    {
        EnsurePixelBuffer();
        if (!HasPixelBuffer())
            return;
        // A single pixel is computed directly and not recorded as valid: going through ComputeRaw
        // would make the cache grow to a box reaching from the held area to that pixel.
        if (w == 1 && h == 1)
            ComputeRawRect(x, y, 1, 1, 1, 1);
        else
            ComputeRaw(x, y, w, h, 1, 1);
        return;
    }
    if (m_Lazy)
        LoadRaw(QualityNormal);
    if (w == 1 && h == 1)
    {
        AllocRaster();
        if (HasPixelBuffer())
            ComputeRawRect(x, y, 1, 1, 1, 1);
    }
    else
        ComputeRaster(x, y, w, h, 1, 1);
}

// Const and without bounds checks: the rectangle must lie inside the image and have been prepared.
// Without a buffer it returns 0 and writes nothing to out.
int ocImage::ReadPreparedRectangle(int x, int y, int w, int h, unsigned short* out, bool mask) const
{
    if (h <= 0 || w <= 0)
        return w * h;
    long long masked = 0;
    if (!m_Document || m_Document->m_Use45BitPixels)
    {
        if (!m_Raw)
            return 0;
        // Without mask the flag bit is cleared in the copy, so no pixel counts as masked and the
        // result is w * h.
        const unsigned short keep = mask ? 0xFFFF : 0xFFFE;
        const unsigned short* pixels = m_Raw->m_Pixels;
        masked = CopyRectangle(w, h, [&](int first, int end) {
            long long count = 0;
            for (int j = first; j < end; ++j)
            {
                const unsigned short* s = pixels + (static_cast<size_t>(y + j) * m_Width + x) * 3;
                unsigned short* d = out + static_cast<size_t>(j) * w * 3;
                for (int i = 0; i < w * 3; i += 3)
                {
                    d[i] = s[i] & keep;
                    d[i + 1] = s[i + 1] & keep;
                    d[i + 2] = s[i + 2] & keep;
                    count += d[i] & 1;
                }
            }
            return count;
        });
    }
    else
    {
        if (!m_Raster)
            return 0;
        const unsigned char maskBit = mask ? 1 : 0;
        const unsigned char* raster = m_Raster;
        masked = CopyRectangle(w, h, [&](int first, int end) {
            long long count = 0;
            for (int j = first; j < end; ++j)
            {
                const unsigned char* s = raster + (static_cast<size_t>(y + j) * m_Width + x) * 4;
                unsigned short* d = out + static_cast<size_t>(j) * w * 3;
                for (int i = 0; i < w; ++i, s += 4, d += 3)
                {
                    const unsigned m = s[3] & maskBit;
                    // Bytes are scaled by 256 and the flag takes the lowest bit: 200 becomes
                    // 51200, or 51201 when masked, and 255 becomes 65280, not 65535.
                    d[0] = static_cast<unsigned short>(s[0] * 256 + m);
                    d[1] = static_cast<unsigned short>(s[1] * 256 + m);
                    d[2] = static_cast<unsigned short>(s[2] * 256 + m);
                    count += m;
                }
            }
            return count;
        });
    }
    return static_cast<int>(static_cast<long long>(w) * h - masked);
}

void ocImage::InvalidateRaster(int x, int y, int w, int h)
{
    ValidRect& q = m_RasterValid;
    // The cuts stay on the rectangle's own sampling grid, so what remains is still described by
    // the same steps and phase.
    Withdraw(q, x, y, w, h, q.stepX, q.x0 % q.stepX, q.stepY, q.y0 % q.stepY);
}

void ocImage::InvalidateRaw(int x, int y, int w, int h)
{
    const ValidRect& q = m_RasterValid;
    Withdraw(m_RawValid, x, y, w, h, q.stepX, q.x0 % q.stepX, q.stepY, q.y0 % q.stepY);
    // The raster is derived from the samples, so it goes stale with them. It comes last because
    // the call above still reads the raster rectangle's start, which this one may move.
    InvalidateRaster(x, y, w, h);
}
