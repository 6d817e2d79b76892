// The stitch: wrapping the photographs, black levels, camera roll, lens refinement on the central
// pair, alignment and fine tuning of every pair, the partial stitch of photographs that do not
// close the circle asked for, the exposure chain and the render; and the single stages that
// repeat part of it over every pair.
#include "document/ocPanoramaImage.h"

#include "align/ocAlignableFlatSourceImage.h"
#include "decorations/ocSeam.h"
#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocSettingRanges.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "services/ocWorkerPool.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const int kStitchStage = 2;

// A step of the progress display's list, named by its translated text without a "context~"
// prefix.
wxString Step(const wxString& translated)
{
    // "wizard~Blend" becomes "Blend"; a text without a tilde passes unchanged. Start, complete and
    // reset calls must all use the stripped text to name the same step.
    const int tilde = translated.Find('~');
    return tilde == wxNOT_FOUND ? translated : translated.Mid(tilde + 1);
}

// Accepts null, so callers can pass the previous wrapper of a loop that has only just begun.
void Release(ocAlignableImage* wrapper)
{
    if (!wrapper)
        return;
    wrapper->FreeFilteredImages();
    wrapper->SwapOut(true);
}

// True for an interrupt and for a cancel alike. Optional work is skipped on this test, while
// Cancelled is the one that gives up the alignment loop.
bool Stopped()
{
    return app->Progress() != 0;
}

bool Cancelled()
{
    return app->Progress() == 2;
}

// The lens values a stitch refines, as the panorama or its document holds them.
struct RefinedLens
{
    double focalLength, barrel, falloffAmount, falloffSize;
};

template <typename Holder>
RefinedLens LensOf(const Holder& h)
{
    return RefinedLens{h.m_FocalLength, h.m_BarrelAmount, h.m_FalloffAmount, h.m_FalloffSize};
}

// The panorama holds the focal length in pixels and the document holds it in film units, so each
// holder must get back the values that were read from itself.
template <typename Holder>
void Restore(Holder& h, const RefinedLens& lens)
{
    h.m_FocalLength = lens.focalLength;
    h.m_BarrelAmount = lens.barrel;
    h.m_FalloffAmount = lens.falloffAmount;
    h.m_FalloffSize = lens.falloffSize;
}
} // namespace

// Notes in the wizard's settings what this stitch was made with. Each section has a flag of its
// own, set just when the section is filled in; the document must exist, which Stitch checks first.
void ocPanoramaImage::RecordStitchSettings(bool useDocumentCamera)
{
    ocPanoramaDoc* d = m_Document;
    ocWizSettings& s = m_WizSettings;
    const StitchingMethod m = m_StitchingMethod;
    s.m_MethodSet = true;
    s.m_StitchingMethod = m;
    // The automatic method takes its camera from the document whatever the caller says; the
    // manual-document method does so in no case.
    if ((useDocumentCamera && m != StitchManualDocument) || m == StitchAutomatic)
    {
        s.m_CameraSet = true;
        CameraSectionFromDocument();
        s.m_AutoBarrelCorrection = d->m_AutoBarrelCorrection;
        s.m_AutoFalloffCorrection = d->m_AutoFalloffCorrection;
    }
    s.m_QualitySet = true;
    s.m_AutoExposure = d->m_AutoExposure;
    s.m_AutoCorrection = d->m_AutoCorrection;
    s.m_Brightness = d->m_Brightness;
    s.m_AutoFineTune = d->m_AutoFineTune;
    s.m_AutoImproveQuality = false;
    if (m != StitchManualDocument)
    {
        s.m_KindSet = true;
        s.m_PanoramaType = wxS("Image file only");
        s.m_360DegreePanorama = m_ConnectEnds;
        s.m_Projection = m_Projection;
    }
}

// Entries that are wrapped already are left alone, so a second stitch can call this again. Each
// new wrapper is given the one made before it.
void ocPanoramaImage::WrapPhotographs()
{
    ocAlignableImage* made = nullptr;
    for (wxListOfImagesNode* node = m_Sources.GetFirst(); node; node = node->GetNext())
    {
        ocImage* entry = node->GetData();
        if (!entry || dynamic_cast<ocAlignableImage*>(entry))
            continue;
        made = NewWrapper(entry, m_FilmPlane, made, -1);
        node->SetData(made);
    }
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    // If the first and last wrappers share a photograph, the circle is closed already and no
    // second repeat is added. A single photograph is its own first and last, so it gets no repeat
    // either.
    if (!m_ConnectEnds || wrappers.empty() || wrappers.front()->m_Source == wrappers.back()->m_Source)
        return;
    // The repeat of the first photograph closes the circle after the last wrapper.
    m_Sources.Append(NewWrapper(wrappers.front()->m_Source, m_FilmPlane, wrappers.back(), -1));
}

// Fewer than two wrappers, or a first one without a photograph, count as the same size; a later
// wrapper without a photograph makes the answer false.
bool ocPanoramaImage::SameSizedPhotographs()
{
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    if (wrappers.size() < 2 || !wrappers.front()->m_Source)
        return true;
    const ocImage* first = wrappers.front()->m_Source;
    for (ocAlignableImage* w : wrappers)
        if (!w->m_Source || w->m_Source->m_Width != first->m_Width || w->m_Source->m_Height != first->m_Height)
            return false;
    return true;
}

// Levels set by the user win. If none is set, one level for all three channels is found from the
// histogram of the central pair. False means that the user stopped it, and the pair has then been
// released; with 45 bit pixels switched off the levels stay 0.
bool ocPanoramaImage::BlackLevels(ocAlignableImage* left, ocAlignableImage* right, int levels[3])
{
    ocPanoramaDoc* d = m_Document;
    levels[0] = levels[1] = levels[2] = 0;
    if (!d->m_Use45BitPixels)
        return true;
    const ocColorCorrection& c = d->m_ColorCorrection;
    // A negative is dark at the top of the scale, so its untouched threshold is 65535 rather than
    // 0.
    const int unset = c.m_Negative ? 65535 : 0;
    // Colour settings beyond any the dialog makes put the thresholds past the samples' scale.
    for (int k = 0; k < 3; ++k)
        levels[k] = ocSettingRange::kBlackLevel.Clamp(c.m_BlackThreshold[k]);
    // One channel moved from its untouched value is enough to count as the user's own setting; the
    // other two are then taken as they are.
    if (levels[0] != unset || levels[1] != unset || levels[2] != unset)
        return true;

    // One histogram a thread; counts add up the same in any order.
    const size_t values = 65536;
    std::vector<long long> counts(values * ocWorkerPool::Threads(), 0);
    for (ocAlignableImage* w : {right, left})
    {
        ocImage* photo = w ? w->m_Source : nullptr;
        // A missing or empty photograph is passed over, and so is one whose turn comes after a
        // stop. The rows are later reached from this one pointer, which needs them to lie one
        // after another in memory.
        const unsigned short* pixels = photo && photo->m_Height > 0 && !Stopped() ? photo->ScanLine(0) : nullptr;
        if (!pixels)
            continue;
        const size_t samples = static_cast<size_t>(photo->m_Width) * 3;
        ocWorkerPool::ForBands(
            0, photo->m_Height, ocWorkerPool::BandRows(photo->m_Width),
            [&](int first, int end, int slot) {
                // Each thread slot counts in its own stretch of 65536 entries, so no two threads
                // write to the same counter and no lock is needed.
                long long* count = counts.data() + values * slot;
                for (const unsigned short* line = pixels + first * samples; line < pixels + end * samples; ++line)
                    ++count[*line];
            },
            [](long long) { return !Stopped(); });
    }
    std::vector<long long> count(values, 0);
    // The remainder is the sample value and the quotient the thread slot, which folds the separate
    // histograms into one.
    for (size_t i = 0; i < counts.size(); ++i)
        count[i % values] += counts[i];
    if (Stopped())
    {
        Release(left);
        Release(right);
        return false;
    }
    long long s = 0;
    // The two lowest and two highest values are left out of the total and of the search below, so
    // clipped samples do not shift the level.
    for (int v = 2; v <= 65533; ++v)
        s += count[v];
    // This is half a percent of the counted samples: 2000 samples give t = 10.
    long long t = s / 200;
    int level;
    if (!c.m_Negative)
    {
        // Samples are used up from the dark end until the half percent is exceeded. With t = 10
        // and counts of 4, 5 and 3 at the values 2, 3 and 4, t goes to 6, 1 and -2, so v stops at
        // 4 and the level is 5.
        int v = 2;
        while (v <= 65533 && (t -= count[v]) >= 0)
            ++v;
        level = std::min(v + 1, 65533);
    }
    else
    {
        // The same search from the other end: those counts at 65533, 65532 and 65531 stop at 65531
        // and give the level 65530.
        int v = 65533;
        while (v >= 2 && (t -= count[v]) >= 0)
            --v;
        level = std::max(v - 1, 2);
    }
    levels[0] = levels[1] = levels[2] = level;
    return true;
}

// Adds up the offsets between neighbours over the whole row and turns the sum into one angle. The
// copies are its own and have no effect on the wrappers. The black levels have to be known before
// the call, since the copies are aligned with them.
double ocPanoramaImage::DetectRoll(const int black[3])
{
    ocPanoramaDoc* d = m_Document;
    const bool useMarkers = m_StitchingMethod != StitchAutomatic;
    double sumX = 0, sumY = 0;
    ocAlignableFullFilterImage* previous = nullptr;
    for (ocAlignableImage* w : Wrappers())
    {
        // A lens-less copy of each photograph, aligned to the one before: the vertical drift
        // over the whole row shows how the camera was turned.
        ocAlignableFullFilterImage* t = new ocAlignableFullFilterImage(w->m_Source);
        t->m_Type = wxS("warped");
        t->SetDocument(d);
        t->SetColor(&d->m_ColorCorrection);
        t->SetReferenceImage(previous);
        std::copy(black, black + 3, t->m_BlackLevel);
        t->m_AutoExposure = d->m_AutoExposure;
        t->m_CenterWeighted = d->m_CenterWeightedAlignment;
        if (previous)
        {
            t->Align(useMarkers);
            sumX += t->m_DeltaX;
            sumY += t->m_DeltaY;
            // The copy before is needed until this one is aligned to it and is freed right after,
            // so that two copies at most exist at a time.
            delete previous;
        }
        else
        {
            t->m_DeltaX = t->m_DeltaY = 0;
            t->m_ReferenceMidpoint = t->m_SourceMidpoint = Vector2(0, 0);
        }
        previous = t;
    }
    delete previous;
    return RollFromDrift(sumX, sumY);
}

// The angle is in degrees, opposite in sign to the drift and held within 5 either way. A drift of
// -70 over a row of 2000 gives about +2.0; one of 400 would give -11.3 and is cut to -5.
double ocPanoramaImage::RollFromDrift(double sumX, double sumY)
{
    // A single photograph gives a sum of 0, and a row that does not advance to the right has no
    // usable slope. No roll is assumed then, and the division by zero is avoided.
    if (sumX < 1)
        return 0.0;
    return std::clamp(-std::atan(sumY / sumX) * 180 / M_PI, -5.0, 5.0);
}

// The roll is touched just when the stitch detected one, so that tilts solved from stitching
// points survive. The focal length comes from the panorama and not from lens, so m_FocalLength
// must be up to date before the call.
void ocPanoramaImage::ApplyLens(ocAlignableImage* w, const LensValues& lens)
{
    if (lens.setRoll)
        w->m_Roll = lens.roll;
    w->m_FocalLength = m_FocalLength;
    w->m_BarrelAmount = lens.barrel;
    w->m_FalloffAmount = lens.falloffAmount;
    w->m_FalloffSize = lens.falloffSize;
    std::copy(lens.black, lens.black + 3, w->m_BlackLevel);
    w->SetProjection(m_Projection);
    w->m_AutoExposure = lens.autoExposure;
    w->m_CenterWeighted = m_Document->m_CenterWeightedAlignment;
}

// All three forms of the picture have to go together after a change of lens, or a warp made with
// the old lens could be used again.
void ocPanoramaImage::ForgetPixels(ocAlignableImage* w)
{
    w->InvalidateRaw();
    w->InvalidateRaster();
    w->ForgetSavedFile();
}

// The focal length is missing here because the panorama already holds the one in use.
void ocPanoramaImage::TakeLens(const LensValues& lens)
{
    m_BarrelAmount = lens.barrel;
    m_FalloffAmount = lens.falloffAmount;
    m_FalloffSize = lens.falloffSize;
    m_AutoExposure = lens.autoExposure;
}

// Aligns the two central photographs with the starting lens and refines from that pair. The result
// is the user's answer, wxID_YES also when nothing was asked. Just wxID_CANCEL ends the stitch; No
// and a failed refinement go on with the lens taken from the argument.
int ocPanoramaImage::RefineCentralPair(ocAlignableImage* left, ocAlignableImage* right, Confidence confidence,
                                       bool refineBarrel, bool refineFalloff, const LensValues& lens)
{
    ocPanoramaDoc* d = m_Document;
    app->StartProgressStep(Step(_("Refine focal length, barrel correction and/or falloff correction")));
    // With nothing known about the lens, the search starts from a long focal length: 8 times the
    // shorter side, so 24000 pixels for a photograph of 4000 by 3000.
    if (confidence == ConfidenceDetect && left->m_Source)
        m_FocalLength = 8.0 * std::min(left->m_Source->m_Width, left->m_Source->m_Height);
    for (ocAlignableImage* w : Wrappers())
    {
        ApplyLens(w, lens);
        ForgetPixels(w);
    }
    // The common size is set once all wrappers have the lens, and before the pair is aligned.
    SetAlignableSize();
    right->Align(m_StitchingMethod != StitchAutomatic);
    // Refinement reads the photographs, never these warps, and the stitch warps every photograph
    // again with the lens it finds: the pair's pixels are dropped, not written to swap files that
    // nothing would read.
    ForgetPixels(left);
    ForgetPixels(right);
    Release(left);
    Release(right);

    int answer = wxID_YES;
    // The question comes up below a fifth of the width. With a width of 3000 and an offset of 2550
    // the overlap is 450, less than 600, and the message says 15%.
    const int w = right->m_Width, overlap = w - right->m_DeltaX;
    if (overlap < w / 5)
    {
        const wxString text = Cor_Message(
            _("The central pair of images overlap by %1!d!%%. For best results from focal length refinement you "
              "should have between 20%% and 80%% overlap. Refine focal length anyway?\n\nYes -- Refine focal "
              "length and stitch.\nNo -- Stitch without refining focal length.\nCancel -- Cancel stitching."),
            static_cast<int>(std::nearbyint(overlap * 100.0 / w)));
        answer = app->MessageBox(text, wxYES_NO | wxCANCEL | wxICON_QUESTION, wxID_YES);
    }
    if (answer == wxID_CANCEL)
        return answer;
    // This comes before the answer No is handled, so that without refinement the panorama goes on
    // with the same values the pair was aligned with.
    TakeLens(lens);
    if (answer == wxID_NO)
    {
        // The refinement will not take place, so its steps are reset in the progress list.
        app->ResetProgressStep(Step(_("Refine focal length")));
        app->ResetProgressStep(Step(_("Refine barrel correction")));
        app->ResetProgressStep(Step(_("Refine falloff correction")));
        return answer;
    }
    double f = 0, b = 0, fa = 0, fs = 0;
    if (!right->Refine(confidence, &f, refineBarrel, &b, refineFalloff, &fa, &fs))
        return answer;
    if (confidence != ConfidenceCertain)
    {
        // f is in the film's units and the panorama wants pixels: a long side of 3600 pixels on 36
        // units of film is 100 pixels a unit, so with a factor of 1 an f of 50 becomes 5000. The
        // document keeps f itself. A certain focal length is left as it was given.
        m_FocalLength = right->m_LongSide / d->m_FilmLongSide * d->m_FocalLengthFactor * f;
        d->m_FocalLength = f;
    }
    if (refineBarrel)
        m_BarrelAmount = d->m_BarrelAmount = b;
    if (refineFalloff)
    {
        m_FalloffAmount = d->m_FalloffAmount = fa;
        m_FalloffSize = d->m_FalloffSize = fs;
    }
    m_WizSettings.m_FocalLength = d->m_FocalLength;
    return answer;
}

// Closes what Stitch opened once its timing has started. The text is empty even for a cancelled
// stitch, because a cancel is not reported as an error.
wxString ocPanoramaImage::EndStitch(bool showsProgress)
{
    if (showsProgress)
        app->HideProgress();
    pTiming->Stop(kStitchStage);
    return wxString();
}

// With automatic fine tuning off, the tuning of an earlier alignment is discarded, as it belonged
// to the old offset. The decorations are applied last in either case.
void ocPanoramaImage::TuneAfterAlign(ocAlignableImage* w)
{
    if (m_Document->m_AutoFineTune)
        w->FineTune(nullptr);
    else
        w->DiscardFineTuning(nullptr);
    w->FineTuneFromDecorations();
}

// AlignAll starts this step and Stitch completes it, so both take the text from here.
wxString ocPanoramaImage::WarpStep()
{
    return m_Document->m_AutoFineTune ? Step(_("Warp, align, fine tune")) : Step(_("Warp, align"));
}

// Finds black levels, roll and lens in that order, each resting on the one before, and then aligns
// the wrappers from first to last. It writes to the lens of the panorama and the document, so
// after false the caller has to restore them. closing may be null; Stitch asks for it on the first
// attempt alone.
bool ocPanoramaImage::AlignAll(Confidence confidence, bool refineBarrel, bool refineFalloff, double* closing)
{
    ocPanoramaDoc* d = m_Document;
    const StitchingMethod m = m_StitchingMethod;
    SetImageNumbers();
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    const size_t n = wrappers.size();
    // The central pair is the one around the middle: with 5 wrappers these are index 1 and 2. A
    // single wrapper has no left partner, and refinement is then passed over.
    ocAlignableImage* left = n >= 2 ? wrappers[n / 2 - 1] : nullptr;
    ocAlignableImage* right = n >= 1 ? wrappers[n / 2] : nullptr;

    LensValues lens;
    if (!BlackLevels(left, right, lens.black))
        return false;

    lens.autoExposure = d->m_AutoExposure;
    bool detectRoll = d->m_FilmPlane == FilmPlaneFlat;
    // With stitching points the camera is already settled by them: roll, focal length and barrel
    // are not searched for again. Falloff may still be refined, except in the manual-document
    // method.
    if (m != StitchAutomatic)
    {
        refineBarrel = false;
        if (m == StitchManualDocument)
            refineFalloff = false;
        detectRoll = false;
        confidence = ConfidenceCertain;
    }
    // A value that is to be refined starts from 0 and not from an earlier result; the others keep
    // what the panorama has.
    lens.barrel = refineBarrel ? 0.0 : m_BarrelAmount;
    lens.falloffAmount = refineFalloff ? 0.0 : m_FalloffAmount;
    lens.falloffSize = refineFalloff ? 0.0 : m_FalloffSize;
    lens.setRoll = detectRoll;
    if (detectRoll)
    {
        app->StartProgressStep(Step(_("Detect camera rotation")));
        lens.roll = DetectRoll(lens.black);
        app->CompleteProgressStep(Step(_("Detect camera rotation")));
    }

    if (confidence == ConfidenceMeasured)
        confidence = ConfidenceCertain;
    // Refinement needs something left to find, a flat film plane and both central photographs. If
    // one of these is missing, the starting values are taken as they are.
    if ((confidence == ConfidenceCertain && !refineBarrel && !refineFalloff) || d->m_FilmPlane != FilmPlaneFlat ||
        !left || !right)
        TakeLens(lens);
    else if (RefineCentralPair(left, right, confidence, refineBarrel, refineFalloff, lens) == wxID_CANCEL)
    {
        app->CancelProgress();
        return false;
    }

    app->StartProgressStep(WarpStep());
    // Refinement may have changed the panorama's values, so lens is filled again from them before
    // it goes to the wrappers.
    m_AutoExposure = d->m_AutoExposure;
    lens.autoExposure = m_AutoExposure;
    lens.barrel = m_BarrelAmount;
    lens.falloffAmount = m_FalloffAmount;
    lens.falloffSize = m_FalloffSize;
    for (ocAlignableImage* w : wrappers)
    {
        if (lens.setRoll)
            w->m_Roll = lens.roll;
        w->m_FocalLength = m_FocalLength;
        w->m_BarrelAmount = m_BarrelAmount;
        ForgetPixels(w);
    }
    // Here too the size is set after all wrappers have the final focal length, barrel and roll,
    // and before the first of them is aligned.
    SetAlignableSize();
    if (!wrappers.empty())
    {
        // The first photograph is the origin from which the offsets run, so whatever offset it had
        // is cleared.
        wrappers.front()->m_DeltaX = wrappers.front()->m_DeltaY = 0;
        wrappers.front()->m_ReferenceMidpoint = wrappers.front()->m_SourceMidpoint = Vector2(0, 0);
    }
    ocAlignableImage* previous = nullptr;
    for (ocAlignableImage* w : wrappers)
    {
        // An interrupt lets the loop run on, since each pair still needs an offset; a cancel ends
        // it, after letting go of the one wrapper still held.
        if (Cancelled())
        {
            Release(previous);
            return false;
        }
        w->m_HFov = d->m_HFOV;
        ApplyLens(w, lens);
        w->Align(m != StitchAutomatic);
        // The pair that closes the circle is measured while both its pictures are at hand.
        if (closing && w == wrappers.back())
        {
            // Of the wrapper types, the full filter image is the one asked for its disagreement;
            // for another type the value becomes -1.
            ocAlignableFullFilterImage* last = dynamic_cast<ocAlignableFullFilterImage*>(w);
            *closing = last ? last->Disagreement() : -1;
        }
        // An interrupt skips the optional fine tuning of the pairs still to come.
        if (!Stopped() && previous)
            TuneAfterAlign(w);
        // The wrapper before is the reference of this one and is released once this one is aligned
        // and tuned. The pixels of long rows are therefore not all held at once.
        Release(previous);
        previous = w;
    }
    Release(previous);
    return true;
}

// On Yes the panorama is turned into an open row, ready for a second AlignAll; on No nothing is
// changed. It expects at least two wrappers, the last being the repeat of the first photograph.
bool ocPanoramaImage::OfferPartialStitch()
{
    const int answer = app->MessageBox(
        Cor_Message(_("These photographs do not close a full circle: the last of them does not overlap the first, "
                      "the field of view of their lens is not known, or the projection cannot join them into a 360 "
                      "degree panorama. Stitch them as a partial panorama?\n\nYes -- Stitch a partial "
                      "panorama.\nNo -- Cancel stitching.")),
        wxYES_NO | wxICON_QUESTION, wxID_YES);
    if (answer != wxID_YES)
        return false;
    // The repeat of the first photograph goes, and with it what the pair it closed kept in the
    // last photograph's list.
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    // The repeat leaves the list before it is deleted, so that the list does not hold a pointer to
    // a deleted image. The vector was filled earlier and still has both ends.
    ocAlignableImage* repeat = wrappers.back();
    m_Sources.DeleteObject(repeat);
    wrappers[wrappers.size() - 2]->SetDecorations(nullptr);
    m_Document->DeleteImage(repeat);
    // With this flag left on, the next WrapPhotographs would append the repeat again.
    SetConnectEnds(false);
    m_WizSettings.m_360DegreePanorama = false;
    return true;
}

// Records the settings, wraps the photographs, aligns them and renders. Text comes back just for
// photographs of different sizes; a stitch that the user gave up returns an empty string and is
// known by m_Rendered staying false.
wxString ocPanoramaImage::Stitch(bool useDocumentCamera, Confidence confidence, bool refineBarrel,
                                 bool refineFalloff)
{
    ocPanoramaDoc* d = m_Document;
    if (!d)
        return wxString();
    const StitchingMethod m = m_StitchingMethod;
    RecordStitchSettings(useDocumentCamera);
    // The film plane has to be set before the wrapping, because new wrappers are made for it.
    if (useDocumentCamera || m == StitchAutomatic)
        SetFilmPlane(d->m_FilmPlane);
    WrapPhotographs();
    // This leaves before the timing and the display are started, so EndStitch is not needed here.
    // The manual-document method accepts mixed sizes.
    if (m != StitchManualDocument && !SameSizedPhotographs())
        return _("For photo stitching, the images must all be the same size.");

    pTiming->Start(kStitchStage);
    app->ShowProgress(0.0, _("Stitching").wc_str(), 0, wxString(), wxString());
    // The photographs are placed anew: until the stitch renders them, no earlier render shows
    // them, and a stitch the user stops is known by it.
    m_Rendered = false;
    // The lens the stitch refines goes back to what it was when the stitch does not finish, and
    // before a partial stitch starts afresh: the closing pair led the roll and the lens astray.
    const RefinedLens panoramaLens = LensOf(*this), documentLens = LensOf(*d);
    // The wizard's copy is saved apart, as RefineCentralPair writes it along with the other two.
    const double wizardFocalLength = m_WizSettings.m_FocalLength;
    auto restoreLens = [&] {
        Restore(*this, panoramaLens);
        Restore(*d, documentLens);
        m_WizSettings.m_FocalLength = wizardFocalLength;
    };
    double closing = -1;
    bool aligned = AlignAll(confidence, refineBarrel, refineFalloff, &closing);
    // Correlation finds some overlap for the pair that closes the circle, whether the photographs
    // go round or not; the fully automatic stitch has no stitching points that would say so.
    if (aligned && m == StitchAutomatic && !ClosesTheCircle(closing))
    {
        const bool partial = OfferPartialStitch();
        restoreLens();
        if (!partial)
            app->CancelProgress();
        // The second attempt asks for no closing measure: the repeat is gone and the row has two
        // free ends. If the offer was declined, it does not run at all.
        aligned = partial && AlignAll(confidence, refineBarrel, refineFalloff);
    }
    if (!aligned)
    {
        // A second AlignAll that was stopped may have changed the lens again, so the values are
        // put back once more; for the other ways here that repeats no harm.
        restoreLens();
        return EndStitch(true);
    }

    const wxString warpStep = WarpStep();
    // The exposure chain follows the alignment of all pairs and precedes the render.
    ExposureChain();
    ResetImageNumbers();
    SetDecorations(nullptr);
    if (!Cancelled())
        app->CompleteProgressStep(warpStep);

    app->StartProgressStep(Step(_("wizard~Blend")));
    Render(d->m_AutoExposure ? ChoiceYes : ChoiceNo, d->m_AutoCorrection ? ChoiceYes : ChoiceNo);
    if (!Cancelled())
        app->CompleteProgressStep(Step(_("wizard~Blend")));
    return EndStitch(true);
}

// Brings the document's settings into the panorama and stitches again. For barrel and falloff,
// ChoiceKeep leaves the panorama's value, another choice copies the document's, and ChoiceYes also
// has it refined.
wxString ocPanoramaImage::Restitch(Confidence confidence, Choice barrel, Choice falloff)
{
    ocPanoramaDoc* d = m_Document;
    if (!d)
        return wxString();
    bool planeChanged = false;
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    if (m_StitchingMethod != StitchAutomatic)
    {
        // The camera belongs to the stitching points in these methods, so focal length and barrel
        // are not taken from the document.
        confidence = ConfidenceCertain;
        barrel = ChoiceKeep;
    }
    else
    {
        // This has to be worked out before SetFilmPlane below overwrites the old plane. What
        // counts is a move between flat and not flat; wrappers are replaced for that alone.
        planeChanged = (m_FilmPlane == FilmPlaneFlat) != (d->m_FilmPlane == FilmPlaneFlat);
        // The document's focal length is turned into pixels by the first wrapper's long side: 3600
        // * 1 * 50 / 36 = 5000. A measured one is left as the panorama has it.
        if (confidence != ConfidenceMeasured && !wrappers.empty())
            SetFocalLength(wrappers.front()->m_LongSide * d->m_FocalLengthFactor * d->m_FocalLength /
                               d->m_FilmLongSide,
                           UpdatePanorama, nullptr);
        if (barrel != ChoiceKeep)
            SetBarrelAmount(d->m_BarrelAmount, UpdatePanorama, nullptr);
    }
    if (falloff != ChoiceKeep)
        SetFalloffCorrection(d->m_FalloffAmount, d->m_FalloffSize, UpdatePanorama, nullptr);
    if (m_StitchingMethod == StitchAutomatic)
    {
        SetFilmPlane(d->m_FilmPlane);
        SetProjection(static_cast<Projection>(d->m_Projection));
    }
    SetDecorations(nullptr);
    if (planeChanged)
        ReplaceWrappers(-1);

    app->ShowProgress(0.0, _("Stitching").wc_str(), 1, _("stitching"), wxString());
    const wxString error = Stitch(false, confidence, barrel == ChoiceYes, falloff == ChoiceYes);
    app->HideProgress();
    return error;
}

// Each photograph gets a new wrapper for the document's film plane, chained to the new wrapper
// before it. The node is switched over before the old wrapper is deleted, so the list stays usable
// throughout.
void ocPanoramaImage::ReplaceWrappers(int projection)
{
    ocAlignableImage* previous = nullptr;
    for (wxListOfImagesNode* node = m_Sources.GetFirst(); node; node = node->GetNext())
    {
        ocAlignableImage* old = dynamic_cast<ocAlignableImage*>(node->GetData());
        if (!old)
            continue;
        previous = NewWrapper(old->m_Source, m_Document->m_FilmPlane, previous, projection);
        node->SetData(previous);
        m_Document->DeleteImage(old);
    }
}

// Aligns a single pair again in a panorama that has been rendered; CheckPair names the one of the
// two whose offset is to be found. The exposure chain is then run anew, as the changed pair is
// part of it. An empty text means success.
wxString ocPanoramaImage::Restitch(ocAlignableImage* first, ocAlignableImage* second)
{
    if (!m_Rendered)
        return _("Must render before restitching");
    ocAlignableImage* later = nullptr;
    const wxString error = CheckPair(first, second, &later);
    if (!error.empty())
        return error;
    SetImageNumbers();
    first->MakeLazy();
    second->MakeLazy();
    later->Align(m_StitchingMethod != StitchAutomatic);
    // A stop during the alignment skips the tuning, but the pair is still released and the numbers
    // reset.
    if (app->Progress() == 0)
        TuneAfterAlign(later);
    Release(first);
    Release(second);
    ExposureChain();
    ResetImageNumbers();
    SetDecorations(nullptr);
    return wxString();
}

// Shared loop behind FineTune and DiscardFineTuning: tune works on the later image of each pair,
// the decorations are applied on top, and the seam is marked. The marked seams are rendered
// together at the end.
void ocPanoramaImage::TuneEveryPair(const std::function<void(ocAlignableImage*)>& tune)
{
    SetImageNumbers();
    const std::vector<ocAlignableImage*> wrappers = Wrappers();
    // The first wrapper has no neighbour before it and so nothing to tune.
    for (size_t i = 1; i < wrappers.size(); ++i)
    {
        ocAlignableImage* w = wrappers[i];
        tune(w);
        w->FineTuneFromDecorations();
        if (w->m_Reference)
            w->m_Reference->SwapOut(true);
        if (ocSeam* seam = GetSeam(w->m_Reference, w))
            seam->SetChangedMiddle(true);
    }
    // The loop swaps out references, which leaves the last wrapper, as it is no other's reference.
    if (wrappers.size() >= 2)
        wrappers.back()->SwapOut(true);
    ResetImageNumbers();
    RenderChangedSeams();
}

void ocPanoramaImage::FineTune()
{
    app->ShowProgress(0.0, Step(_("progress~Fine tuning")).wc_str(), 1, _("fine tuning"), wxString());
    TuneEveryPair([](ocAlignableImage* w) { w->FineTune(nullptr); });
    app->HideProgress();
}

// Returns the sum of what the wrappers report as discarded, 0 if there was nothing.
int ocPanoramaImage::DiscardFineTuning()
{
    int discarded = 0;
    TuneEveryPair([&](ocAlignableImage* w) { discarded += w->DiscardFineTuning(nullptr); });
    return discarded;
}

// Refines on each pair by itself and hands back the averages; the panorama's own lens is not
// changed here. Focal lengths of 50, 52 and 54 from three pairs give 52. One failed pair or a stop
// makes the result false, and the output values are then not written.
bool ocPanoramaImage::Refine(bool, double* focalLength, Confidence confidence, bool refineBarrel, double* barrel,
                             bool refineFalloff, double* falloffAmount, double* falloffSize)
{
    app->ShowProgress(0.0, L"", 2, wxString(), wxString());
    SetImageNumbers();
    m_AutoExposure = m_Document->m_AutoExposure;
    for (ocAlignableImage* w : Wrappers())
    {
        w->m_AutoExposure = m_AutoExposure;
        w->m_CenterWeighted = m_Document->m_CenterWeightedAlignment;
    }
    double sum[4] = {0, 0, 0, 0};
    int refined = 0;
    bool failed = false;
    for (ocAlignableImage* w : Wrappers())
    {
        if (Stopped())
            break;
        // The first photograph has no reference to refine against.
        if (!w->m_Reference)
            continue;
        double f, b, fa, fs;
        if (!w->Refine(confidence, &f, refineBarrel, &b, refineFalloff, &fa, &fs))
        {
            failed = true;
            break;
        }
        sum[0] += f;
        sum[1] += b;
        sum[2] += fa;
        sum[3] += fs;
        ++refined;
    }
    // These two run after a stop or a failure as well, because the loop is left by break and not
    // by return.
    ResetImageNumbers();
    app->HideProgress();
    // The count of refined pairs is tested before the divisions, so a panorama without a single
    // pair returns false instead of dividing by zero.
    if (Stopped() || failed || refined == 0)
        return false;
    *focalLength = sum[0] / refined;
    *barrel = sum[1] / refined;
    *falloffAmount = sum[2] / refined;
    *falloffSize = sum[3] / refined;
    return true;
}
