// The camera solver's limits and settings, its generator, the pair's points and the error
// function that the annealing and the least-squares estimate share.
#include "document/ocCameraSolver.h"

#include "align/ocAlignableImage.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>

// These settings are static, so all solvers share them and a call of LoadSimplexSettings changes
// them for each one. After that call the minimum and maximum hold the widened limits, not the
// configured ones.
ocSimplexVector ocCameraSolver::vSimplexMin;
ocSimplexVector ocCameraSolver::vSimplexMax;
ocSimplexVector ocCameraSolver::vSimplexMargin;
ocSimplexVector ocCameraSolver::vSimplexPenalty;
ocSimplexVector ocCameraSolver::vSimplexEpsilon;
// The values from here to the two detection flags repeat the defaults that LoadSimplexSettings
// passes when it reads the configuration; keep both in step.
double ocCameraSolver::rSimplexMarkerEpsilonSemiautomatic = 0.02;
double ocCameraSolver::rSimplexMarkerEpsilonManualPass1 = 0.05;
double ocCameraSolver::rSimplexMarkerEpsilonManualPass2 = 0.02;
int ocCameraSolver::nSimplexAnnealingPasses = 500;
int ocCameraSolver::nSimplexAnnealingStepsPerPass = 10;
double ocCameraSolver::rSimplexAnnealingInitialTemperature = 0.1;
double ocCameraSolver::rSimplexAnnealingEspilonTemperature = 0.5;
bool ocCameraSolver::fSimplexDetectPairsInManualMode = true;
bool ocCameraSolver::fSimplexDetectRightInManualMode = true;
// Zero or a negative value asks SimplexRandom to reseed at its next draw, here with seed 10. Once
// seeded, it holds the positive running state.
int ocCameraSolver::randum = -10;
int ocCameraSolver::iv[32];
int ocCameraSolver::iy = 0;

namespace
{
const wxString kFocalLength = "Wizard/limits/focal length";
const wxString kBarrel = "Wizard/limits/barrel correction";
const wxString kPitch = "Wizard/limits/pitch";
const wxString kRoll = "Wizard/limits/roll";
const wxString kMarkers = "Wizard/limits/markers";
const wxString kAnnealing = "Wizard/limits/annealing";

// One configured value per parameter; the pitch and roll keys serve both images of the pair.
ocSimplexVector ReadLimitVector(const wxString& key, double focal, double barrel, double pitch, double roll)
{
    ocSimplexVector v;
    v.valid = true;
    v.focalLength = app->GetProfileFloat(kFocalLength, key, focal);
    v.barrel = app->GetProfileFloat(kBarrel, key, barrel);
    v.thisPitch = v.thatPitch = app->GetProfileFloat(kPitch, key, pitch);
    v.thisRoll = v.thatRoll = app->GetProfileFloat(kRoll, key, roll);
    return v;
}

// The configured lower or upper limits; a trusted focal length replaces the configured range by
// one around it, and a barrel that is not to be found stays 0.
ocSimplexVector ConfiguredLimit(bool upper, double focalLength, Confidence confidence, bool barrel)
{
    ocSimplexVector v = upper ? ReadLimitVector("maximum", 1000.0, 0.2, 60.0, 30.0)
                              : ReadLimitVector("minimum", 5.0, -0.2, -60.0, -30.0);
    // A negative value means that the configured range stays. For a focal length of 50, a guess
    // gives 25 to 75, pretty sure gives 45 to 55, and certain or measured gives 50 to 50, which
    // fixes the parameter.
    double within = -1.0;
    switch (confidence)
    {
    case ConfidenceGuess: within = 0.5; break;
    case ConfidencePrettySure: within = 0.1; break;
    case ConfidenceCertain:
    case ConfidenceMeasured: within = 0.0; break;
    default: break;
    }
    if (within >= 0)
        v.focalLength = focalLength * (upper ? 1 + within : 1 - within);
    if (!barrel)
        v.barrel = 0.0;
    return v;
}

// Minimal standard generator step (Schrage's decomposition keeps it within 32 bits).
void Advance(int& seed)
{
    // The seed must not be 0, which would stay 0 for good. A seed of 127773 gives k = 1 and -2836,
    // which the correction below lifts to 2147480811.
    const int k = seed / 127773;
    seed = 16807 * (seed - k * 127773) - 2836 * k;
    if (seed < 0)
        seed += 2147483647;
}
} // namespace

ocCameraSolver::ocCameraSolver()
    : m_SimplexMode(0), m_SimplexWindow(nullptr), m_SimplexAlignImage(nullptr), m_SimplexThis(nullptr),
      m_SimplexThat(nullptr), m_SimplexMarkerEpsilon(0.0), m_SimplexMarkers(0), m_SimplexEvaluations(0)
{
}

ocCameraSolver::~ocCameraSolver() = default;

// GetSimplexMin and GetSimplexMax return the limits without the margin; LoadSimplexSettings widens
// its own copies.
ocSimplexVector ocCameraSolver::GetSimplexMin(double focalLength, Confidence confidence, bool barrel)
{
    return ConfiguredLimit(false, focalLength, confidence, barrel);
}

ocSimplexVector ocCameraSolver::GetSimplexMax(double focalLength, Confidence confidence, bool barrel)
{
    return ConfiguredLimit(true, focalLength, confidence, barrel);
}

// Must run before StartFocalLength, WithinLimits and ComputeRMSError, which read the limits set
// here. The limits are completed first and widened last, so that a parameter whose two limits
// coincide can be recognised as fixed.
void ocCameraSolver::LoadSimplexSettings(StitchingMethod method, double focalLength, Confidence confidence,
                                         bool barrel)
{
    vSimplexMin = GetSimplexMin(focalLength, confidence, barrel);
    vSimplexMax = GetSimplexMax(focalLength, confidence, barrel);
    vSimplexMargin = ocSimplexVector{true, 1.0, 0.01, 1.0, 1.0, 1.0, 1.0, 0.0};
    if (method == StitchManualDocument)
    {
        // A flat document: the focal length only sets the scale, and nothing is tilted.
        vSimplexMin.focalLength = vSimplexMax.focalLength = 1000.0;
        // Equal limits fix these parameters; the two rolls keep their range and remain to be
        // found.
        vSimplexMin.barrel = vSimplexMax.barrel = 0.0;
        vSimplexMin.thisPitch = vSimplexMax.thisPitch = 0.0;
        vSimplexMin.thatPitch = vSimplexMax.thatPitch = 0.0;
    }
    if (confidence == ConfidenceCertain)
        vSimplexMargin.focalLength = 0.0;
    if (!barrel)
        vSimplexMargin.barrel = 0.0;
    // The widening gives the simplex room around the limits; results must still lie within them.
    for (int i = 0; i < ocSimplexVector::Parameters; ++i)
    {
        // A fixed parameter gets no margin, because widening it would set it free again. A range
        // of 25 to 75 with margin 1 becomes 24 to 76.
        if (vSimplexMin[i] == vSimplexMax[i])
            vSimplexMargin[i] = 0.0;
        else
        {
            vSimplexMin[i] -= vSimplexMargin[i];
            vSimplexMax[i] += vSimplexMargin[i];
        }
    }

    // A penalty is the number of times the error doubles per unit beyond a widened limit, as
    // ComputeRMSError applies it.
    vSimplexPenalty = ReadLimitVector("penalty", 100.0, 1000.0, 10.0, 10.0);
    vSimplexEpsilon = ReadLimitVector("epsilon", 0.01, 0.0001, 0.01, 0.01);
    rSimplexMarkerEpsilonSemiautomatic = app->GetProfileFloat(kMarkers, "semiautomatic", 0.02);
    rSimplexMarkerEpsilonManualPass1 = app->GetProfileFloat(kMarkers, "manual pass 1", 0.05);
    rSimplexMarkerEpsilonManualPass2 = app->GetProfileFloat(kMarkers, "manual pass 2", 0.02);
    nSimplexAnnealingPasses = app->GetProfileInt(kAnnealing, "passes", 500);
    nSimplexAnnealingStepsPerPass = app->GetProfileInt(kAnnealing, "steps per pass", 10);
    rSimplexAnnealingInitialTemperature = app->GetProfileFloat(kAnnealing, "initial temperature", 0.1);
    rSimplexAnnealingEspilonTemperature = app->GetProfileFloat(kAnnealing, "epsilon temperature", 0.5);
    fSimplexDetectPairsInManualMode = app->GetProfileBool(kAnnealing, "detect pairs in manual mode", true);
    fSimplexDetectRightInManualMode = app->GetProfileBool(kAnnealing, "detect right in manual mode", true);
}

// Picks the focal length to start the search from: the given one, or the middle of the range if it
// is to be detected. The default range, widened to 4 to 1001, has its middle at 502.5, which the
// cap below lowers to 50.
double ocCameraSolver::StartFocalLength(double focalLength, Confidence confidence)
{
    if (confidence == ConfidenceCertain)
        return focalLength;
    double start = confidence == ConfidenceDetect ? (vSimplexMin.focalLength + vSimplexMax.focalLength) * 0.5
                                                  : focalLength;
    // The cap applies only if 50 lies within the limits. A guess of 80 allows 39 to 121 and starts
    // at 50; a pretty sure 80 allows 71 to 89 and starts at 80.
    if (vSimplexMin.focalLength <= 50.0 && 50.0 <= vSimplexMax.focalLength && start > 50.0)
        start = 50.0;
    return start;
}

// Draws from a shuffled generator: the previous output picks a table slot, the slot's content is
// the new output, and a fresh number refills the slot. The state is static, so all solvers draw
// from one sequence, and the same seed repeats it.
double ocCameraSolver::SimplexRandom()
{
    if (randum <= 0 || iy == 0)
    {
        randum = -randum < 1 ? 1 : -randum;
        // Forty steps are made; the first eight results are dropped and the other 32 fill the
        // table from slot 31 down to 0.
        for (int j = 39; j >= 0; --j)
        {
            Advance(randum);
            if (j < 32)
                iv[j] = randum;
        }
        iy = iv[0];
    }
    Advance(randum);
    // The divisor is 2 to the power 26 and iy stays below 2 to the power 31, so the index lies
    // between 0 and 31.
    const int j = iy / 67108864;
    iy = iv[j];
    iv[j] = randum;
    // The draw is made in single precision, which the sequence of results depends on.
    const float scale = 1.0f / 2147483647.0f;
    // Rounding to single precision could turn the largest values into exactly 1; the cap keeps the
    // result below it.
    const float highest = 1.0f - 1.2e-7f;
    return std::min(static_cast<float>(iy) * scale, highest);
}

// Scales a focal length from film units to the image's pixels. With a long side of 3600 pixels, a
// film side of 36 and a factor of 1, a focal length of 50 gives 5000. An image without a document
// gives NaN.
double ocCameraSolver::PixelFocalLength(ocAlignableImage* image, double focalLength)
{
    const ocPanoramaDoc* doc = image->m_Document;
    if (!doc)
        return NAN;
    return image->m_LongSide * doc->m_FocalLengthFactor * focalLength / doc->m_FilmLongSide;
}

// The inverse of PixelFocalLength: in the same example, 5000 pixels give 50 again.
double ocCameraSolver::FilmFocalLength(ocAlignableImage* image, double pixelFocalLength)
{
    const ocPanoramaDoc* doc = image->m_Document;
    if (!doc)
        return NAN;
    return pixelFocalLength * doc->m_FilmLongSide / (image->m_LongSide * doc->m_FocalLengthFactor);
}

double ocCameraSolver::AppliedPixelFocalLength(ocAlignableImage* image, double focalLength)
{
    // The focal length is rounded to hundredths before the conversion, so 50.127 counts as 50.13.
    return PixelFocalLength(image, std::nearbyint(focalLength * 100) / 100);
}

// The offset is the mean displacement of the markers, rounded to whole pixels; in the default
// rounding mode halves go to the even number, so 100 and 103 average 101.5 and give 102. Without
// markers the result is false and dx and dy stay untouched.
bool ocCameraSolver::MarkerOffset(const Vector2* thisWarped, const Vector2* thatWarped, int n, int* dx, int* dy)
{
    if (n <= 0)
        return false;
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i)
    {
        x += thisWarped[i].x - thatWarped[i].x;
        y += thisWarped[i].y - thatWarped[i].y;
    }
    *dx = static_cast<int>(std::nearbyint(x / n));
    *dy = static_cast<int>(std::nearbyint(y / n));
    return true;
}

// Keeps at least one row and one column of overlap, with the second image to the right. For 4000
// by 3000 pixels, a dx of -20 becomes 1 and a dy of -3500 becomes -2999.
void ocCameraSolver::LimitOffset(int width, int height, int* dx, int* dy)
{
    if (*dx <= 0)
        *dx = 1;
    else if (*dx >= width)
        *dx = width - 1;
    if (*dy <= -height)
        *dy = 1 - height;
    else if (*dy >= height)
        *dy = height - 1;
}

// Rates each marker by how far its displacement departs from that of the others, in units of
// epsilon times the spread of the points. With a spread of 400 and an epsilon of 0.02 the unit is
// 8 pixels, so a departure of 16 gives 2. Fewer than two markers can't be compared and get 0.
void ocCameraSolver::RelativeErrors(const Vector2* thisWarped, const Vector2* thatWarped, int n, double epsilon,
                                    double* errors)
{
    for (int i = 0; i < n; ++i)
        errors[i] = 0.0;
    if (n < 2)
        return;
    Vector2 p1, p2, d;
    for (int i = 0; i < n; ++i)
    {
        p1 = Vector2(p1.x + thisWarped[i].x, p1.y + thisWarped[i].y);
        p2 = Vector2(p2.x + thatWarped[i].x, p2.y + thatWarped[i].y);
        d = Vector2(d.x + thisWarped[i].x - thatWarped[i].x, d.y + thisWarped[i].y - thatWarped[i].y);
    }
    p1 = p1 / n;
    p2 = p2 / n;
    double spread = 0;
    for (int i = 0; i < n; ++i)
        spread += std::hypot(thisWarped[i].x - p1.x, thisWarped[i].y - p1.y) +
                  std::hypot(thatWarped[i].x - p2.x, thatWarped[i].y - p2.y);
    spread /= n;
    const double unit = spread * epsilon;
    for (int i = 0; i < n; ++i)
    {
        // The point's displacement against the mean displacement of the other points; d holds
        // the sum of all n displacements.
        const double ex = thisWarped[i].x - thatWarped[i].x, ey = thisWarped[i].y - thatWarped[i].y;
        // Leaving the point itself out of the mean keeps an outlier from hiding part of its own
        // error. For displacements of 10, 10 and 16, the last is 16 - (36 - 16) / 2 = 6 off.
        const double ox = ex - (d.x - ex) / (n - 1), oy = ey - (d.y - ey) / (n - 1);
        // Real errors are never negative, so the -1 below can't be mistaken for one.
        const double e = std::hypot(ox, oy) / unit;
        // Points all on one spot have no scale to measure against.
        errors[i] = std::isfinite(e) ? e : -1.0;
    }
}

int ocCameraSolver::MarkersRequiredForSimplexAnnealing()
{
    return m_SimplexMode == 5 || m_SimplexMode == 6 ? 2 : 5;
}

// The mode, both images and m_SimplexStart must be set before this call. Warping the left markers
// here matters for mode 2, in which ComputeRMSError never warps them again.
int ocCameraSolver::SetUpMarkers()
{
    m_SimplexMarkers = GetPairMarkers(m_SimplexThis, m_ThisSpotSource, m_ThatSpotSource, MaxMarkers);
    WarpMarkers(m_SimplexStart, true);
    return m_SimplexMarkers;
}

void ocCameraSolver::WarpMarkers(const ocSimplexVector& v, bool leftToo)
{
    // The left image's scale serves both images, so the pair shares one focal length in pixels.
    const double f = PixelFocalLength(m_SimplexThis, v.focalLength);
    const bool centred = m_SimplexMode == 0;
    for (int i = 0; i < m_SimplexMarkers; ++i)
    {
        if (leftToo)
            m_ThisSpotWarped[i] =
                m_SimplexThis->ToWarped(m_ThisSpotSource[i], v.thisPitch, v.thisRoll, f, v.barrel, centred);
        m_ThatSpotWarped[i] =
            m_SimplexThat->ToWarped(m_ThatSpotSource[i], v.thatPitch, v.thatRoll, f, v.barrel, centred);
    }
}

bool ocCameraSolver::WithinLimits(const ocSimplexVector& v)
{
    // Adding the margin back tests against the range before widening: limits of 24 to 76 with
    // margin 1 accept 25 to 75, give or take 0.00001 for rounding.
    for (int i = 0; i < ocSimplexVector::Parameters; ++i)
    {
        // Written so that a NaN parameter fails.
        if (!(v[i] >= vSimplexMin[i] + vSimplexMargin[i] - 1e-5 && v[i] <= vSimplexMax[i] - vSimplexMargin[i] + 1e-5))
            return false;
    }
    return true;
}

// Rates a parameter set: warps the markers, takes out the mean shift and stores the root mean
// square of what remains in v.error, raised by the penalties. It needs the markers from
// SetUpMarkers.
void ocCameraSolver::ComputeRMSError(ocSimplexVector& v)
{
    if (m_SimplexMode == 0)
    {
        // In mode 0 both images share one pitch and roll. They are written back into v, so the
        // caller and the penalties below see the values really used.
        v.thatPitch = v.thisPitch;
        v.thatRoll = v.thisRoll;
    }
    // In mode 2 the left image stays as the set-up warped it.
    WarpMarkers(v, m_SimplexMode != 2);

    const int n = m_SimplexMarkers;
    Vector2 d, p1, p2;
    for (int i = 0; i < n; ++i)
    {
        const Vector2& l = m_ThisSpotWarped[i];
        const Vector2& r = m_ThatSpotWarped[i];
        d.x += l.x - r.x;
        d.y += l.y - r.y;
        p1.x += l.x;
        p1.y += l.y;
        p2.x += r.x;
        p2.y += r.y;
    }
    d = d / n;
    p1 = p1 / n;
    p2 = p2 / n;

    const int w = m_SimplexThis->m_Width, h = m_SimplexThis->m_Height;
    double dx = d.x;
    if (dx >= 1)
        dx = std::min(dx, w - 1.0);
    // A shift that leaves no overlap is cut back, and the part cut off stays in every marker's
    // residual and raises the error.
    double dy = std::max(1.0 - h, std::min(d.y, h - 1.0));
    // Only the document modes may shift a pair vertically; elsewhere the pitches must line it up.
    if (m_SimplexMode != 5 && m_SimplexMode != 6)
        dy = 0;

    double spread = 0;
    for (int i = 0; i < n; ++i)
        spread += std::hypot(m_ThisSpotWarped[i].x - p1.x, m_ThisSpotWarped[i].y - p1.y) +
                  std::hypot(m_ThatSpotWarped[i].x - p2.x, m_ThatSpotWarped[i].y - p2.y);
    // Dividing by the spread makes the error independent of scale; otherwise a set that merely
    // draws the warped points closer together would look better.
    spread /= n;

    double sum = 0;
    for (int i = 0; i < n; ++i)
    {
        const double ex = (dx + m_ThatSpotWarped[i].x - m_ThisSpotWarped[i].x) / spread;
        const double ey = (dy + m_ThatSpotWarped[i].y - m_ThisSpotWarped[i].y) / spread;
        sum += ex * ex + ey * ey;
    }
    double e = std::sqrt(sum / n);
    if (std::isnan(e))
        wxLogDebug("Nan!\n");
    if (!std::isfinite(e))
        wxLogDebug("Infinite!\n");

    // Beyond a widened limit the error grows smoothly instead of being refused, which leads the
    // search back. With a pitch penalty of 10, an excess of 0.1 doubles the error and one of 0.5
    // multiplies it by 32.
    for (int i = 0; i < ocSimplexVector::Parameters; ++i)
    {
        if (v[i] < vSimplexMin[i])
            e *= std::pow(2.0, (vSimplexMin[i] - v[i]) * vSimplexPenalty[i]);
        if (v[i] > vSimplexMax[i])
            e *= std::pow(2.0, (v[i] - vSimplexMax[i]) * vSimplexPenalty[i]);
    }
    ++m_SimplexEvaluations;
    v.error = e;
}
