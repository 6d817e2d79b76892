// The stitched panorama: a computed image over one alignable wrapper per photograph, listed left
// to right, each aligned to the one before it. It records the lens values and wizard answers it
// was stitched with, renders itself from its wrappers with blended seams and exposure balance,
// and carries the camera solver that turns stitching points into lens values. The document owns
// the panorama and every wrapper; the panorama only lists the wrappers.
#pragma once

#include "decorations/ocRect.h"
#include "document/ocCameraSolver.h"
#include "document/ocPanoramaEnums.h"
#include "document/ocWizSettings.h"
#include "align/ocAlignableImage.h"
#include "image/ocMultiSourceImage.h"
#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <functional>
#include <vector>

class ocAlignableImage;
class ocSeam;
class ocWindow;

class OCCORE_API ocPanoramaImage : public ocMultiSourceImage, public ocCameraSolver
{
    wxDECLARE_DYNAMIC_CLASS(ocPanoramaImage);

public:
    ocPanoramaImage();
    // Hands every wrapper to the document for deletion.
    ~ocPanoramaImage() override;

    // --- operations the panorama adds ---
    virtual void ComputeExposureCorrection();
    virtual void CorrectExposure();
    // Solves the camera from the stitching points and applies it; true when camera values were
    // applied. Method 0 does nothing.
    virtual bool DetectFromMarkers(StitchingMethod method, double focalLength, Confidence confidence, bool barrel,
                                   ocWindow* window);
    // Discards the fine tuning of every pair; the number of items discarded.
    virtual int DiscardFineTuning();
    virtual double GetExposureMin() { return m_ExposureMin; }
    virtual double GetExposureMax() { return m_ExposureMax; }
    virtual double GetExposureExp() { return m_ExposureExp; }
    virtual void FineTune();
    // The averages of every wrapper's lens refinement; false when any failed or was stopped.
    virtual bool Refine(bool unused, double* focalLength, Confidence confidence, bool refineBarrel, double* barrel,
                        bool refineFalloff, double* falloffAmount, double* falloffSize);
    virtual bool GetConnectEnds() { return m_ConnectEnds; }
    // Makes this panorama equal to `other`: with `copy` over new wrappers, otherwise by taking
    // over other's wrappers and seams.
    virtual void InitFrom(ocPanoramaImage* other, bool copy);
    virtual bool IsFinetuned();
    virtual bool IsUpdateSuspended() { return m_UpdateSuspended; }
    virtual void Render(Choice exposure, Choice correction);
    // Paints again every column that the seams' edits can reach, with every pass that writes
    // there, so that the panorama equals a full render of its present seams.
    virtual void RenderChangedSeams();
    virtual void ResetImageNumbers();
    // Stitches again with the document's present camera values; the text of Stitch.
    virtual wxString Restitch(Confidence confidence, Choice barrel, Choice falloff);
    // Realigns one neighbouring pair without rendering; an error text or empty.
    virtual wxString Restitch(ocAlignableImage* first, ocAlignableImage* second);
    // One alignment frame, large enough for the warped extent of any wrapper, for all of them.
    virtual void SetAlignableSize();
    virtual void SetBarrelAmount(double amount, Update update, ocWindow* window);
    virtual void SetConnectEnds(bool connect);
    // The offset of `wrapper` from `reference`; seams of the later pairs move with it.
    virtual void SetDelta(ocAlignableImage* reference, ocAlignableImage* wrapper, int dx, int dy,
                          bool updateExposure);
    virtual void SetFalloffCorrection(double amount, double size, Update update, ocWindow* window);
    virtual void SetFilmPlane(FilmPlane plane) { m_FilmPlane = plane; }
    // Focal length in pixels of the photographs.
    virtual void SetFocalLength(double focalLength, Update update, ocWindow* window);
    virtual void SetImageNumbers();
    // Degrees; every wrapper's offset is derived again.
    virtual void SetPitch(ocAlignableImage* wrapper, double pitch, bool modify, ocWindow* window);
    virtual void SetRoll(ocAlignableImage* wrapper, double roll, bool modify, ocWindow* window);
    // The whole stitch; an error text, empty when it completed or was cancelled.
    virtual wxString Stitch(bool useDocumentCamera, Confidence confidence, bool refineBarrel, bool refineFalloff);
    virtual void SuspendUpdate(bool suspend) { m_UpdateSuspended = suspend; }

    // --- image-base operations ---
    void Serialize(ocProjectFile& file) override;
    ocImage* Clone() override;
    void CloneInitFrom(ocImage* image) override;
    bool DoesDependOn(ocImage* image) override;
    void DrawAtWithScale(wxDC* dc, const wxRegion& region, OpaqueCMWorldRef* world, int x, int y, double scale,
                         short flag) override;
    void Unmark() override;
    ListOfImages* GetSourceImages() override { return &m_Sources; }
    void SetColor(ocColorCorrection* color) override;
    void SetDocument(ocPanoramaDoc* document) override;
    // Appends the images; unlike the multi-source base it takes no resolution from them.
    void SetSourceImages(const ListOfImages* images) override;
    wxMenu* OnContextMenu(wxContextMenuEvent& event, ocImage* image) override;
    void InvalidateHighQCache() override { m_SeamsValid = false; }
    void ComputeFOV() override;
    bool CanMakeLayers() override { return true; }
    ocImage* MakeLayers(int count) override;
    void GetHighQPixelAt(double x, double y, unsigned char* pixel) override;
    void GetHighQPixelAt(double x, double y, unsigned short* pixel) override;
    void GetLayerPixelAt(double x, double y, int column, int row, double weight, int flags) override;
    void SwapOut(bool makeLazy) override;
    void LoadRaw(Quality quality) override;

    // --- geometry ---
    // The sum of the offsets from the first wrapper up to and including `wrapper`; (0, 0) when it
    // is not listed.
    ocPoint GetPosition(ocAlignableImage* wrapper);
    // Where `wrapper` overlaps its reference, in panorama pixels; all 0 unless `reference` is it.
    ocRect GetOverlap(ocAlignableImage* reference, ocAlignableImage* wrapper);
    // A new seam for a wrapper (right) and its reference (left); the caller adds it.
    ocSeam* MakeSeam(ocAlignableImage* left, ocAlignableImage* right);
    ocSeam* GetSeam(ocAlignableImage* left, ocAlignableImage* right);
    // Links every wrapper to its seams and to the wrapper after it.
    void MakeSeamsValid();
    // Paints one wrapper's body again, or the blend zone of one pair, with every pass that reaches
    // its columns; an error text or empty.
    wxString Render(ocAlignableImage* wrapper);
    wxString RenderBlend(ocAlignableImage* first, ocAlignableImage* second);

    // A new "warped" wrapper of the kind the film plane needs over `photograph`, with the
    // document, its colour correction, `reference` and this panorama's exposure table; a
    // flat-source one takes `projection` when it is not negative. Added to the document's
    // all-images list, not to the panorama's.
    ocAlignableImage* NewWrapper(ocImage* photograph, FilmPlane plane, ocAlignableImage* reference, int projection);
    // Puts a wrapper of the kind the document's film plane needs in place of every wrapper, over
    // the same photograph; the old ones are deleted.
    void ReplaceWrappers(int projection);
    // The roll (degrees, within 5 either way) that makes the summed offsets of a row level.
    static double RollFromDrift(double sumX, double sumY);
    // Whether the aligned wrappers can make the circle the connected ends ask for: the last
    // photograph shows what the first shows where the two overlap (`closing`, the disagreement of
    // that pair, at most a half), their lens is known to turn at all, and the panorama is no more
    // than half a turn high. True when the ends are not connected.
    bool ClosesTheCircle(double closing);

    // --- fields ---
    bool m_SeamsValid;
    ocWizSettings m_WizSettings;
    bool m_UpdateSuspended;
    bool m_ConnectEnds;
    bool m_AutoExposure;
    StitchingMethod m_StitchingMethod;
    double m_FocalLength;
    double m_BarrelAmount;
    double m_FalloffAmount;
    double m_FalloffSize;
    FilmPlane m_FilmPlane;
    bool m_Rendered;
    unsigned char m_ExposureTable[256];
    double m_ExposureMin;
    double m_ExposureMax;
    double m_ExposureExp;

protected:
    int GetPairMarkers(ocAlignableImage* left, Vector2* thisSpots, Vector2* thatSpots, int capacity) override;

private:
    // What the stitch gives every wrapper besides the panorama's focal length.
    struct LensValues
    {
        bool setRoll = false;
        double roll = 0.0;
        double barrel = 0.0;
        double falloffAmount = 0.0;
        double falloffSize = 0.0;
        int black[3] = {0, 0, 0};
        bool autoExposure = false;
    };

    // The wrappers in list order (empty entries skipped).
    std::vector<ocAlignableImage*> Wrappers();
    // The wrapper copies of InitFrom with copy.
    void CopyWrappersFrom(ocPanoramaImage* other);
    void RepointSeams(ocPanoramaImage* other, bool copy);
    void RebindStitchingPoints();
    void ReadRecord(ocProjectFile& file);
    void AfterRead(int version);
    void NumberImages(int count);
    // Deletes every listed wrapper through the document.
    void DeleteWrappers();

    // Geometry.
    template <typename Pixel>
    void RoutePixel(double x, double y, Pixel* pixel);
    void Background(unsigned short* pixel);
    void Background(unsigned char* pixel);

    // Camera values.
    void TellImage(ocImage* image);
    void LensChanged(ocAlignableImage* wrapper);
    // The two-image view the window shows, or null.
    static ocAlignImage* AlignViewOf(ocWindow* window);
    void RefreshAlignView(ocWindow* window, bool resize);
    // Repaints a two-image view and its pair, with `resize` in their common frame.
    void RefreshView(ocAlignImage* view, bool resize);
    void CameraSectionFromDocument();
    void SetTilt(ocAlignableImage* wrapper, double ocAlignableImage::*angle, double value, bool modify,
                 ocWindow* window);

    // Rendering.
    void ExposureChain();
    bool ComputeExposureRatios(Choice exposure);
    void LayOut();
    // The size of the box around the wrappers as they are placed.
    ocSize LaidOutSize(const std::vector<ocAlignableImage*>& wrappers);
    // The columns from the first wrapper to the repeat of its photograph at the end of the list,
    // in a panorama `width` columns wide.
    double TurnColumns(const std::vector<ocAlignableImage*>& wrappers, double width);
    void MakeSeams();
    // Every wrapper's blend and body, in list order, written only in `columns`; the passes that
    // cannot reach them are skipped.
    void PaintAll(ocPaintColumns columns = ocPaintColumns());
    // The columns a wrapper's body, or its blend with its reference, can write.
    ocPaintColumns BodyColumns(ocAlignableImage* wrapper);
    ocPaintColumns BlendColumns(ocAlignableImage* wrapper, ocSeam* seam);
    // Gives the columns the background of an empty buffer.
    void ClearColumns(ocPaintColumns columns);
    void MarkWholeValid();
    void SetExposureTable(const long long* count);
    // The wrapper of a neighbouring pair that is aligned to the other, or an error text.
    wxString CheckPair(ocAlignableImage* first, ocAlignableImage* second, ocAlignableImage** later);

    // Stitching.
    void RecordStitchSettings(bool useDocumentCamera);
    void WrapPhotographs();
    bool SameSizedPhotographs();
    // False when the user stopped the counting.
    bool BlackLevels(ocAlignableImage* left, ocAlignableImage* right, int levels[3]);
    double DetectRoll(const int black[3]);
    void ApplyLens(ocAlignableImage* w, const LensValues& lens);
    static void ForgetPixels(ocAlignableImage* w);
    void TakeLens(const LensValues& lens);
    // The answer to the overlap question (wxID_YES when none was asked).
    int RefineCentralPair(ocAlignableImage* left, ocAlignableImage* right, Confidence confidence, bool refineBarrel,
                          bool refineFalloff, const LensValues& lens);
    wxString EndStitch(bool showsProgress);
    // Black levels, roll, the central pair's lens, then every wrapper warped and aligned; false
    // when the user stopped the stitch. `closing` takes the last wrapper's disagreement with its
    // reference (Disagreement of the full-filter image).
    bool AlignAll(Confidence confidence, bool refineBarrel, bool refineFalloff, double* closing = nullptr);
    wxString WarpStep();
    // Asks whether photographs that do not close the circle are stitched as a partial panorama
    // and, when so, drops the repeat of the first photograph; false when the user cancels.
    bool OfferPartialStitch();
    void TuneAfterAlign(ocAlignableImage* w);
    void TuneEveryPair(const std::function<void(ocAlignableImage*)>& tune);

    // Solving from stitching points.
    ListOfDecorations* PairList(ocAlignableImage* left);
    bool SolvePair(ocAlignableImage* left, ocAlignableImage* right, int mode);
    void ShowSolverProgress(bool& shown);
    void ApplyLensOf(const ocSimplexVector& v, ocAlignableImage* scaleFrom);
    void ApplyTilt(ocAlignableImage* image, double pitch, double roll);
    void SweepFromMiddle(StitchingMethod method, const std::vector<ocAlignableImage*>& images, ocSimplexVector mean,
                         const std::function<void()>& progress);
    // One pair of a sweep from the middle: solves the unknown image's tilt from the known one's
    // (a failure copies it) and leaves it in both tilt fields of the start vector, which it
    // returns.
    ocSimplexVector SweepPair(ocAlignableImage* L, ocAlignableImage* R, int mode, bool leftUnknown, int pairIndex,
                              int imageIndex);
    void EvaluatePoints(const std::vector<ocAlignableImage*>& images);
    void PlacePair(ocAlignableImage* L, ocAlignableImage* R, int ix, int iy);
};

OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, ocPanoramaImage* panorama);
OCCORE_API ocProjectFile& operator>>(ocProjectFile& file, ocPanoramaImage*& panorama);
