// The stitching-point camera solver of a panorama: for one pair of neighbouring alignable images
// it fits focal length, barrel, and the pitch and roll of both images to the pair's stitching
// points, by an annealed downhill simplex with a closed-form least-squares estimate as second
// start. The panorama image derives from it and supplies the pair's points; the limits, settings
// and the pseudo-random generator are process-wide, so solves never run concurrently or nest.
#pragma once

#include "align/Vector.h"
#include "document/ocPanoramaEnums.h"
#include "document/ocSimplexVector.h"
#include "services/ocCoreApi.h"

class ocAlignableImage;
class ocAlignImage;
class ocWindow;

class OCCORE_API ocCameraSolver
{
public:
    // A pair never holds more points than the ids "1" to "9" and "A" to "Z" allow.
    enum
    {
        MaxMarkers = 36
    };

    ocCameraSolver();
    virtual ~ocCameraSolver();

    // --- limits and settings ---
    // The configured limits of the six parameters, the focal length narrowed by the confidence in
    // the estimate and the barrel held at 0 unless it is to be found. Read the settings only.
    static ocSimplexVector GetSimplexMin(double focalLength, Confidence confidence, bool barrel);
    static ocSimplexVector GetSimplexMax(double focalLength, Confidence confidence, bool barrel);
    // Rebuilds every static limit and setting below from the settings store, as each solve starts.
    static void LoadSimplexSettings(StitchingMethod method, double focalLength, Confidence confidence,
                                    bool barrel);
    // The focal length the pair solves start from: the estimate, or the middle of the widened
    // limits when the focal length is to be detected, with 50 mm preferred over a longer start
    // when the limits allow it. Needs the limits loaded.
    static double StartFocalLength(double focalLength, Confidence confidence);

    // --- pair solves ---
    // The defined points a pair solve needs in the current mode.
    virtual int MarkersRequiredForSimplexAnnealing();
    // Fits the pair (m_SimplexThis, m_SimplexThat) from m_SimplexStart in m_SimplexMode; true when
    // a result within the limits and the acceptance threshold is in m_SimplexResult.
    virtual bool DetectBySimplexAnnealing();
    // A closed-form estimate for modes 0 and 2, meant as a new start point; true when it passed
    // its checks and is in m_SimplexResult.
    virtual bool DetectByLinearLeastSquares();

    // The error of the vector over the points set up for the pair (in mode 0 it also makes the
    // right image share the left image's pitch and roll); counts the evaluation.
    void ComputeRMSError(ocSimplexVector& v);
    bool SimplexAnnealing(ocSimplex* simplex, ocSimplexVector& best);
    bool SimplexAnnealingPass(ocSimplex* simplex, ocSimplexVector& psum, ocSimplexVector& best,
                              double temperature, int steps);
    double SimplexAnnealingTry(ocSimplex* simplex, ocSimplexVector& psum, ocSimplexVector& best,
                               double temperature, int high, double& yhi, double factor);

    // The next draw of the solver's generator, in (0, 1); a seed of -10 or below 1 restarts it.
    static double SimplexRandom();
    // The pixel focal length of a focal length in millimetres of the film format for an image
    // (its long side and its document's film format), and back; NaN without a document.
    static double PixelFocalLength(ocAlignableImage* image, double focalLength);
    static double FilmFocalLength(ocAlignableImage* image, double pixelFocalLength);
    // The pixel focal length applied for a solved focal length: rounded to 0.01 mm, halves to even.
    static double AppliedPixelFocalLength(ocAlignableImage* image, double focalLength);

    // --- evaluation of a pair's points at the images' current lens values ---
    // The offset of the right image: the mean of the left minus the right warped spots, rounded
    // halves to even; false when there is no point.
    static bool MarkerOffset(const Vector2* thisWarped, const Vector2* thatWarped, int n, int* dx, int* dy);
    // Keeps an offset inside the left image of width x height, the right image starting at
    // column 1 at the least.
    static void LimitOffset(int width, int height, int* dx, int* dy);
    // How far each point disagrees with the mean of the others, in units of the threshold times
    // the points' spread: 0 for fewer than two points, -1 (no value) when the points have no
    // spread.
    static void RelativeErrors(const Vector2* thisWarped, const Vector2* thatWarped, int n, double epsilon,
                               double* errors);

    // --- process-wide limits and settings ---
    static ocSimplexVector vSimplexMin;
    static ocSimplexVector vSimplexMax;
    static ocSimplexVector vSimplexMargin;
    static ocSimplexVector vSimplexPenalty;
    static ocSimplexVector vSimplexEpsilon;
    static double rSimplexMarkerEpsilonSemiautomatic;
    static double rSimplexMarkerEpsilonManualPass1;
    static double rSimplexMarkerEpsilonManualPass2;
    static int nSimplexAnnealingPasses;
    static int nSimplexAnnealingStepsPerPass;
    static double rSimplexAnnealingInitialTemperature;
    static double rSimplexAnnealingEspilonTemperature;
    static bool fSimplexDetectPairsInManualMode;
    static bool fSimplexDetectRightInManualMode;

    // The generator's state: seed, shuffle table and last output.
    static int randum;
    static int iv[32];
    static int iy;

    // --- working state of one solve ---
    int m_SimplexMode;
    ocWindow* m_SimplexWindow;
    ocAlignImage* m_SimplexAlignImage;
    ocAlignableImage* m_SimplexThis;
    ocAlignableImage* m_SimplexThat;
    double m_SimplexMarkerEpsilon;
    ocSimplexVector m_SimplexStart;
    ocSimplexVector m_SimplexResult;
    Vector2 m_ThisSpotSource[MaxMarkers];
    Vector2 m_ThatSpotSource[MaxMarkers];
    Vector2 m_ThisSpotWarped[MaxMarkers];
    Vector2 m_ThatSpotWarped[MaxMarkers];
    int m_SimplexMarkers;
    int m_SimplexEvaluations;

protected:
    // The defined stitching points of the pair whose left image is `left`, in list order: the
    // spot on the left image and the one on the right image, in source coordinates. At most
    // `capacity` are stored; returns how many.
    virtual int GetPairMarkers(ocAlignableImage* left, Vector2* thisSpots, Vector2* thatSpots, int capacity) = 0;

private:
    // Loads the pair's points and warps them with the start vector; returns their number.
    int SetUpMarkers();
    // Warps every point with the vector: the right image's spots, and the left image's too when
    // `leftToo`.
    void WarpMarkers(const ocSimplexVector& v, bool leftToo);
    // Every parameter within the configured (unwidened) limits, with a tolerance of 1e-5.
    static bool WithinLimits(const ocSimplexVector& v);
    bool LinearHomography(ocSimplexVector& candidate);
    bool LinearRightRotation(ocSimplexVector& candidate);
};
