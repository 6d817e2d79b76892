// Fine tuning a pair: the residual local displacements of the overlap are measured region by region
// and kept as fine-tune rectangles on the reference image, each carrying the negated shift found
// for its region; the Delaunay mesh over their centres then warps the transition (see the blend).
// Regions are either a grid of tiles or a successive subdivision in which every level searches
// only near its parent's shift.
#include "align/ocAlignableFullFilterImage.h"

#include "align/Voronoi.h"
#include "align/ocAlignRect.h"
#include "decorations/ocWindow.h"
#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "services/Cor_Memory.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace
{
const int StageFineTune = 11;
const int kPyramidLevels = 20;

} // namespace

// What a region of the pair holds: its size and the pixels with picture in each image.
struct ocAlignableFullFilterImage::RegionCounts
{
    int width = 0, height = 0;
    int referencePicture = 0, imagePicture = 0;

    // Both regions hold picture in at least 2/5 of their pixels: enough to measure.
    bool Measurable() const
    {
        const int needed = width * height * 2 / 5;
        return referencePicture >= needed && imagePicture >= needed;
    }
    // Measurable, and not thinner than the search can halve.
    bool Searchable() const { return Measurable() && std::min(width, height) >= 8; }
    bool BothHoldPicture() const { return referencePicture > 0 && imagePicture > 0; }
};

// Two local pyramids of one region of the pair: the reference's and this image's, level 0 read
// from the images, the coarser levels made by the search. Their buffers serve region after region.
struct ocAlignableFullFilterImage::RegionPyramids : RegionCounts
{
    ResolutionPyramid reference[kPyramidLevels] = {};
    ResolutionPyramid image[kPyramidLevels] = {};

    RegionPyramids() = default;
    RegionPyramids(const RegionPyramids&) = delete;
    RegionPyramids& operator=(const RegionPyramids&) = delete;
    ~RegionPyramids()
    {
        for (ResolutionPyramid* levels : {reference, image})
            for (int k = 0; k < kPyramidLevels; ++k)
                Cor_Free(levels[k].pixels);
    }

    // Reads the two regions (same size), counting their pixels with picture. `prepared`: their
    // pixels were made current before, and the read changes nothing in the images.
    void Read(ocImage* ref, const ocRect& refRegion, ocImage* own, const ocRect& ownRegion, bool prepared)
    {
        width = refRegion.right - refRegion.left;
        height = refRegion.bottom - refRegion.top;
        const size_t bytes = ocImage::BufferBytes(width, height, 6);
        for (ResolutionPyramid* levels : {reference, image})
        {
            Fit(levels[0].pixels, bytes);
            levels[0].gradient = false;
        }
        auto read = [&](ocImage* from, const ocRect& r, unsigned short* to) {
            return prepared ? from->ReadPreparedRectangle(r.left, r.top, width, height, to, true)
                            : from->ReadRectangle(r.left, r.top, width, height, to, true);
        };
        referencePicture = read(ref, refRegion, reference[0].pixels);
        imagePicture = read(own, ownRegion, image[0].pixels);
    }

    // A buffer of at least `bytes` for new pixels: the one held when it is large enough (regions
    // read one after another differ little), else a fresh one, never a copy of the old pixels.
    static void Fit(unsigned short*& pixels, size_t bytes)
    {
        bytes = std::max<size_t>(bytes, 6);
        if (pixels && malloc_usable_size(pixels) >= bytes)
            return;
        Cor_Free(pixels);
        pixels = static_cast<unsigned short*>(Cor_Malloc(bytes));
    }

    // Forgets the last regions read, keeping the buffers for the next.
    void Clear() { static_cast<RegionCounts&>(*this) = RegionCounts(); }

    // Allocates every level that reading a region of w x h pixels and searching it down to
    // `coarsest` pixels uses, so that neither allocates anything large (they may then run on a
    // worker).
    void Reserve(int w, int h, int coarsest)
    {
        for (ResolutionPyramid* levels : {reference, image})
        {
            Fit(levels[0].pixels, ocImage::BufferBytes(w, h, 6));
            int lw = w, lh = h;
            for (int k = 1; k < kPyramidLevels && (lw > coarsest || lh > coarsest); ++k)
            {
                const int w2 = lw > coarsest ? lw / 2 : lw, h2 = lh > coarsest ? lh / 2 : lh;
                Fit(levels[k].pixels, ocImage::BufferBytes(w2, lh, 6));
                lw = w2;
                lh = h2;
            }
        }
    }
};

namespace
{
// Whether a region lies inside an image.
bool Inside(const ocRect& r, const ocImage* image)
{
    return r.left >= 0 && r.top >= 0 && r.right <= image->m_Width && r.bottom <= image->m_Height &&
           r.left < r.right && r.top < r.bottom;
}

ocRect Shifted(const ocRect& r, int dx, int dy)
{
    return ocRect(r.left + dx, r.right + dx, r.top + dy, r.bottom + dy);
}

// The search size of a region: its shorter side, halved while above 64.
int SearchSize(int width, int height)
{
    int m = std::min(width, height);
    while (m > 64)
        m /= 2;
    return m;
}

// The coarsest level the search of a region halves down to.
int CoarsestSide(int width, int height)
{
    return std::max(SearchSize(width, height) / 2, 2);
}

// Regions of this size and number are measured side by side, one search a thread; fewer or
// larger ones one after the other, each search on every thread. A search splits into bands of
// rows, and a small region has too few of them to keep the threads busy.
bool AcrossRegions(int width, int height, size_t count)
{
    const long long fewBands = 16LL << 16;
    return count > 1 && (count >= static_cast<size_t>(ocWorkerPool::Threads()) ||
                         static_cast<long long>(width) * height < fewBands);
}

// The rectangle around the rectangles of a list that `inside` marks; empty when it marks none.
ocRect Around(const std::vector<ocRect>& rects, const std::vector<bool>& inside)
{
    ocRect around(0, 0, 0, 0);
    bool any = false;
    for (size_t j = 0; j < rects.size(); ++j)
    {
        if (!inside[j])
            continue;
        const ocRect& r = rects[j];
        around = any ? ocRect(std::min(around.left, r.left), std::max(around.right, r.right), std::min(around.top, r.top),
                              std::max(around.bottom, r.bottom))
                     : r;
        any = true;
    }
    return around;
}
} // namespace

// --- the public operations ---

bool ocAlignableFullFilterImage::IsFinetuned()
{
    if (!m_Reference)
        return false;
    for (auto* node = m_Reference->m_Decorations.GetFirst(); node; node = node->GetNext())
        if (dynamic_cast<ocAlignRect*>(node->GetData()))
            return true;
    return false;
}

void ocAlignableFullFilterImage::FineTune(ocWindow* window)
{
    if (!m_Reference)
        return;
    ListOfDecorations backup;
    m_Reference->RemoveDecorationsInto(CLASSINFO(ocAlignRect), &backup);
    if (window && window->DiscardDecorations(CLASSINFO(ocAlignRect)) > 0)
    {
        window->SetDecorationsDidChange(true);
        window->UpdateWindow();
    }
    if (m_Document && m_Document->m_TileMethod != 0)
        FineTune3(window);
    else
        FineTune1(window);

    if (ocImageServices::Stopped())
    {
        // An interrupted fine tuning leaves the pair as it was.
        ListOfDecorations made;
        m_Reference->RemoveDecorationsInto(CLASSINFO(ocAlignRect), &made);
        for (ocDecoration* d : made)
            delete d;
        for (ocDecoration* d : backup)
            m_Reference->AddTailDecoration(d);
        if (window)
        {
            window->DiscardDecorations(CLASSINFO(ocAlignRect));
            m_Reference->Decorate(window, CLASSINFO(ocAlignRect));
            window->UpdateWindow();
        }
        return;
    }
    for (ocDecoration* d : backup)
        delete d;
}

int ocAlignableFullFilterImage::DiscardFineTuning(ocWindow* window)
{
    if (!m_Reference)
        return 0;
    ListOfDecorations rectangles;
    m_Reference->RemoveDecorationsInto(CLASSINFO(ocAlignRect), &rectangles);
    const int count = static_cast<int>(rectangles.GetCount());
    for (ocDecoration* d : rectangles)
        delete d;
    if (window)
    {
        ListOfDecorations* list = window->GetDecorationList();
        std::vector<ocDecoration*> shown;
        if (list)
            for (ocDecoration* d : *list)
                if (dynamic_cast<ocAlignRect*>(d))
                    shown.push_back(d);
        for (ocDecoration* d : shown)
        {
            window->RemoveDecoration(d);
            window->SetDecorationsDidChange(true);
            delete d;
        }
        window->UpdateWindow();
    }
    return count;
}

void ocAlignableFullFilterImage::FreeFineTuneFromDecorations()
{
    delete mesh;
    mesh = nullptr;
}

void ocAlignableFullFilterImage::FineTuneFromDecorations()
{
    FreeFineTuneFromDecorations();
    if (!m_Reference)
        return;
    std::vector<ocAlignRect*> rectangles;
    for (auto* node = m_Reference->m_Decorations.GetFirst(); node; node = node->GetNext())
        if (ocAlignRect* r = dynamic_cast<ocAlignRect*>(node->GetData()))
            rectangles.push_back(r);
    if (rectangles.empty())
        return;

    pTiming->Start(StageFineTune);
    const int n = static_cast<int>(rectangles.size());
    std::vector<Voronoi_Site> sites(static_cast<size_t>(n) + 36, Voronoi_Site{0, 0, 0, 0, 0, 0});
    for (int i = 0; i < n; ++i)
    {
        const ocRect r = rectangles[i]->GetRect();
        const ocPoint v = rectangles[i]->m_Vector;
        sites[i] = {(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, i, 0, double(v.x), double(v.y)};
    }
    // A ring of unshifted sites well outside the overlap makes the warp fade out away from it.
    const int ow = OverlapWidth(), oh = OverlapHeight();
    const double cx = m_DeltaX + ow / 2.0, cy = m_DeltaY < 1 ? oh / 2.0 : m_DeltaY + oh / 2.0;
    const int rx = std::max(ow, oh) + ow / 2, ry = std::max(ow, oh) + oh / 2;
    for (int k = 0; k < 36; ++k)
    {
        const double angle = k * 10 * M_PI / 180;
        sites[n + k] = {cx + rx * std::cos(angle), cy + ry * std::sin(angle), n + k, 0, 0.0, 0.0};
    }
    mesh = new CVoronoi(sites.data(), n + 36, -1);
    mesh->SortTrianglesByY();
    lastTriangle = 0;
    pTiming->Stop(StageFineTune);
}

// --- what the two tilings share ---

int ocAlignableFullFilterImage::FineTuneTileSize()
{
    const int shorter = std::min(m_Width, m_Height);
    int t = m_Document && m_Document->m_TileType == 1 ? m_Document->m_TileParam
                                                      : shorter / std::max(m_Document ? m_Document->m_TileParam : 1, 1);
    t = std::max(t, 8);
    return std::min(t, shorter);
}

void ocAlignableFullFilterImage::BeginFineTuning()
{
    savedExposureRatio = m_ExposureRatio;
    savedReferenceFactor = m_ReferenceExposure;
    savedImageFactor = m_Exposure;
    const wxString text = m_ImageCount > 0 && m_ImageCount >= m_ImageNumber
                              ? Cor_String(_("Fine tuning images %1!d! and %2!d! of %3!d!"), m_ImageNumber - 1,
                                           m_ImageNumber, m_ImageCount)
                              : wxString(_("progress~Fine tuning"));
    ocImageServices::ShowProgress(text, ProgressInterrupt, _("fine tuning"));
    pTiming->Start(StageFineTune);
    // The search worker reports nothing of its own: the regions measure the progress.
    m_ProgressActive = false;
    m_ProgressDone = 0;
}

void ocAlignableFullFilterImage::EndFineTuning()
{
    RestoreExposure();
    pTiming->Stop(StageFineTune);
    ocImageServices::HideProgress();
}

void ocAlignableFullFilterImage::RestoreExposure()
{
    m_ExposureRatio = savedExposureRatio;
    m_ReferenceExposure = savedReferenceFactor;
    m_Exposure = savedImageFactor;
}

void ocAlignableFullFilterImage::ReportFineTuning()
{
    if (m_ProgressTotal > 0)
        ocImageServices::UpdateProgress(std::min(1.0, static_cast<double>(m_ProgressDone) / m_ProgressTotal));
}

void ocAlignableFullFilterImage::ComputeRastersForFineTuning()
{
    if (m_Document && m_Document->m_Use45BitPixels == 0)
    {
        const long long total = m_ProgressTotal, done = m_ProgressDone;
        m_Reference->ComputeRaster();
        ComputeRaster();
        m_ProgressTotal = total;
        m_ProgressDone = done;
    }
}

// The shift of this image's region against the reference's at the pair's offset, measured by the
// search worker on the two local pyramids.
ocPoint ocAlignableFullFilterImage::MeasureRegion(RegionPyramids& p)
{
    const int m = SearchSize(p.width, p.height);
    int cx = 0, cy = 0;
    // On a worker the search counts no progress (several run at once); on the calling thread it
    // would count its own steps, which the regions count instead.
    const bool own = !ocWorkerPool::InBand();
    const long long done = own ? m_ProgressDone : 0;
    Align(p.reference, p.image, p.width, p.height, &cx, &cy, false, false, m / 2, m / 4, 0, 100, 100, false);
    if (own)
        m_ProgressDone = done;
    return ocPoint(cx, cy);
}

// What the search found in one region, when it could search it, and what the region held.
struct ocAlignableFullFilterImage::MeasuredRegion
{
    ocPoint shift;
    bool measured = false;
    RegionCounts counts;

    // The measured shift's departure from the parent's, within `maxShift` of it or none.
    ocPoint Deviation(int shiftX, int shiftY, int maxShift) const
    {
        const ocPoint d(shift.x - shiftX, shift.y - shiftY);
        return measured && std::hypot(d.x, d.y) <= maxShift ? d : ocPoint();
    }
};

ocAlignableFullFilterImage::MeasuredRegion ocAlignableFullFilterImage::Measure(RegionPyramids& p)
{
    MeasuredRegion m;
    m.counts = p;
    m.measured = p.Searchable();
    if (m.measured)
        m.shift = MeasureRegion(p);
    return m;
}

bool ocAlignableFullFilterImage::MeasureRegions(const std::vector<ocRect>& references, const std::vector<ocRect>& images,
                                                int stepsEach, std::vector<MeasuredRegion>& measured)
{
    const size_t count = references.size();
    measured.assign(count, MeasuredRegion());
    std::vector<bool> readable(count);
    int width = 0, height = 0;
    for (size_t j = 0; j < count; ++j)
    {
        readable[j] = Inside(references[j], m_Reference) && Inside(images[j], this);
        width = std::max(width, references[j].right - references[j].left);
        height = std::max(height, references[j].bottom - references[j].top);
    }
    const long long base = m_ProgressDone;
    auto report = [&](long long done) {
        m_ProgressDone = base + stepsEach * done;
        ReportFineTuning();
        return !ocImageServices::Stopped();
    };
    auto measure = [&](size_t j, RegionPyramids& p, bool prepared) {
        p.Clear();
        if (readable[j])
            p.Read(m_Reference, references[j], this, images[j], prepared);
        measured[j] = Measure(p);
    };

    if (!AcrossRegions(width, height, count))
    {
        RegionPyramids pyramids;
        for (size_t j = 0; j < count; ++j)
        {
            if (!report(static_cast<long long>(j)))
                return false;
            measure(j, pyramids, false);
        }
        return report(static_cast<long long>(count));
    }
    // Every thread reads and measures one region at a time into pyramids of its own, so that no
    // thread waits for a batch to be read or for the slowest search of a batch.
    const ocRect referenceArea = Around(references, readable), imageArea = Around(images, readable);
    if (referenceArea.right > referenceArea.left)
    {
        m_Reference->PrepareRectangle(referenceArea.left, referenceArea.top, referenceArea.right - referenceArea.left,
                                      referenceArea.bottom - referenceArea.top);
        PrepareRectangle(imageArea.left, imageArea.top, imageArea.right - imageArea.left,
                         imageArea.bottom - imageArea.top);
    }
    // A loop of fewer regions than threads runs on as many threads as regions.
    std::vector<RegionPyramids> slots(std::min(count, static_cast<size_t>(ocWorkerPool::Threads())));
    for (RegionPyramids& p : slots)
        p.Reserve(width, height, CoarsestSide(width, height));
    return ocWorkerPool::ForBands(
        0, static_cast<int>(count), 1,
        [&](int first, int end, int slot) {
            for (int j = first; j < end; ++j)
                measure(static_cast<size_t>(j), slots[static_cast<size_t>(slot)], true);
        },
        report);
}

// A measured rectangle: its vector placed through the pair, kept on the reference and shown in the
// window.
void ocAlignableFullFilterImage::AddFineTuneRect(ocAlignRect* rect, ocPoint vector, ocWindow* window, bool atHead)
{
    SetVector(rect, vector);
    RestoreExposure();
    m_Reference->AddTailDecoration(rect);
    if (!window)
        return;
    ocDecoration* shown = rect->Clone();
    atHead ? window->AddHeadDecoration(shown) : window->AddTailDecoration(shown);
    window->SetDecorationsDidChange(true);
}

// --- arrayed tiles ---

void ocAlignableFullFilterImage::FineTune1(ocWindow* window)
{
    if (!m_Reference)
        return;
    const int t = FineTuneTileSize();
    const int ow = OverlapWidth(), oh = OverlapHeight();
    if (static_cast<double>(ow) / t <= 0.5 || static_cast<double>(oh) / t <= 0.5)
        return;
    const int nx = static_cast<int>(std::floor(static_cast<double>(ow) / t + 0.5));
    const int ny = static_cast<int>(std::floor(static_cast<double>(oh) / t + 0.5));
    const int shorter = std::min(m_Width, m_Height);
    const int W = std::min(std::max(ow / nx, 8), shorter), H = std::min(std::max(oh / ny, 8), shorter);
    if (W < 8 || H < 8)
        return;

    BeginFineTuning();
    ComputeRastersForFineTuning();
    const int dx = m_DeltaX, dy = m_DeltaY;
    const int mx = (ow % W) / 2, top = std::max(0, -dy), y0 = (oh % H) / 2 + top;
    std::vector<ocRect> tiles;
    for (int y = y0; y + H <= top + oh; y += H)
        for (int x = mx; x + W <= ow; x += W)
            tiles.emplace_back(x, x + W, y, y + H);
    m_ProgressTotal = static_cast<long long>(tiles.size());

    // With a window the user watches the rectangles come a few at a time.
    const size_t batch = window ? static_cast<size_t>(2 * ocWorkerPool::Threads()) : tiles.size();
    std::vector<MeasuredRegion> measured;
    for (size_t first = 0; first < tiles.size(); first += batch)
    {
        const size_t count = std::min(batch, tiles.size() - first);
        const std::vector<ocRect> own(tiles.begin() + first, tiles.begin() + first + count);
        std::vector<ocRect> ref;
        for (const ocRect& r : own)
            ref.push_back(Shifted(r, dx, dy));
        // A pair placed by hand with this image left of its reference has tiles beyond it.
        if (!MeasureRegions(ref, own, 1, measured))
            break;
        for (size_t j = 0; j < count; ++j)
        {
            const ocPoint c = measured[j].shift;
            const bool small = (std::abs(c.x) <= W / 4 && std::abs(c.y) <= 3 * H / 8) ||
                               (std::abs(c.x) <= 3 * W / 8 && std::abs(c.y) <= H / 4);
            if (measured[j].measured && small)
                AddFineTuneRect(new ocAlignRect(ref[j].left + 1, ref[j].top + 1, ref[j].right - 2, ref[j].bottom - 2),
                                ocPoint(-c.x, -c.y), window, false);
        }
        if (window)
            window->UpdateWindow();
    }
    EndFineTuning();
}

// --- successive subdivision ---

// A part of a subdivided region: where it lies in the reference and in the image, and the shift
// its parent found.
struct ocAlignableFullFilterImage::SubdivisionPart
{
    ocRect reference, image;
    int shiftX, shiftY;
};

// How a subdivision cuts a side of n pixels: into thirds or into halves.
struct ocAlignableFullFilterImage::Subdivision
{
    int parts;
    // The part's start within the side; part `parts` gives the end.
    int Cut(int j, int n) const
    {
        if (parts == 3)
            return j * n / 3;
        return j == 0 ? 0 : j == 1 ? (n + 1) / 2 : n;
    }
    int Shrunk(int n) const { return parts == 3 ? (n + 2) / 3 : (n + 1) / 2; }
    // The parts of a region of the reference and the same region of the image, cut across the
    // width or across the height, in the order they are measured.
    std::vector<SubdivisionPart> Parts(const ocRect& reference, const ocRect& image, bool acrossWidth) const
    {
        std::vector<SubdivisionPart> cut;
        for (int j = 0; j < parts; ++j)
        {
            SubdivisionPart part{reference, image, 0, 0};
            if (acrossWidth)
            {
                const int n = reference.right - reference.left;
                part.reference.left = reference.left + Cut(j, n);
                part.reference.right = reference.left + Cut(j + 1, n);
                part.image.left = image.left + Cut(j, n);
                part.image.right = image.left + Cut(j + 1, n);
            }
            else
            {
                const int n = reference.bottom - reference.top;
                part.reference.top = reference.top + Cut(j, n);
                part.reference.bottom = reference.top + Cut(j + 1, n);
                part.image.top = image.top + Cut(j, n);
                part.image.bottom = image.top + Cut(j + 1, n);
            }
            cut.push_back(part);
        }
        return cut;
    }
    // Progress steps of the k-th split: two a part (read and measure) over parts^(k + 1) parts.
    long long Steps(int k) const
    {
        long long s = 2 * parts;
        for (int i = 0; i < k; ++i)
            s *= parts;
        return s;
    }
};

void ocAlignableFullFilterImage::FineTune2(ocWindow* window)
{
    Subdivide(window, Subdivision{2});
}

void ocAlignableFullFilterImage::FineTune3(ocWindow* window)
{
    Subdivide(window, Subdivision{3});
}

void ocAlignableFullFilterImage::FineTune2(ocWindow* window, ocRect referenceRegion, ocRect imageRegion, int shiftX,
                                           int shiftY, int maxShift, int splitBits, int levelMask,
                                           ocAlignRect* placeholder)
{
    SubdivideStep(Subdivision{2}, window, referenceRegion, imageRegion, shiftX, shiftY, maxShift, splitBits,
                  levelMask, placeholder);
}

void ocAlignableFullFilterImage::FineTune3(ocWindow* window, ocRect referenceRegion, ocRect imageRegion, int shiftX,
                                           int shiftY, int maxShift, int splitBits, int levelMask,
                                           ocAlignRect* placeholder)
{
    SubdivideStep(Subdivision{3}, window, referenceRegion, imageRegion, shiftX, shiftY, maxShift, splitBits,
                  levelMask, placeholder);
}

void ocAlignableFullFilterImage::Subdivide(ocWindow* window, const Subdivision& division)
{
    if (!m_Reference)
        return;
    const int ow = OverlapWidth(), oh = OverlapHeight();
    if (ow < 1 || oh < 1)
        return;
    const int t = FineTuneTileSize();
    const ocPoint scroll = window ? window->GetScroll() : ocPoint();
    BeginFineTuning();

    // The plan: split the longer side until both are below `parts` tiles, or one is and the region
    // is about square. Bit k of splitBits says whether level k splits the width.
    const int limit = division.parts * t;
    int W = ow, H = oh, splitBits = 0, bit = 1, v = 1, k = 0;
    long long total = 0;
    for (;;)
    {
        const bool narrow = W < limit, low = H < limit;
        const double aspect = static_cast<double>(W) / H;
        if ((narrow && low) || (narrow != low && aspect >= 0.66 && aspect <= 1.5))
            break;
        if (W <= H)
            H = division.Shrunk(H);
        else
        {
            splitBits |= bit;
            W = division.Shrunk(W);
        }
        bit <<= 1;
        total += division.Steps(k++);
        v = (4 * v + 2) / 3;
    }
    m_ProgressTotal = total;
    const int dx = m_DeltaX, dy = m_DeltaY;
    const ocRect reference = dy > 0 ? ocRect(dx, dx + ow, dy, dy + oh) : ocRect(dx, dx + ow, 0, oh);
    const ocRect image = dy > 0 ? ocRect(0, ow, 0, oh) : ocRect(0, ow, -dy, -dy + oh);
    // With a window the user watches the regions go one by one; without, every region of a level
    // is measured at once, which finds the same shifts.
    if (window)
        SubdivideStep(division, window, reference, image, 0, 0, std::max(t, v), splitBits, bit - 1, nullptr);
    else
        SubdivideLevels(division, reference, image, std::max(t, v), splitBits, bit - 1);

    if (window)
        window->ScrollTo(scroll);
    EndFineTuning();
}

namespace
{
// Scrolls the window, where needed on each axis, so that the image point (times the scale) lies in
// its visible area; a point that must be brought in comes to the middle.
void BringIntoView(ocWindow* window, double x, double y, bool centre)
{
    const double scale = window->GetScale();
    const ocPoint scroll = window->GetScroll();
    int w = 0, h = 0;
    window->GetClientSize(&w, &h);
    const int px = static_cast<int>(std::lround(x * scale)), py = static_cast<int>(std::lround(y * scale));
    ocPoint to = scroll;
    if (px < scroll.x || px >= scroll.x + w)
        to.x = centre ? px - w / 2 : px;
    if (py < scroll.y || py >= scroll.y + h)
        to.y = centre ? py - h / 2 : py;
    if (to.x != scroll.x || to.y != scroll.y)
        window->ScrollTo(to);
}

void RemovePlaceholder(ocWindow* window, ocAlignRect*& placeholder)
{
    if (!placeholder)
        return;
    window->RemoveDecoration(placeholder);
    delete placeholder;
    placeholder = nullptr;
}
} // namespace

void ocAlignableFullFilterImage::SubdivideStep(const Subdivision& division, ocWindow* window, ocRect referenceRegion,
                                               ocRect imageRegion, int shiftX, int shiftY, int maxShift,
                                               int splitBits, int levelMask, ocAlignRect* placeholder)
{
    if (window)
        BringIntoView(window, (referenceRegion.left + referenceRegion.right) / 2.0,
                      (referenceRegion.top + referenceRegion.bottom) / 2.0, true);
    ComputeRastersForFineTuning();

    const bool deeper = (levelMask >> 1) != 0;
    const int parts = division.parts;
    const int childMaxShift = maxShift * 3 / 4;
    const std::vector<SubdivisionPart> cut = division.Parts(referenceRegion, imageRegion, splitBits & 1);

    std::vector<RegionPyramids> pyramids(parts);
    std::vector<ocAlignRect*> placeholders(parts, nullptr);
    for (int j = 0; j < parts; ++j)
    {
        if (ocImageServices::Stopped())
            break;
        // A pair placed by hand with this image left of its reference has parts beyond it: they
        // read nothing and count as empty.
        if (Inside(cut[j].reference, m_Reference) && Inside(cut[j].image, this))
            pyramids[j].Read(m_Reference, cut[j].reference, this, cut[j].image, false);
        ++m_ProgressDone;
        ReportFineTuning();
        if (window)
            RemovePlaceholder(window, placeholder);
        if (deeper && window && pyramids[j].BothHoldPicture())
        {
            placeholders[j] = new ocAlignRect(cut[j].reference);
            SetVector(placeholders[j], ocPoint(-shiftX, -shiftY));
            window->AddHeadDecoration(placeholders[j]);
            window->UpdateWindow();
        }
    }

    for (int j = 0; j < parts; ++j)
    {
        if (ocImageServices::Stopped())
            break;
        ++m_ProgressDone;
        RegionPyramids& p = pyramids[j];
        // Parts thinner than the search can halve take their parent's shift.
        const ocPoint deviation = Measure(p).Deviation(shiftX, shiftY, maxShift);
        ReportFineTuning();
        const int sx = shiftX + deviation.x, sy = shiftY + deviation.y;
        if (deeper && p.BothHoldPicture())
        {
            // The step takes the part's placeholder over.
            SubdivideStep(division, window, cut[j].reference, cut[j].image, sx, sy, childMaxShift, splitBits >> 1,
                          levelMask >> 1, placeholders[j]);
            placeholders[j] = nullptr;
            continue;
        }
        if (window)
            RemovePlaceholder(window, placeholders[j]);
        if (!deeper && AddSubdivisionRect(p, cut[j].reference, ocPoint(sx, sy), window))
        {
            BringIntoView(window, cut[j].reference.left + 1, cut[j].reference.top + 1, false);
            window->UpdateWindow();
        }
    }
    // Placeholders the interruption passed over, this step's own included.
    if (window)
    {
        RemovePlaceholder(window, placeholder);
        for (ocAlignRect*& shown : placeholders)
            RemovePlaceholder(window, shown);
    }
}

bool ocAlignableFullFilterImage::AddSubdivisionRect(const RegionCounts& p, const ocRect& r, ocPoint shift,
                                                    ocWindow* window)
{
    // A part too thin to hold a rectangle inside its border gets none.
    if (!p.Measurable() || p.width <= 2 || p.height <= 2)
        return false;
    AddFineTuneRect(new ocAlignRect(ocPoint(r.left + 1, r.top + 1), ocSize(r.right - r.left - 2, r.bottom - r.top - 2)),
                    ocPoint(-shift.x, -shift.y), window, true);
    return window != nullptr;
}

void ocAlignableFullFilterImage::SubdivideLevels(const Subdivision& division, ocRect referenceRegion,
                                                 ocRect imageRegion, int maxShift, int splitBits, int levelMask)
{
    ComputeRastersForFineTuning();
    // Every level lists its parts in the order the step-by-step walk meets them, so the
    // rectangles come out in the same order.
    std::vector<SubdivisionPart> level{{referenceRegion, imageRegion, 0, 0}};
    for (; !level.empty(); maxShift = maxShift * 3 / 4, splitBits >>= 1, levelMask >>= 1)
    {
        std::vector<SubdivisionPart> parts;
        for (const SubdivisionPart& region : level)
            for (SubdivisionPart part : division.Parts(region.reference, region.image, splitBits & 1))
            {
                part.shiftX = region.shiftX;
                part.shiftY = region.shiftY;
                parts.push_back(part);
            }
        level.clear();
        const bool deeper = (levelMask >> 1) != 0;
        std::vector<ocRect> references, images;
        for (const SubdivisionPart& part : parts)
        {
            references.push_back(part.reference);
            images.push_back(part.image);
        }
        std::vector<MeasuredRegion> measured;
        if (!MeasureRegions(references, images, 2, measured))
            return;
        for (size_t j = 0; j < parts.size(); ++j)
        {
            SubdivisionPart part = parts[j];
            const ocPoint deviation = measured[j].Deviation(part.shiftX, part.shiftY, maxShift);
            part.shiftX += deviation.x;
            part.shiftY += deviation.y;
            if (deeper && measured[j].counts.BothHoldPicture())
                level.push_back(part);
            else if (!deeper)
                AddSubdivisionRect(measured[j].counts, part.reference, ocPoint(part.shiftX, part.shiftY), nullptr);
        }
    }
}
