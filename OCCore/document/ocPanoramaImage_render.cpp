// Rendering the panorama from its aligned wrappers: the exposure chain, the layout, the seams,
// the painting of every wrapper's blend zone and body, re-rendering of single pairs and of what
// edited seams touch, and the stretch of the tonal range.
#include "document/ocPanoramaImage.h"

#include "align/ocAlignableFullFilterImage.h"
#include "decorations/ocSeam.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"
#include "services/ocWorkerPool.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
// A poll that shows the rows done of a pass over `rows` rows.
ocWorkerPool::Poll RowProgress(int rows)
{
    return [rows](long long done) {
        app->UpdateProgress(static_cast<double>(done) / rows);
        return true;
    };
}

// Gives null when either wrapper is absent, so callers can pass the missing neighbour at an end of
// the row without a test of their own.
ocSeam* SeamOf(ocPanoramaImage* panorama, ocAlignableImage* a, ocAlignableImage* b)
{
    return a && b ? panorama->GetSeam(a, b) : nullptr;
}

// No column at all: the start of a hull.
const ocPaintColumns kNoColumns{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};

// Covers both ranges and any gap between them. kNoColumns leaves the other operand unchanged,
// which is why a running hull can start from it.
ocPaintColumns Hull(ocPaintColumns a, ocPaintColumns b)
{
    return ocPaintColumns{std::min(a.first, b.first), std::max(a.end, b.end)};
}

// Grown by `margin` on both sides, every column staying a column.
ocPaintColumns Widened(ocPaintColumns c, int margin)
{
    // The sums are taken in long long and clamped before narrowing, so a range that already ends
    // at the largest int stays there instead of wrapping round.
    const auto clamp = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    };
    return ocPaintColumns{clamp(static_cast<long long>(c.first) - margin), clamp(static_cast<long long>(c.end) + margin)};
}

// Ranges are half open: 0 to 10 and 10 to 20 do not meet. kNoColumns meets nothing, because its
// first column is below no end.
bool Meets(ocPaintColumns a, ocPaintColumns b)
{
    return a.first < b.end && b.first < a.end;
}
} // namespace

// Turns the ratios between neighbours into exposures relative to the brightest wrapper, so the
// ratios must be measured first. Ratios of 2 and 0.25 give 1, 2, 0.5, and after division by the
// top 0.5, 1, 0.25.
void ocPanoramaImage::ExposureChain()
{
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    const size_t n = wrappers.size();
    if (n == 0)
        return;
    double k = 1.0;
    if (m_ConnectEnds && n > 1)
    {
        // The last wrapper repeats the first photograph: spread the chain's error so that it
        // ends at the exposure it started with.
        double product = 1.0;
        // Starts at 1 because the first wrapper has no predecessor to be compared with. With two
        // ratios of 1.1 the product is 1.21 and k is 1/1.1, so the last exposure comes back to 1.
        for (size_t i = 1; i < n; ++i)
            product *= wrappers[i]->m_ExposureRatio;
        if (product > 0)
            k = 1.0 / std::pow(product, 1.0 / (n - 1));
    }
    wrappers[0]->m_ReferenceExposure = wrappers[0]->m_Exposure = 1.0;
    double e = 1.0, top = 1.0;
    for (size_t i = 1; i < n; ++i)
    {
        ocAlignableImage* w = wrappers[i];
        w->m_Exposure = e * w->m_ExposureRatio * k;
        // The predecessor's exposure is kept beside the wrapper's own, and both are divided by the
        // same top below, so the proportion between them survives the scaling.
        w->m_ReferenceExposure = e;
        e = w->m_Exposure;
        top = std::max(top, e);
    }
    // No wrapper is brightened: the brightest gets factor 1.
    for (ocAlignableImage* w : wrappers)
    {
        w->m_Exposure /= top;
        w->m_ReferenceExposure /= top;
    }
}

// Measures the ratios that are negative, the mark of an unmeasured one; any choice but ChoiceKeep
// first resets them all to that mark. The result says whether anything was measured, and Render
// uses it to decide on a new exposure correction.
bool ocPanoramaImage::ComputeExposureRatios(Choice exposure)
{
    bool computed = false;
    for (ocAlignableImage* w : Wrappers())
    {
        if (exposure != ChoiceKeep)
        {
            w->m_AutoExposure = exposure == ChoiceYes;
            w->m_ExposureRatio = ocAlignableImage::kUnmeasured;
        }
        if (w->m_ExposureRatio < 0)
        {
            w->ComputeExposureRatio(w->m_DeltaX, w->m_DeltaY);
            computed = true;
        }
        // The wrapper gets the address of the panorama's table, not a copy, so entries that
        // SetExposureTable writes later are seen through it.
        w->m_ExposureTable = m_ExposureTable;
        if (w->m_Reference)
            w->m_Reference->SwapOut(true);
    }
    return computed;
}

// Each offset is relative to the wrapper before, so moving the front one moves the whole row. With
// a second wrapper at -30, the front goes to 30 and the second lands on 0.
void ocPanoramaImage::LayOut()
{
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    if (wrappers.empty())
        return;
    // Positions must be measured with the front at the origin. If it still stood at 30 from an
    // earlier layout, the minimum would come out as 0, the front would be set to 0 and the second
    // wrapper would end at -30, outside the panorama.
    SetDelta(nullptr, wrappers.front(), 0, 0, false);
    int minX = 0, minY = 0;
    for (ocAlignableImage* w : wrappers)
    {
        const ocPoint p = GetPosition(w);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    SetDelta(nullptr, wrappers.front(), -minX, -minY, false);
    const ocSize size = LaidOutSize(wrappers);
    SetWidthAndHeight(size.width, size.height);
}

// Takes only differences of positions, so the size does not depend on where the front wrapper
// stands. The empty case returns early because the starting limits subtracted from each other
// would overflow.
ocSize ocPanoramaImage::LaidOutSize(const std::vector<ocAlignableImage*>& wrappers)
{
    if (wrappers.empty())
        return ocSize(0, 0);
    int minX = std::numeric_limits<int>::max(), minY = minX;
    int maxX = std::numeric_limits<int>::min(), maxY = maxX;
    for (ocAlignableImage* w : wrappers)
    {
        const ocPoint p = GetPosition(w);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x + w->AlignableWidth());
        maxY = std::max(maxY, p.y + w->AlignableHeight());
    }
    return ocSize(maxX - minX, maxY - minY);
}

// Creates seams only for pairs that have none, so existing seams survive a new render. It needs
// the final offsets and height, hence its place after LayOut.
void ocPanoramaImage::MakeSeams()
{
    for (ocAlignableImage* w : Wrappers())
    {
        ocAlignableImage* r = w->m_Reference;
        if (!r)
            continue;
        ocSeam* seam = GetSeam(r, w);
        if (!seam)
        {
            seam = MakeSeam(r, w);
            AddTailDecoration(seam);
        }
        // The full paint that follows takes in whatever was edited; flags left set would make
        // RenderChangedSeams paint the same edit again.
        seam->SetChangedLeft(false);
        seam->SetChangedMiddle(false);
        seam->SetChangedRight(false);
    }
    // The seam links held by the wrappers may now be out of date; MakeSeamsValid rebuilds them
    // when they are next needed.
    m_SeamsValid = false;
}

// Here left is the reference and right the wrapper placed against it, whichever side the wrapper
// really lies on. The band spans the full panorama height.
ocSeam* ocPanoramaImage::MakeSeam(ocAlignableImage* left, ocAlignableImage* right)
{
    const ocPoint p = GetPosition(left);
    const int dx = right->m_DeltaX, half = right->AlignableWidth() / 2;
    ocSeam* seam;
    // A wrapper lying left of its reference overlaps it from the reference's own left edge, and
    // the two images are swapped so that the seam's left image is the one on the left. For a small
    // step, with the reference at 100, a width of 400 and dx 50, the band runs from 300 to 350;
    // with dx 300 it starts at 400 and is as wide as the overlap.
    if (dx < 0)
        seam = new ocSeam(ocPoint(p.x, 0), ocSize(right->OverlapWidth(), m_Height), this, right, left);
    else if (dx < half)
        // A small step: the band runs from the reference's centre to the wrapper's.
        seam = new ocSeam(ocPoint(p.x + half, 0), ocSize(dx, m_Height), this, left, right);
    else
        seam = new ocSeam(ocPoint(p.x + dx, 0), ocSize(right->OverlapWidth(), m_Height), this, left, right);
    seam->SetPanoramaImage(this);
    seam->SetPrimaryImage(right);
    return seam;
}

// With 45-bit pixels the painting goes to the raw pixels and not to the raster, so the raster must
// not be marked valid here.
void ocPanoramaImage::MarkWholeValid()
{
    m_RawValid = ValidRect{0, m_Width, 0, m_Height, 1, 1};
    if (!Has45BitImage())
        m_RasterValid = ValidRect{0, m_Width, 0, m_Height, 1, 1};
}

// Does a full render. The order matters: the chain needs the ratios, the layout fixes the size
// that seams, fields of view and pixel storage depend on, and painting needs all of them.
// ChoiceKeep leaves the matching settings as they are.
void ocPanoramaImage::Render(Choice exposure, Choice correction)
{
    ocPanoramaDoc* d = m_Document;
    if (exposure != ChoiceKeep)
        m_WizSettings.m_AutoExposure = exposure == ChoiceYes;
    if (correction != ChoiceKeep)
    {
        m_WizSettings.m_AutoCorrection = correction == ChoiceYes;
        if (d)
            m_WizSettings.m_Brightness = d->m_Brightness;
    }
    Invalidate();
    // Taken before any photograph is used, so that ComputedInFull can judge the whole render at
    // the end.
    const MemoryWatch watch = WatchMemory();
    m_Busy = true;
    SetImageNumbers();
    // A new choice starts from the identity table, where entry i is i, and from levels that change
    // nothing. ChoiceNo leaves it at that.
    if (correction != ChoiceKeep)
    {
        std::iota(m_ExposureTable, m_ExposureTable + 256, 0);
        m_ExposureMin = 0.0;
        m_ExposureMax = 1.0;
        m_ExposureExp = 1.0;
    }
    if (exposure != ChoiceKeep)
        m_AutoExposure = exposure == ChoiceYes;
    const bool computed = ComputeExposureRatios(exposure);
    ExposureChain();
    LayOut();
    MakeSeams();
    ComputeFOV();
    m_Rendered = true;

    ReallocRaw();
    PaintAll();

    // The correction is worked out again when it was asked for, or when newly measured ratios have
    // changed the exposures it was based on.
    if (d && (correction == ChoiceYes || (d->m_AutoCorrection && computed)))
    {
        // Fills the table that CorrectExposure then applies, so the two calls cannot change
        // places.
        ComputeExposureCorrection();
        CorrectExposure();
    }
    if (d && d->m_Use45BitPixels)
        InvalidateRaster();
    if (d)
        for (ocImage* imported : d->m_ImportedImages)
            imported->SwapOut(true);
    ResetImageNumbers();
    m_Busy = false;
    // Painted over a photograph refused for memory: the background stands where it belongs.
    m_Lazy = !ComputedInFull(watch);
    if (!m_Lazy)
        MarkWholeValid();
}

// Paints from first to last, each wrapper's blend before its body, and later passes cover earlier
// ones. Passes that do not reach the given columns are skipped.
void ocPanoramaImage::PaintAll(ocPaintColumns columns)
{
    const std::vector<ocAlignableImage*> w = Wrappers();
    for (size_t i = 0; i < w.size(); ++i)
    {
        ocAlignableImage* before = i > 0 ? w[i - 1] : nullptr;
        ocAlignableImage* after = i + 1 < w.size() ? w[i + 1] : nullptr;
        const ocPoint p = GetPosition(w[i]);
        ocSeam* left = SeamOf(this, before, w[i]);
        ocSeam* right = SeamOf(this, w[i], after);
        if (before && Meets(columns, BlendColumns(w[i], left)))
        {
            // The blend is given three seams: the one before its predecessor, its own, and the one
            // after it. An edit to one seam can therefore matter to a neighbouring blend too.
            w[i]->RenderBlendIntoAt(this, p.x, p.y, SeamOf(this, i > 1 ? w[i - 2] : nullptr, before), left, right,
                                    columns);
            // Records where the seam stood when painted. After the user moves it, BlendColumns
            // still includes the old place, so that gets repainted as well.
            if (left)
                left->NotePainted();
        }
        if (Meets(columns, BodyColumns(w[i])))
            w[i]->RenderIntoAt(this, p.x, p.y, left, right, columns);
        // The predecessor takes part in this wrapper's blend, so it may be swapped out only now.
        // The last wrapper is nobody's predecessor and is handled after the loop.
        if (before)
            before->SwapOut(true);
    }
    if (!w.empty())
        w.back()->SwapOut(true);
}

// The image's own width and its alignable width can differ, so the wider counts: at 100, with
// widths of 400 and 420, the body covers 100 to 520.
ocPaintColumns ocPanoramaImage::BodyColumns(ocAlignableImage* wrapper)
{
    const int x = GetPosition(wrapper).x;
    return ocPaintColumns{x, x + std::max(wrapper->m_Width, wrapper->AlignableWidth())};
}

// Gives a range wide enough for all the blend may write; one too narrow would leave stale pixels
// after an edit. The wrapper must have a reference. With the reference at 0, widths of 400, dx 300
// and a seam inside them, the hull is 0 to 700 and the result -300 to 1000.
ocPaintColumns ocPanoramaImage::BlendColumns(ocAlignableImage* wrapper, ocSeam* seam)
{
    ocPaintColumns c = Hull(BodyColumns(wrapper), BodyColumns(wrapper->m_Reference));
    if (seam)
    {
        const ocPoint at = seam->GetPosition();
        c = Hull(c, ocPaintColumns{at.x, at.x + seam->GetSize().width});
        c = Hull(c, ocPaintColumns{seam->Painted().first, seam->Painted().second});
    }
    // A blend painted from the reference's side lies one offset further along.
    return Widened(c, std::abs(wrapper->m_DeltaX));
}

// Returns an empty string on success and a message otherwise. A wrapper that is not in the
// panorama paints nothing and is not reported as an error.
wxString ocPanoramaImage::Render(ocAlignableImage* wrapper)
{
    if (!m_Rendered)
        return _("Must render before re-rendering");
    // A pass painted alone would cover what later passes paint over it: every pass that reaches
    // the body's columns paints them again, in order.
    const std::vector<ocAlignableImage*> w = Wrappers();
    if (std::find(w.begin(), w.end(), wrapper) != w.end())
        PaintAll(BodyColumns(wrapper));
    if (m_Document && m_Document->m_Use45BitPixels)
        InvalidateRaster();
    return wxString();
}

// Accepts the two images in either order and sets later to the one whose reference is the other,
// since that one owns the blend. On an error later is left untouched.
wxString ocPanoramaImage::CheckPair(ocAlignableImage* first, ocAlignableImage* second, ocAlignableImage** later)
{
    if (first->AlignableWidth() != second->AlignableWidth() || first->AlignableHeight() != second->AlignableHeight())
        return _("For photo stitching, the images must all be the same size.");
    if (second->m_Reference == first)
        *later = second;
    else if (first->m_Reference == second)
        *later = first;
    else
        return _("Images are not adjacent!");
    return wxString();
}

wxString ocPanoramaImage::RenderBlend(ocAlignableImage* first, ocAlignableImage* second)
{
    if (!m_Rendered)
        return _("Must render before re-rendering");
    ocAlignableImage* later = nullptr;
    const wxString error = CheckPair(first, second, &later);
    if (!error.empty())
        return error;
    // As for a body: every pass that reaches the blend's columns paints them again, in order.
    const std::vector<ocAlignableImage*> w = Wrappers();
    for (size_t i = 1; i < w.size(); ++i)
        if (w[i] == later)
            PaintAll(BlendColumns(later, SeamOf(this, w[i - 1], later)));
    if (m_Document && m_Document->m_Use45BitPixels)
        InvalidateRaster();
    return wxString();
}

// Repaints just the columns that edited seams affect. The change flags are turned into marks on
// the wrappers, the marks into one range of columns, and that range is cleared and painted.
void ocPanoramaImage::RenderChangedSeams()
{
    const std::vector<ocAlignableImage*> w = Wrappers();
    if (!m_Rendered || w.empty())
        return;
    bool full = false, work = false;
    // The pixels are not in memory. The saved file is tried first; if the panorama is still lazy
    // afterwards, LoadRaw is asked to render it from the wrappers.
    if (m_Lazy)
    {
        if (!m_FileName.empty())
            ocMultiSourceImage::LoadRaw(QualityNormal);
        if (m_Lazy)
        {
            LoadRaw(QualityNormal);
            full = work = true;
        }
    }
    SetImageNumbers();
    for (ocAlignableImage* wrapper : w)
        wrapper->m_NeedsRender = wrapper->m_NeedsBlend = false;
    MakeSeamsValid();
    for (size_t i = 1; i < w.size(); ++i)
    {
        ocSeam* s = w[i]->m_LeftSeam;
        if (!s)
            continue;
        // The flags are copied before they are cleared, because the marking below still needs
        // them.
        const bool left = s->GetChangedLeft(), middle = s->GetChangedMiddle(), right = s->GetChangedRight();
        s->SetChangedLeft(false);
        s->SetChangedMiddle(false);
        s->SetChangedRight(false);
        // After the load above the flags are only cleared. No wrapper is marked, so the dirty
        // range stays empty and neither ClearColumns nor PaintAll writes a pixel, while dependents
        // are still invalidated.
        if (full)
            continue;
        // A change on the left side reaches into the reference's body, and through it the
        // reference's own blend.
        if (left && w[i]->m_Reference)
            w[i]->m_Reference->m_NeedsBlend = w[i]->m_Reference->m_NeedsRender = true;
        if (!left && !middle && !right)
            continue;
        w[i]->m_NeedsBlend = true;
        // A change on the right side reaches this wrapper's body and the next blend, which is
        // given this seam as the one before its own.
        if (right)
        {
            w[i]->m_NeedsRender = true;
            if (w[i]->m_Next)
                w[i]->m_Next->m_NeedsBlend = true;
        }
        work = true;
    }
    if (!work)
    {
        // Undoes SetImageNumbers, as the normal end does; any further early return after that call
        // needs it too.
        ResetImageNumbers();
        return;
    }
    InvalidateDependents(true);
    // Every pass writes each pixel without reading the panorama, and a pass whose seams did not
    // change writes what it wrote before. So the columns the changed passes write, before the edit
    // and after it, painted afresh by every pass that reaches them, give what a full render gives.
    ocPaintColumns dirty = kNoColumns;
    for (ocAlignableImage* wrapper : w)
    {
        // The front wrapper can be marked for a blend by its neighbour's seam but has no
        // reference, so it adds no blend columns.
        if (wrapper->m_NeedsBlend && wrapper->m_Reference)
            dirty = Hull(dirty, BlendColumns(wrapper, wrapper->m_LeftSeam));
        if (wrapper->m_NeedsRender)
            dirty = Hull(dirty, BodyColumns(wrapper));
    }
    // Without this, pixels that no pass writes any more after the edit would keep the old picture.
    ClearColumns(dirty);
    PaintAll(dirty);
    if (m_Document && m_Document->m_Use45BitPixels)
        InvalidateRaster();
    ResetImageNumbers();
}

void ocPanoramaImage::ClearColumns(ocPaintColumns columns)
{
    const bool wide = Has45BitImage();
    // Three 16-bit samples make 6 bytes a pixel; a raster pixel has 4 bytes.
    const size_t bytes = wide ? 6 : 4;
    // Ranges from BlendColumns can reach past both edges, such as -300 to 1000, and must be cut to
    // the image before they become byte offsets.
    const int first = std::max(columns.first, 0), end = std::min(columns.end, m_Width);
    if (first >= end)
        return;
    for (int row = 0; row < m_Height; ++row)
    {
        unsigned char* line = wide ? reinterpret_cast<unsigned char*>(ScanLine(row)) : RasterLine(row);
        if (line)
            std::memset(line + first * bytes, BackgroundByte(), (end - first) * bytes);
    }
}

void ocPanoramaImage::ComputeExposureCorrection()
{
    ocPanoramaDoc* d = m_Document;
    if (!d || !d->m_AutoCorrection || m_Width <= 0 || m_Height <= 0)
        return;
    app->ShowProgress(0.0, _("Computing exposure correction").wc_str(), 0, wxString(), wxString());
    const bool wide = Has45BitImage();
    // A negative is counted inverted, so the levels describe the picture as it will look: a sample
    // of 0 falls in bin 255.
    const bool negative = d->m_ColorCorrection.m_Negative;
    // One histogram a thread; counts add up the same in any order.
    std::vector<long long> counts(256 * static_cast<size_t>(ocWorkerPool::Threads()), 0);
    // Rows are addressed from the first one by width alone, which relies on the pixels lying in
    // one block without padding between rows.
    const unsigned char* raster = wide ? nullptr : RasterLine(0);
    const unsigned short* raw = wide ? ScanLine(0) : nullptr;
    ocWorkerPool::ForBands(
        0, m_Height, ocWorkerPool::BandRows(m_Width),
        [&](int first, int end, int slot) {
            long long* count = counts.data() + 256 * static_cast<size_t>(slot);
            for (int row = first; row < end; ++row)
            {
                if (!wide)
                {
                    const unsigned char* line = raster + static_cast<size_t>(row) * m_Width * 4;
                    for (int x = 0; x < m_Width; ++x, line += 4)
                    {
                        ++count[line[0]];
                        ++count[line[1]];
                        ++count[line[2]];
                    }
                }
                else
                {
                    const unsigned short* line = raw + static_cast<size_t>(row) * m_Width * 3;
                    const int samples = m_Width * 3;
                    for (int i = 0; i < samples; ++i)
                        ++count[(negative ? 65535 - line[i] : line[i]) >> 8];
                }
            }
        },
        RowProgress(m_Height));
    long long count[256] = {};
    // Folds the histograms of all threads into one; i % 256 is the level within each thread's
    // block.
    for (size_t i = 0; i < counts.size(); ++i)
        count[i % 256] += counts[i];
    SetExposureTable(count);
    if (wide)
    {
        // With 16-bit pixels the stretch acts through the document's colour correction.
        ocColorCorrection& c = d->m_ColorCorrection;
        // The document's levels are offsets around zero: a minimum of 0, a maximum of 1 and an
        // exponent of 1 give 0, 0 and 0, while an exponent of 0.5 gives a midrange of 1.
        c.m_BlackLevel = m_ExposureMin;
        c.m_WhiteLevel = m_ExposureMax - 1.0;
        c.m_MidrangeLevel = -(std::log(m_ExposureExp) / std::log(2.0));
        c.Compute();
        d->ColorFinal();
    }
    app->HideProgress();
}

// Derives the levels and the exponent from the histogram and writes the table. Samples at 0 and
// 255 are left out of the count, so large black or blown areas do not shift the percentages. It
// needs a document, which its caller has checked.
void ocPanoramaImage::SetExposureTable(const long long* count)
{
    long long n = 3LL * m_Width * m_Height - count[0] - count[255];
    const long long t = n / 100;
    // Clip the darkest and the brightest percent, then map the median to the brightness.
    int lo = 1;
    // Stops at the level where the running count reaches one percent. With t = 10 and counts of 4,
    // 3 and 5 from level 1 on, the sums are 4, 7 and 12, so lo ends at 3 and the 7 samples below
    // it leave n.
    for (long long sum = count[1]; sum < t && lo < 253; sum += count[lo])
        n -= count[lo++];
    int hi = 254;
    for (long long sum = count[254]; sum < t && hi > lo + 1; sum += count[hi])
        n -= count[hi--];
    const long long half = n / 2;
    int m = 0;
    if (half > 0)
        for (long long sum = 0; sum < half && lo + m <= 255; ++m)
            sum += count[lo + m];
    if (hi == lo)
        hi = lo + 1;
    const double range = hi - lo;
    const double brightness = m_Document->m_Brightness;
    // Chooses the exponent that takes the median to the brightness: with m 60, a range of 240 and
    // brightness 0.5, log 0.5 / log 0.25 is 0.5, and the square root of 0.25 is 0.5 again.
    double g = std::log(brightness) / std::log(m / range);
    // Without samples between the extremes (or a median at an end) there is nothing to map: the
    // levels are only stretched.
    if (!std::isfinite(g) || g <= 0)
        g = 1.0;
    m_ExposureMin = lo / 255.0;
    m_ExposureMax = hi / 255.0;
    m_ExposureExp = g;
    for (int i = 0; i < 256; ++i)
    {
        double v = i < lo ? 0.0 : i > hi ? 255.0 : std::floor(std::pow((i - lo) / range, g) * 255.0 + 0.5);
        m_ExposureTable[i] = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
    }
}

// Maps the 8-bit raster in place, so it must run once on freshly painted pixels; a second run
// would stretch them twice. With 45-bit pixels the document's colour correction does this work.
void ocPanoramaImage::CorrectExposure()
{
    if (!m_Document || Has45BitImage() || !m_Document->m_AutoCorrection)
        return;
    app->ShowProgress(0.0, _("Correcting exposure").wc_str(), 0, wxString(), wxString());
    unsigned char* raster = RasterLine(0);
    ocWorkerPool::ForBands(
        0, m_Height, ocWorkerPool::BandRows(m_Width),
        [&](int first, int end, int) {
            for (int row = first; row < end; ++row)
            {
                unsigned char* line = raster + static_cast<size_t>(row) * m_Width * 4;
                // Background writes 1 into the fourth byte, and pixels with that bit set are
                // passed over, so the background keeps the document's colour.
                for (int x = 0; x < m_Width; ++x, line += 4)
                    if (!(line[3] & 1))
                    {
                        line[0] = m_ExposureTable[line[0]];
                        line[1] = m_ExposureTable[line[1]];
                        line[2] = m_ExposureTable[line[2]];
                    }
            }
        },
        RowProgress(m_Height));
    app->HideProgress();
}

// At normal quality, brings the pixels back from the saved file if that works and otherwise
// renders them from the wrappers. Other qualities go to the base class.
void ocPanoramaImage::LoadRaw(Quality quality)
{
    if (quality != QualityNormal)
    {
        ocMultiSourceImage::LoadRaw(quality);
        for (ocDecoration* decoration : m_Decorations)
            if (ocSeam* seam = dynamic_cast<ocSeam*>(decoration))
            {
                seam->SetChangedLeft(false);
                seam->SetChangedMiddle(false);
                seam->SetChangedRight(false);
            }
        return;
    }
    if (!m_Lazy || WaitingForMemory())
        return;
    if (!m_FileName.empty())
    {
        ocMultiSourceImage::LoadRaw(quality);
        // The file name is tested again after the load, as is m_Lazy: only if both still hold good
        // does the file count as loaded, and otherwise rendering follows.
        if (!m_FileName.empty() && !m_Lazy)
        {
            m_Rendered = true;
            return;
        }
    }
    m_Busy = true;
    // Cleared before rendering, so that a nested request for normal quality returns at the test
    // above instead of rendering again. Render sets it anew at its end and also clears m_Busy.
    m_Lazy = false;
    m_Quality = quality;
    ReallocRaw();
    Render(ChoiceKeep, ChoiceKeep);
}
