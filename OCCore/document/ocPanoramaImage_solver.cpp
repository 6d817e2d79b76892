// The stitching-point camera solver over the whole panorama: every pair's camera fitted to its
// points, the lens and tilts applied through the camera setters, every pair's offset taken from
// its points and every point's disagreement with the others written back.
#include "document/ocPanoramaImage.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignRect.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocStitchDecoration.h"
#include "decorations/ocWindow.h"
#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cmath>

namespace
{
// Start and Stop of the solver's timing both name this stage, so a run must leave
// DetectFromMarkers through its end.
const int kSolverStage = 14;
} // namespace

// Code in this run that reads or writes a pair's points has to go through this list. While the
// window handed to DetectFromMarkers shows the pair that begins with left, the image's own list
// would be out of date; with no window set, the image's own list is the answer.
ListOfDecorations* ocPanoramaImage::PairList(ocAlignableImage* left)
{
    // The view of a pair edits clones of its points: they are the current ones.
    if (m_SimplexWindow && m_SimplexAlignImage && m_SimplexAlignImage->m_Left == left)
        return m_SimplexWindow->GetDecorationList();
    return left->GetDecorations();
}

// Fills both arrays in step, so thisSpots[i] and thatSpots[i] are one feature seen in the left and
// the right image, in source coordinates. Undefined points are skipped and points beyond capacity
// are left out. The result is the number written, 0 for a pair without points.
int ocPanoramaImage::GetPairMarkers(ocAlignableImage* left, Vector2* thisSpots, Vector2* thatSpots, int capacity)
{
    int n = 0;
    for (ocDecoration* decoration : *PairList(left))
    {
        ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration);
        if (!point || !point->IsDefined() || n >= capacity)
            continue;
        thisSpots[n] = point->GetThisSpotSource();
        thatSpots[n] = point->GetThatSpotSource();
        ++n;
    }
    return n;
}

// The annealing first runs from the m_SimplexStart that the caller has set. If it fails, the least
// squares result becomes the start and the annealing runs once more in the same mode, so true
// means that m_SimplexResult comes from the annealing. The start may have moved on return, and a
// caller sets it again for the next pair.
bool ocPanoramaImage::SolvePair(ocAlignableImage* left, ocAlignableImage* right, int mode)
{
    m_SimplexThis = left;
    m_SimplexThat = right;
    m_SimplexMode = mode;
    if (DetectBySimplexAnnealing())
        return true;
    // A closed-form estimate is only ever a new start point.
    if (!DetectByLinearLeastSquares())
        return false;
    m_SimplexStart = m_SimplexResult;
    return DetectBySimplexAnnealing();
}

// The caller's flag goes in by reference so that the display opens at most once in a run;
// DetectFromMarkers hides it at the end if the flag is set.
void ocPanoramaImage::ShowSolverProgress(bool& shown)
{
    if (shown)
        return;
    app->ShowProgress(0.0, _("Analyzing the stitching points").wc_str(), 0, wxString(), wxString());
    shown = true;
}

// The solver's focal length is not in the image's pixels: it is converted for scaleFrom before the
// setter gets it. SweepFromMiddle goes the other way with FilmFocalLength.
void ocPanoramaImage::ApplyLensOf(const ocSimplexVector& v, ocAlignableImage* scaleFrom)
{
    SetFocalLength(AppliedPixelFocalLength(scaleFrom, v.focalLength), UpdateDocument, nullptr);
    SetBarrelAmount(v.barrel, UpdateDocument, nullptr);
}

void ocPanoramaImage::ApplyTilt(ocAlignableImage* image, double pitch, double roll)
{
    SetPitch(image, pitch, true, nullptr);
    SetRoll(image, roll, true, nullptr);
}

// Pairs without a stored result are solved one by one and the valid results averaged. The
// semi-automatic method then puts the mean on every image, the manual one starts SweepFromMiddle
// from it; the manual-document method goes straight to the sweep. The m_Simplex members carry the
// inputs between the helpers and are cleared at the end.
bool ocPanoramaImage::DetectFromMarkers(StitchingMethod method, double focalLength, Confidence confidence,
                                        bool barrel, ocWindow* window)
{
    if (method == StitchAutomatic)
        return false;
    pTiming->Start(kSolverStage);
    // PairList and PlacePair ask these two members whether a pair is on show, so they are set
    // before the first point is read.
    m_SimplexWindow = window;
    m_SimplexAlignImage = AlignViewOf(window);
    m_SimplexThis = m_SimplexThat = nullptr;

    LoadSimplexSettings(method, focalLength, confidence, barrel);
    const double fl0 = StartFocalLength(focalLength, confidence);
    m_SimplexMarkerEpsilon =
        method == StitchSemiAutomatic ? rSimplexMarkerEpsilonSemiautomatic : rSimplexMarkerEpsilonManualPass1;

    const std::vector<ocAlignableImage*> images = Wrappers();
    const int count = static_cast<int>(images.size());
    int total = 0;
    for (int i = 0; i < count; ++i)
    {
        // The total has one unit for each pair without a stored result and, in the manual method,
        // one more for each pair of the sweep: 5 images with nothing stored give 4 + 4 = 8 units.
        if (i + 1 < count && !images[i]->m_SimplexPair.valid)
            ++total;
        // Just the count is kept; it decides later whether a pair has points enough to open the
        // progress display.
        Vector2 a[MaxMarkers], b[MaxMarkers];
        images[i]->m_DefinedMarkers = GetPairMarkers(images[i], a, b, MaxMarkers);
        if (method == StitchSemiAutomatic)
            images[i]->m_SimplexSolved = false;
    }
    if (method == StitchManual)
        total += count - 1;

    bool shown = false, changed = false, result = false;
    int solved = 0;
    // Pairs are counted while the display is still hidden too, so that the fraction is right when
    // it opens later.
    auto progress = [&]() {
        ++solved;
        if (shown && total > 0)
            app->UpdateProgress(double(solved) / total);
    };

    ocSimplexVector mean{true, 0, 0, 0, 0, 0, 0, 0};
    int valid = 0;
    if (method != StitchManualDocument)
    {
        for (int k = 1; k < count; ++k)
        {
            ocAlignableImage* L = images[k - 1];
            ocAlignableImage* R = images[k];
            if (L->m_SimplexPair.valid)
                wxLogDebug("%d. Using stored results from previous optimization.\n", k);
            else
            {
                const bool pairMode = method == StitchSemiAutomatic || fSimplexDetectPairsInManualMode;
                // Every pair starts from the same lens and zero tilts, because the solve before
                // may have moved the start point.
                m_SimplexStart = ocSimplexVector{true, fl0, 0, 0, 0, 0, 0, 0};
                m_SimplexMode = pairMode ? 0 : 2;
                if (L->m_DefinedMarkers >= MarkersRequiredForSimplexAnnealing())
                    ShowSolverProgress(shown);
                bool ok = SolvePair(L, R, m_SimplexMode);
                ocSimplexVector pair = m_SimplexResult;
                if (ok && method == StitchManual && fSimplexDetectPairsInManualMode && fSimplexDetectRightInManualMode)
                {
                    // The second pass starts from the result of the first. If it fails, ok stays
                    // true and the first result is kept.
                    m_SimplexStart = pair;
                    m_SimplexMode = 2;
                    if (DetectBySimplexAnnealing())
                        pair = m_SimplexResult;
                }
                if (ok)
                {
                    if (!(L->m_SimplexPair.valid && L->m_SimplexPair.SameParameters(pair)))
                    {
                        L->m_SimplexPair = pair;
                        changed = true;
                    }
                    if (method == StitchSemiAutomatic)
                        L->m_SimplexSolved = true;
                    wxLogDebug("%d. Simplex optimization succeeded.\n", k);
                }
                if (!L->m_SimplexPair.valid)
                {
                    wxLogDebug("%d. Optimization failed.\n", k);
                    // A pair that was solved before and fails now is a change as well: the manual
                    // sweep has to run again, as the mean no longer includes it.
                    if (L->m_SimplexSolved)
                        changed = true;
                    L->m_SimplexSolved = false;
                }
                progress();
            }
            if (L->m_SimplexPair.valid)
            {
                mean += L->m_SimplexPair;
                ++valid;
                if (method == StitchSemiAutomatic)
                    L->m_SimplexSolved = true;
            }
        }
        if (valid > 0)
        {
            // The flag of the sum is set aside during the division and put back, so the mean is
            // exactly as valid as the sum was.
            const bool allValid = mean.valid;
            mean /= valid;
            mean.valid = allValid;
        }
    }

    if (method != StitchManualDocument && valid == 0)
        result = false;
    else if (method == StitchSemiAutomatic)
    {
        // One lens and one tilt serve all images here: left pitches of 1, 2 and 3 degrees in three
        // valid pairs put a pitch of 2 on each image.
        ApplyLensOf(mean, images.back());
        for (ocAlignableImage* image : images)
        {
            ApplyTilt(image, mean.thisPitch, mean.thisRoll);
            image->m_SimplexApplied = mean;
        }
        result = true;
    }
    else
    {
        // This is set even when the sweep is skipped, because EvaluatePoints rates the points with
        // it too.
        m_SimplexMarkerEpsilon = rSimplexMarkerEpsilonManualPass2;
        // If all pairs came from stored results, nothing has changed and the tilts already on the
        // images stand; the method still reports success.
        if (count > 0 && (method == StitchManualDocument || changed))
        {
            ShowSolverProgress(shown);
            SweepFromMiddle(method, images, mean, progress);
        }
        result = count > 0;
    }
    if (result)
    {
        if (m_Document)
            m_Document->Modify(true);
        if (window)
            window->Invalidate();
    }

    // The points are warped with the final lens and tilts, so this comes after them. It also has
    // to come before the window members are cleared, since the pair on show is reached through
    // them. It runs after a failed solve as well.
    EvaluatePoints(images);
    if (m_SimplexWindow)
        RefreshView(m_SimplexAlignImage, true);
    m_SimplexWindow = nullptr;
    m_SimplexAlignImage = nullptr;
    m_SimplexThis = m_SimplexThat = nullptr;
    if (shown)
        app->HideProgress();
    pTiming->Stop(kSolverStage);
    return result;
}

// The middle image's tilt is fixed first and the sweep works outwards from it, so that each pair
// has one image of known tilt and one to solve. The tilts are gathered in a table and applied
// together at the end. At least one image is required, because images[mid] is read at once; 4 and
// 5 images both have their middle at index 2.
void ocPanoramaImage::SweepFromMiddle(StitchingMethod method, const std::vector<ocAlignableImage*>& images,
                                      ocSimplexVector mean, const std::function<void()>& progress)
{
    const int count = static_cast<int>(images.size());
    const int mid = count / 2;
    ocAlignableImage* M = images[mid];
    if (method == StitchManual)
    {
        ApplyLensOf(mean, M);
        ApplyTilt(M, mean.thisPitch, mean.thisRoll);
        M->m_SimplexApplied = mean;
    }
    else
    {
        // No averaged pairs exist in the document method: the middle image gets a pitch of 0 and
        // keeps its roll, and the focal length starts at 1000.
        SetPitch(M, 0.0, true, nullptr);
        mean = ocSimplexVector{true, 1000.0, 0, 0, 0, M->m_Roll, M->m_Roll, 0};
    }
    std::vector<ocSimplexVector> table(count);
    m_SimplexStart = ocSimplexVector{true, mean.focalLength, mean.barrel, M->m_Pitch, M->m_Pitch,
                                     M->m_Roll, M->m_Roll, 0};
    M->m_SimplexApplied = table[mid] = m_SimplexStart;
    wxLogDebug("%d. %.2lf %.2lf\n", mid, M->m_Pitch, M->m_Roll);
    // The marks of an earlier sweep are wiped, so that a pair that fails this time does not pass
    // for solved.
    for (int k = 0; k < count; ++k)
    {
        if (k != mid)
            images[k]->m_SimplexApplied.valid = false;
        images[k]->m_SimplexSolved = false;
    }
    ApplyLensOf(m_SimplexStart, M);

    // SweepPair leaves its last result in m_SimplexStart, so the start is rebuilt from the middle
    // image before each direction. Without that, the way to the last image would begin with the
    // tilt of the first.
    auto reload = [&]() {
        const bool document = method == StitchManualDocument;
        m_SimplexStart = ocSimplexVector{true, document ? 1000.0 : FilmFocalLength(M, M->m_FocalLength),
                                         document ? 0.0 : M->m_BarrelAmount, M->m_Pitch, M->m_Pitch,
                                         M->m_Roll, M->m_Roll, 0};
    };

    // Towards the first image the right image of each pair is known, towards the last the left.
    reload();
    // With 5 images this direction solves the pairs (1,2) and (0,1), the next one (2,3) and (3,4).
    for (int l = mid - 1; l >= 0; --l)
    {
        table[l] = SweepPair(images[l], images[l + 1], method == StitchManual ? 3 : 5, true, l + 1, l);
        progress();
    }
    reload();
    for (int r = mid + 1; r < count; ++r)
    {
        table[r] = SweepPair(images[r - 1], images[r], method == StitchManual ? 4 : 6, false, r, r);
        progress();
    }

    // A closed circle: the repeat of the first image must come out where the first one is.
    if (m_ConnectEnds && count > 1)
    {
        const double dP = table[count - 1].thisPitch - table[0].thisPitch;
        const double dR = table[count - 1].thisRoll - table[0].thisRoll;
        for (int k = 0; k < count; ++k)
        {
            // The gap is spread evenly with the middle image at rest. With 5 images and dP = 4,
            // the corrections are +2, +1, 0, -1 and -2, so the last pitch drops by 2, the first
            // rises by 2 and the gap of 4 is closed.
            table[k].thisPitch -= dP * (k - mid) / (count - 1);
            table[k].thisRoll -= dR * (k - mid) / (count - 1);
        }
    }
    for (int k = 0; k < count; ++k)
    {
        ApplyTilt(images[k], table[k].thisPitch, table[k].thisRoll);
        wxLogDebug("%d. %.2lf %.2lf\n", k, table[k].thisPitch, table[k].thisRoll);
    }
}

// On entry m_SimplexStart holds the known image's tilt. On return it holds the tilt of the image
// just reached, in the fields of both sides, so the caller can read thisPitch and thisRoll
// whichever way it sweeps.
ocSimplexVector ocPanoramaImage::SweepPair(ocAlignableImage* L, ocAlignableImage* R, int mode, bool leftUnknown,
                                           int pairIndex, int imageIndex)
{
    m_SimplexThis = L;
    m_SimplexThat = R;
    m_SimplexMode = mode;
    const bool solved = DetectBySimplexAnnealing();
    if (solved)
    {
        m_SimplexStart = m_SimplexResult;
        // A pair's result is kept on its left image in both directions, as m_SimplexPair is.
        L->m_SimplexApplied = m_SimplexResult;
        L->m_SimplexSolved = true;
    }
    // v is the member itself, not a copy: the writes below are what the next pair starts from. The
    // four references let one body serve both directions.
    ocSimplexVector& v = m_SimplexStart;
    double& pitch = leftUnknown ? v.thisPitch : v.thatPitch;
    double& roll = leftUnknown ? v.thisRoll : v.thatRoll;
    double& knownPitch = leftUnknown ? v.thatPitch : v.thisPitch;
    double& knownRoll = leftUnknown ? v.thatRoll : v.thisRoll;
    if (solved)
        wxLogDebug("%d. Simplex optimization succeeded. %.1lf %.1lf\n", pairIndex, pitch, roll);
    else
    {
        // A failed pair takes its known neighbour's tilt, so that the chain goes on.
        pitch = knownPitch;
        roll = knownRoll;
        wxLogDebug("%d. Optimization failed.\n", pairIndex);
    }
    wxLogDebug("%d. %.2lf %.2lf\n", imageIndex, pitch, roll);
    // The image just solved is the known one of the next pair; both tilt fields now hold it.
    knownPitch = pitch;
    knownRoll = roll;
    return v;
}

// Each pair's spots are warped with the lens and tilts the images have now; from them come the
// pair's offset and then each point's error.
void ocPanoramaImage::EvaluatePoints(const std::vector<ocAlignableImage*>& images)
{
    for (size_t k = 1; k < images.size(); ++k)
    {
        ocAlignableImage* L = images[k - 1];
        ocAlignableImage* R = images[k];
        ListOfDecorations* list = PairList(L);
        std::vector<ocStitchDecoration*> points;
        std::vector<Vector2> w1, w2;
        for (ocDecoration* decoration : *list)
        {
            ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(decoration);
            if (!point || !point->IsDefined())
                continue;
            points.push_back(point);
            w1.push_back(L->ToWarped(point->GetThisSpotSource()));
            w2.push_back(R->ToWarped(point->GetThatSpotSource()));
            // A lone point has no other to disagree with and keeps this 0; errors are worked out
            // from two points on.
            point->SetRelativeError(0.0);
        }
        const int n = static_cast<int>(points.size());
        int ix, iy;
        if (MarkerOffset(w1.data(), w2.data(), n, &ix, &iy))
            PlacePair(L, R, ix, iy);
        if (n >= 2)
        {
            std::vector<double> errors(n);
            RelativeErrors(w1.data(), w2.data(), n, m_SimplexMarkerEpsilon, errors.data());
            for (int i = 0; i < n; ++i)
                points[i]->SetRelativeError(errors[i]);
        }
        // Fine-tune rectangles follow the new offset.
        for (ocDecoration* decoration : *list)
            if (dynamic_cast<ocAlignRect*>(decoration))
                R->UpdateVector(decoration);
    }
}

void ocPanoramaImage::PlacePair(ocAlignableImage* L, ocAlignableImage* R, int ix, int iy)
{
    // The pair on show moves through its view.
    if (m_SimplexAlignImage && m_SimplexAlignImage->m_Left == L && m_SimplexAlignImage->m_Right == R)
    {
        m_SimplexAlignImage->SetOffset(ix, iy, false);
        return;
    }
    LimitOffset(L->m_Width, L->m_Height, &ix, &iy);
    // The comparison comes after the limit, so a pair that ends where it was does not mark the
    // document as modified.
    if (ix == R->m_DeltaX && iy == R->m_DeltaY)
        return;
    R->m_DeltaX = ix;
    R->m_DeltaY = iy;
    // Both midpoints are one spot of the overlap, halfway along the offset. With an offset of
    // (600, 20) it lies at (300, 10) in the left image and, as the right one is shifted by the
    // whole offset, at 300 - 600 = -300 and 10 - 20 = -10 in the right.
    R->m_ReferenceMidpoint = L->ToSource(Vector2(ix * 0.5, iy * 0.5));
    R->m_SourceMidpoint = R->ToSource(Vector2(-ix * 0.5, -iy * 0.5));
    if (m_Document)
        m_Document->Modify(true);
}

