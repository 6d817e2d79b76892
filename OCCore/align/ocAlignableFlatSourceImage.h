// The alignable image of a photograph from an ordinary (flat film) camera: the photograph rolled
// about the optical axis, pitched about the horizontal axis, corrected for barrel distortion and
// light falloff and projected onto the panorama's cylinder or sphere at the focal length. Its
// pixels are the photograph seen through that model, warped lazily band by band.
#pragma once

#include "align/Matrix.h"
#include "align/ocAlignableFullFilterImage.h"

class OCCORE_API ocAlignableFlatSourceImage : public ocAlignableFullFilterImage
{
    wxDECLARE_DYNAMIC_CLASS(ocAlignableFlatSourceImage);

public:
    // Which steps of the lens model a warp state runs.
    enum
    {
        WarpBarrel = 1,
        WarpFalloff = 2,
        WarpFalloffAfterBarrel = 4,
        WarpPitch = 8,
        WarpRoll = 16,
    };

    ocAlignableFlatSourceImage();
    explicit ocAlignableFlatSourceImage(ocImage* source);
    ~ocAlignableFlatSourceImage() override;

    ocImage* Clone() override;
    void CloneInitFrom(ocImage* other) override;
    // The full-filter record and the spans of the current warp state. Read back, the warp state
    // matches the lens values and the spans answer without warping; the pixels stay lazy.
    void Serialize(ocProjectFile& file) override;
    void ComputeRaster() override;
    void ComputeRaster(int x, int y, int w, int h, int stepX, int stepY) override;
    void ComputeRaw(int x, int y, int w, int h, int stepX, int stepY) override;
    void GetHighQPixelAt(double x, double y, unsigned char* rgb) override;
    void GetHighQPixelAt(double x, double y, unsigned short* rgb) override;
    // A fully warped image may go to a swap file, unlike a plain wrapper.
    void SwapOut(bool makeLazy) override;
    void LoadRaw(Quality quality) override;
    void ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY) override;

    void Align(bool useStitchingPoints) override;
    // Both passes paint from the warped pixels, made first.
    void RenderIntoAt(ocImage* panorama, int x, int y, ocSeam* left, ocSeam* right,
                      ocPaintColumns columns = ocPaintColumns()) override;
    void RenderBlendIntoAt(ocImage* panorama, int x, int y, ocSeam* before, ocSeam* left, ocSeam* right,
                           ocPaintColumns columns = ocPaintColumns()) override;
    int AlignableHeight() override;
    int AlignableWidth() override;
    Vector2 ToSource(Vector2 point) override;
    Vector2 ToWarped(Vector2 point) override;
    Vector2 ToWarped(Vector2 point, double pitch, double roll, double focalLength, double barrel,
                     bool centred) override;
    int GetLeftX(int row) override;
    int GetRightX(int row) override;
    void ResetLeftRightX() override;
    // Refines focal length, barrel and falloff on the overlap with the reference; the focal
    // length comes back in millimetres. False, with nothing written, without a reference or when
    // the user cancels.
    bool Refine(Confidence confidence, double* focalLength, bool refineBarrel, double* barrel, bool refineFalloff,
                double* falloffAmount, double* falloffSize) override;

    // The colour mismatch of the pair through trial lens values (focal length in pixels), on
    // every stepX-th column and stepY-th row of the overlap grid; 1e10 when nothing compares.
    double RMSErrorFor(double focal, double barrel, double falloffAmount, double falloffSize, int stepX, int stepY);
    // Collects the point pairs near the edges of the overlap once, so that trial falloff values
    // are scored without mapping points again; the caller frees them with the cleanup.
    void RMSErrorForFalloffSetup(int* count, Vector2** referencePoints, Vector2** imagePoints,
                                 double** referenceRadii, double** imageRadii, double* referenceExposure,
                                 double* imageExposure, double focal, double barrel, int stepX, int stepY);
    double RMSErrorForFalloff(int count, Vector2* referencePoints, Vector2* imagePoints, double* referenceRadii,
                              double* imageRadii, double referenceExposure, double imageExposure,
                              double falloffAmount, double falloffSize);
    void RMSErrorForFalloffCleanup(int* count, Vector2** referencePoints, Vector2** imagePoints,
                                   double** referenceRadii, double** imageRadii);

    // The camera rotation with the focal scaling between its two turns, and the vertical warped
    // coordinate of the optical axis under it.
    static Matrix3 LensRotation(double pitch, double roll, double focalLength);
    static double CentreOffset(const Matrix3& rotation, double focalLength, Projection projection);

    // True when a lens value differs from the one the current warped pixels were made with.
    bool WarpStateStale() const;
    // Records the current lens values and what follows from them for the warp.
    void PrepareWarpState();

    double warpPitch;
    double warpRoll;
    double warpFocal;
    double warpBarrel;
    double warpFalloffAmount;
    double warpFalloffSize;
    Projection warpProjection;
    int warpFlags;
    double rollCos;
    double rollSin;
    Matrix3 rotation;
    double centreOffset;
    int spanRows;
    int* spanLeft;
    int* spanRight;

private:
    void InitFields();
    // Drops the pixels, their file and the spans when they were warped with other lens values than
    // the image now holds: a warp valid in part must not keep that part.
    void DropStaleWarp();
    bool SpansUsable() const;
    void ReadSpans(ocProjectFile& file);
    template <typename Mode>
    void Warp(int x0, int x1, int y0, int y1, int stepX, int stepY, bool whole);
    template <typename Mode>
    void CopySource(int x0, int x1, int y0, int y1, int stepX, int stepY, bool whole);
    // Calls row(j) for rows y0, y0 + stepY, ... below y1 on the workers, the progress of a whole
    // warp shown between bands; a cancel leaves the rows not yet begun.
    template <typename Row>
    void EachRow(int y0, int y1, int stepY, int width, bool whole, const Row& row);
    // Moves the progress display to a finished row (or pair) of an error function's pass.
    void ReportPassRow(int done, int rows);
    // The source position (centre-relative) of the point (X, Y) of the projection surface and the
    // falloff divisor there, from the falloff table when one is given, else computed exactly;
    // false when the position holds no picture.
    bool SourceOf(double X, double Y, const double* falloffTable, double* x, double* y, double* divisor) const;
    // The source pixel position (continuous, from the source's corner) of a warped position and
    // the falloff divisor there; false when no picture lies there.
    bool HighQSource(double x, double y, double* sourceX, double* sourceY, double* divisor);
};
