// Lens refinement on one pair: a line search for the focal length, a ring search over barrel and
// focal length together, and a coordinate search over falloff amount and size, each minimising
// the pair's colour mismatch. Focal lengths are searched in millimetres with one decimal, the
// unit the user gives them in.
#include "align/ocAlignableFlatSourceImage.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace
{
// Keys under which Refine starts and stops the timer for each of its three phases.
const int StageFocal = 14;
const int StageBarrel = 15;
const int StageFalloff = 16;
// Marks an error not yet measured. BarrelPhase tests for exactly this value, which lies above the
// 1e10 given to trials outside the range.
const double kNotMeasured = 1e30;

// Rounds a step up to the next tenth of a millimetre.
double Tenths(double step)
{
    // The small subtraction keeps a value that is a tenth already from being pushed up by rounding
    // noise: 0.25 becomes 0.3, but 0.30000000000000004 stays 0.3 instead of becoming 0.4.
    return std::ceil(10 * (step - 1e-10)) / 10;
}

// The state of one refinement: the current values, the best error and the progress of a phase.
class LensSearch
{
public:
    LensSearch(ocAlignableFlatSourceImage* image, Confidence confidence) : m_Image(image)
    {
        ocPanoramaDoc* doc = image->m_Document;
        m_FilmWidth = doc && doc->m_FilmWidth > 0 ? doc->m_FilmWidth : 36.0;
        m_Factor = doc && doc->m_FocalLengthFactor > 0 ? doc->m_FocalLengthFactor : 1.0;
        // A confidence outside the known range is treated as detection, the widest search.
        m_Confidence = confidence >= ConfidenceDetect && confidence <= ConfidenceMeasured ? confidence
                                                                                         : ConfidenceDetect;
        // Samples about 500 rows of the overlap whatever its size; an overlap 3000 pixels high
        // gives a step of 6.
        m_StepY = std::max(1, (image->AlignableHeight() - image->m_DeltaY) / 500);
        m_StepX = m_StepY;
        const int across = image->AlignableWidth() - image->m_DeltaX;
        // A narrow overlap gets a finer column step so that about 50 columns remain: 200 pixels at
        // a step of 6 would give 33, so the step becomes 4.
        if (across / m_StepY < 50)
            m_StepX = std::max(1, across / 50);
        // The search works on copies of the image's lens values, so a cancelled search leaves the
        // image's own values as they were.
        m = Millimetres(image->m_FocalLength);
        b = image->m_BarrelAmount;
        A = image->m_FalloffAmount;
        S = image->m_FalloffSize;
    }

    // A phase stopped by Cancel ends its progress level here, so that no level outlives the search.
    ~LensSearch()
    {
        if (m_Shown)
            app->HideProgress();
    }
    LensSearch(const LensSearch&) = delete;
    LensSearch& operator=(const LensSearch&) = delete;

    double Millimetres(double pixels) const
    {
        // Inverse of Pixels, apart from rounding to a tenth. With 36 mm film, a factor of 1 and a
        // long side of 6000, 8333 pixels give 49.998 and so 50.0 mm.
        return std::nearbyint(10 * m_FilmWidth * pixels / (m_Factor * m_Image->m_LongSide)) / 10;
    }

    double Pixels(double millimetres) const
    {
        return m_Image->m_LongSide * m_Factor * millimetres / m_FilmWidth;
    }

    // The focal range the confidence allows; detection also starts the barrel over.
    void SetRange(bool refineBarrel)
    {
        // Needs m as the constructor set it. A guess of 50 mm, for example, allows 25 to 75 mm.
        switch (m_Confidence)
        {
        case ConfidenceGuess:
            lo = 0.5 * m, hi = 1.5 * m;
            break;
        case ConfidencePrettySure:
            lo = 0.9 * m, hi = 1.1 * m;
            break;
        case ConfidenceCertain:
        case ConfidenceMeasured:
            // With no room to move, a measured length still passes through FocalPhase, which then
            // takes a single error and no steps. A certain one skips that phase altogether.
            lo = hi = m;
            break;
        default:
        {
            // Eight times the photograph's short side, rounded up to 10 mm.
            const ocImage* source = m_Image->m_Source;
            const double shortSide = std::min(source->m_Width, source->m_Height);
            lo = 1;
            // A photograph of 6000 by 4000 on 36 mm film with a factor of 1 gives 192, rounded up
            // to 200 mm.
            hi = 10 * std::ceil(8 * shortSide * m_FilmWidth / (m_Factor * m_Image->m_LongSide) / 10);
            if (refineBarrel)
                b = 0;
        }
        }
        hi = std::min(hi, 1000.0);
    }

    // Each phase returns false when cancelled and leaves its progress level open for the
    // destructor to close.
    bool FocalPhase();
    bool BarrelPhase();
    bool FalloffPhase();

    ocAlignableFlatSourceImage* m_Image;
    Confidence m_Confidence;
    double m_FilmWidth, m_Factor;
    int m_StepX, m_StepY;
    double m = 0, b = 0, A = 0, S = 0;
    double lo = 0, hi = 0;
    double best = kNotMeasured;

private:
    // Opens a phase's progress display; false when the user has already cancelled.
    bool Begin(const wxString& plain, const wxString& pair, const wxString& step, const wxString& title);
    void End(const wxString& step);
    // One evaluation counted against the phase's foreseen evaluations; false once cancelled.
    bool Counted(double done)
    {
        // A foreseen count of 0 switches this report off and avoids the division by it.
        if (app && m_Foreseen > 0)
            app->UpdateProgress(std::min(1.0, done / m_Foreseen));
        // ProgressCannotCancel is the state in which the search goes on; any other ends the phase.
        return CurrentProgress() == ProgressCannotCancel;
    }

    double Error(double millimetres, double barrel)
    {
        // A and S still hold the image's own falloff here, because FalloffPhase, which changes
        // them, runs last.
        return m_Image->RMSErrorFor(Pixels(millimetres), barrel, A, S, m_StepX, m_StepY);
    }

    int FocalPasses(double step) const;
    double RingPointsForeseen(double rF) const;

    // A double, so that dividing the evaluation count by it gives a fraction.
    double m_Foreseen = 0;
    // A phase's progress level is open.
    bool m_Shown = false;
};

bool LensSearch::Begin(const wxString& plain, const wxString& pair, const wxString& step, const wxString& title)
{
    const ocAlignableFlatSourceImage* image = m_Image;
    const wxString text = image->m_ImageCount >= 1 && image->m_ImageCount >= image->m_ImageNumber
                              ? Cor_String(pair, image->m_Reference->m_ImageNumber, image->m_ImageNumber,
                                           image->m_ImageCount)
                              : plain;
    if (app)
    {
        app->StartProgressStep(step);
        app->ShowProgress(0.0, text.wc_str(), ProgressCancel, title, wxString());
        // Set before the cancel test below, so the level is closed even if the phase never gets
        // going.
        m_Shown = true;
    }
    return CurrentProgress() == ProgressCannotCancel;
}

void LensSearch::End(const wxString& step)
{
    if (!app)
        return;
    app->CompleteProgressStep(step);
    app->HideProgress();
    // Keeps the destructor from hiding the same level a second time.
    m_Shown = false;
}

int LensSearch::FocalPasses(double step) const
{
    int passes = 0;
    // Must follow the same schedule as the loop in FocalPhase. From 12.5 the steps are 12.5, 6.3,
    // 3.2, 1.6, 0.8, 0.4, 0.2 and 0.1, which is 8 passes. The limit lies just above 0.05, because
    // 0.05 would round up to 0.1 again and the loop would never end.
    for (; step > 0.051; step = Tenths(step) / 2)
        ++passes;
    return passes;
}

bool LensSearch::FocalPhase()
{
    const wxString name = _("Refine focal length");
    if (!Begin(_("Refining focal length"), _("Refining focal length for images %1!d! and %2!d! of %3!d!"), name,
               _("refining focal length")))
        return false;
    const bool detect = m_Confidence == ConfidenceDetect;
    double step;
    // Detection starts in the middle of the first tenth of the range: for hi = 200 it tries 10,
    // 30, 50 and so on to 190, then refines from a step of 10, half that spacing. Otherwise the
    // first step is half the way to the farther limit, and the halving steps together can still
    // reach that limit.
    if (detect)
    {
        m = hi / 20;
        step = Tenths(m);
    }
    else
        step = std::max(Tenths((hi - m) / 2), Tenths((m - lo) / 2));
    // Ten scan points or one starting point, then two trials per pass. Trials outside the range
    // are counted too, so the total holds.
    m_Foreseen = (detect ? 10 : 1) + 2 * FocalPasses(step);
    int done = 0;
    best = Error(m, b);
    if (!Counted(++done))
        return false;
    // Detection first scans the whole range coarsely.
    for (double g = m + hi / 10; detect && g < hi; g += hi / 10)
    {
        const double e = Error(g, b);
        if (!Counted(++done))
            return false;
        if (e < best)
            best = e, m = g;
    }
    for (; step > 0.051; step /= 2)
    {
        step = Tenths(step);
        // A trial outside the range gets an error too large to win, so m cannot leave [lo, hi].
        const double ePlus = m + step <= hi ? Error(m + step, b) : 1e10;
        if (!Counted(++done))
            return false;
        const double eMinus = m - step >= lo ? Error(m - step, b) : 1e10;
        if (!Counted(++done))
            return false;
        // Equal errors favour the longer focal length.
        if (eMinus < ePlus)
        {
            // Without an improvement m stays put and just the step shrinks.
            if (eMinus < best)
                m -= step, best = eMinus;
        }
        else if (ePlus < best)
            m += step, best = ePlus;
    }
    End(name);
    return true;
}

// The ring points of the barrel search worked out in advance from its schedule.
double LensSearch::RingPointsForeseen(double rF) const
{
    // The start values, halvings and limits here must match the loop in BarrelPhase, or the
    // progress fraction will be wrong.
    double points = 0, rB = 0.032;
    int nB = 8, nF = 8;
    while (rF > 0.051 || rB > 0.00051)
    {
        while (nF > 0 && rF / nF <= 0.051)
            nF /= 2;
        while (nB > 0 && rB / nB <= 0.00051)
            nB /= 2;
        // The border of a grid of 2nB+1 by 2nF+1 points: for 8 and 8 that is 17² - 15² = 64 = 4 *
        // 16. If one count is 0 the grid is a line, and every point on it is tried.
        points += nB == 0 || nF == 0 ? 2 * (nB + nF) + 1 : 4 * (nB + nF);
        rF = Tenths(rF) / 2;
        rB /= 2;
        if (nB > 1)
            nF /= 2, nB /= 2;
    }
    return points;
}

bool LensSearch::BarrelPhase()
{
    const wxString name = _("Refine barrel correction");
    if (!Begin(_("Refining barrel correction"), _("Refining barrel correction for images %1!d! and %2!d! of %3!d!"),
               name, _("refining barrel correction")))
        return false;
    // True when FocalPhase was skipped; otherwise best already belongs to the current m and b.
    const bool measure = best == kNotMeasured;
    m_Foreseen = measure ? 141 : 140;
    int done = 0;
    if (measure)
    {
        best = Error(m, b);
        if (!Counted(++done))
            return false;
    }

    // How far the focal length may move for a barrel step of 0.032: the ratio of the error's
    // sensitivities to the two.
    double rF = 0;
    if (m_Confidence != ConfidenceCertain)
    {
        // Probes each value on both sides of the start, the focal length by a tenth of itself.
        // These probes disregard lo and hi, since they measure sensitivity and do not move m.
        double probe[4] = {Error(m, b - 0.032), 0, 0, 0};
        if (!Counted(++done))
            return false;
        probe[1] = Error(m, b + 0.032);
        if (!Counted(++done))
            return false;
        probe[2] = Error(m - m / 10, b);
        if (!Counted(++done))
            return false;
        probe[3] = Error(m + m / 10, b);
        if (!Counted(++done))
            return false;
        const double dB = std::max(std::fabs(probe[0] - best), std::fabs(probe[1] - best));
        // With m = 50, dB = 2 and dF = 4 the focal radius becomes 5 * 2 / 4 = 2.5 mm.
        const double dF = std::max(std::fabs(probe[2] - best), std::fabs(probe[3] - best));
        // No focal sensitivity: the focal length stays, as for a certain one.
        rF = dF > 0 ? (m / 10) * dB / dF : 0;
        // An infinite radius would never halve down to the limit of the ring loop.
        if (!std::isfinite(rF))
            rF = 0;
    }

    const double p = done / m_Foreseen;
    const double ringsForeseen = RingPointsForeseen(rF);
    m_Foreseen = 0; // the ring reports its own fraction
    double passed = 0, rB = 0.032;
    int nB = 8, nF = 8;
    while (rF > 0.051 || rB > 0.00051)
    {
        // Drops divisions finer than the result's resolution. A radius of 0.3 mm goes from 8
        // divisions to 4, a spacing of 0.075; a radius of 0 ends at no divisions, which holds the
        // focal length still.
        while (nF > 0 && rF / nF <= 0.051)
            nF /= 2;
        while (nB > 0 && rB / nB <= 0.00051)
            nB /= 2;
        if (passed >= ringsForeseen)
            passed = 0;
        const double rFt = Tenths(rF);
        // The ring's winner is kept apart until the ring is done, because moving b or m midway
        // would shift the points still to come.
        double bestB = b, bestM = m;
        for (int i = -nB; i <= nB; ++i)
            for (int j = -nF; j <= nF; ++j)
            {
                // Skips the inside of the grid; smaller radii cover it in later rings.
                if (std::abs(i) != nB && std::abs(j) != nF)
                    continue;
                const double bt = nB ? b + i * rB / nB : b;
                const double g = nF ? m + j * rFt / nF : m;
                // Counted before the range test, as RingPointsForeseen knows nothing of the
                // limits.
                ++passed;
                if (bt < -1 || bt > 1 || g < lo || g > hi)
                    continue;
                const double e = Error(g, bt);
                if (app && ringsForeseen > 0)
                    app->UpdateProgress(std::min(1.0, p + (1 - p) * passed / ringsForeseen));
                if (CurrentProgress() != ProgressCannotCancel)
                    return false;
                if (e < best)
                    best = e, bestB = bt, bestM = g;
            }
        b = bestB;
        m = bestM;
        rF = rFt / 2;
        rB /= 2;
        // Halving the divisions along with the radius keeps the barrel spacing at 0.004 for radii
        // 0.032, 0.016, 0.008 and 0.004. After that one division remains and the spacing shrinks
        // to 0.001.
        if (nB > 1)
            nF /= 2, nB /= 2;
    }
    End(name);
    return true;
}

bool LensSearch::FalloffPhase()
{
    const wxString name = _("Refine falloff correction");
    if (!Begin(_("Refining falloff correction"),
               _("Refining falloff correction for images %1!d! and %2!d! of %3!d!"), name,
               _("refining falloff correction")))
        return false;
    int count = 0;
    Vector2 *referencePoints = nullptr, *imagePoints = nullptr;
    double *referenceRadii = nullptr, *imageRadii = nullptr;
    double eR = 1, eT = 1;
    // The mapped points and exposure factors depend on focal length and barrel, which are settled
    // by now, so they are worked out once and reused for every trial.
    m_Image->RMSErrorForFalloffSetup(&count, &referencePoints, &imagePoints, &referenceRadii, &imageRadii, &eR, &eT,
                                     Pixels(m), b, m_StepX, m_StepY);
    auto error = [&](double amount, double size) {
        return m_Image->RMSErrorForFalloff(count, referencePoints, imagePoints, referenceRadii, imageRadii, eR, eT,
                                           amount, size);
    };
    // An estimate, as the number of cycles depends on how the values move; Counted caps the
    // fraction at 1.
    m_Foreseen = 81;
    int done = 0;
    A = 0.5;
    S = 0.2;
    // Measured afresh, because this error compares other points than the focal and barrel phases
    // and their best cannot be set against it.
    best = error(A, S);
    bool going = Counted(++done);

    // One coordinate of the search: halving steps from `step` within [low, high]; answers the
    // step for the next cycle (half the step of its first move, 0 when it never moved).
    auto phase = [&](double& value, double step, double low, double high, bool amount) {
        // `value` refers to A or S itself, so a move in one coordinate takes effect at once in the
        // trials of the other.
        auto trial = [&](double v) { return amount ? error(v, S) : error(A, v); };
        double next = 0;
        for (; going && step > 0.0051; step /= 2)
        {
            const double ePlus = value + step <= high ? trial(value + step) : 1e10;
            going = Counted(++done);
            const double eMinus = going && value - step >= low ? trial(value - step) : 1e10;
            going = going && Counted(++done);
            if (!going)
                break;
            bool moved = false;
            if (eMinus < ePlus)
            {
                if (eMinus < best)
                    value -= step, best = eMinus, moved = true;
            }
            else if (ePlus < best)
                value += step, best = ePlus, moved = true;
            // Only the first move sets the next step: a first move at 0.08 gives 0.04, whatever
            // smaller moves follow.
            if (moved && next == 0)
                next = step / 2;
        }
        return next;
    };
    // Cycles until neither coordinate moves by more than about a hundredth.
    double sA = 0.32, sS = 0.32;
    while (going)
    {
        const double nextA = phase(A, sA, 0, 0.99, true);
        const double nextS = phase(S, sS, 0.001, 1, false);
        if (nextA <= 0.011 && nextS <= 0.011)
            break;
        // Each cycle starts at no more than half the previous step, so the cycles come to an end.
        // A coordinate that did not move gets a step of 0 and rests from then on.
        sA = nextA;
        sS = nextS;
    }
    // Frees the arrays before the cancel test, so both ways out release them.
    m_Image->RMSErrorForFalloffCleanup(&count, &referencePoints, &imagePoints, &referenceRadii, &imageRadii);
    if (!going)
        return false;
    End(name);
    return true;
}
} // namespace

bool ocAlignableFlatSourceImage::Refine(Confidence confidence, double* focalLength, bool refineBarrel, double* barrel,
                                        bool refineFalloff, double* falloffAmount, double* falloffSize)
{
    if (!m_Reference)
        return false;
    pTiming->Start(StageFocal);
    LensSearch search(this, confidence);
    search.SetRange(refineBarrel);
    // Silences the row-by-row reports of the error functions, which would otherwise overwrite the
    // fraction shown by the phases.
    m_ProgressActive = false;

    bool ok = search.m_Confidence == ConfidenceCertain || search.FocalPhase();
    // Stopped whether or not the phase succeeded, so each started stage is also stopped.
    pTiming->Stop(StageFocal);
    if (ok)
    {
        pTiming->Start(StageBarrel);
        ok = !refineBarrel || search.BarrelPhase();
        pTiming->Stop(StageBarrel);
    }
    if (ok)
    {
        pTiming->Start(StageFalloff);
        ok = !refineFalloff || search.FalloffPhase();
        pTiming->Stop(StageFalloff);
    }
    m_ProgressActive = false;
    // Nothing is written to the caller's values unless every requested phase ran to its end.
    if (!ok || CurrentProgress() != ProgressCannotCancel)
        return false;
    // Null outputs are skipped. A value whose phase was not requested still comes back, as the
    // image's own value rounded and clamped.
    if (focalLength)
        *focalLength = std::clamp(std::nearbyint(10 * search.m) / 10, 1.0, 1000.0);
    if (barrel)
        *barrel = std::clamp(std::nearbyint(1000 * search.b) / 1000, -1.0, 1.0);
    if (falloffAmount)
        *falloffAmount = std::clamp(std::nearbyint(100 * search.A) / 100, 0.0, 0.99);
    // Rounding can yield 0 for a tiny size; the lower bound lifts it to 0.001, since the falloff
    // formula divides by the size.
    if (falloffSize)
        *falloffSize = std::clamp(std::nearbyint(100 * search.S) / 100, 0.001, 1.0);
    return true;
}
