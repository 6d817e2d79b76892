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
#include "image/ocMultiSourceImage.h"
#include "services/ocCoreApi.h"

#include <wx/string.h>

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

    virtual double GetExposureMin() { return m_ExposureMin; }
    virtual double GetExposureMax() { return m_ExposureMax; }
    virtual double GetExposureExp() { return m_ExposureExp; }
    virtual bool GetConnectEnds() { return m_ConnectEnds; }
    // Makes this panorama equal to `other`: with `copy` over new wrappers, otherwise by taking
    // over other's wrappers and seams.
    virtual void InitFrom(ocPanoramaImage* other, bool copy);
    virtual bool IsFinetuned();
    virtual bool IsUpdateSuspended() { return m_UpdateSuspended; }
    virtual void ResetImageNumbers();
    virtual void SetConnectEnds(bool connect);
    virtual void SetFilmPlane(FilmPlane plane) { m_FilmPlane = plane; }
    virtual void SetImageNumbers();
    virtual void SuspendUpdate(bool suspend) { m_UpdateSuspended = suspend; }

    // --- image-base operations ---
    void Serialize(ocProjectFile& file) override;
    ocImage* Clone() override;
    void CloneInitFrom(ocImage* image) override;
    bool DoesDependOn(ocImage* image) override;
    void Unmark() override;
    ListOfImages* GetSourceImages() override { return &m_Sources; }
    void SetColor(ocColorCorrection* color) override;
    void SetDocument(ocPanoramaDoc* document) override;
    // Appends the images; unlike the multi-source base it takes no resolution from them.
    void SetSourceImages(const ListOfImages* images) override;
    wxMenu* OnContextMenu(wxContextMenuEvent& event, ocImage* image) override;
    void InvalidateHighQCache() override { m_SeamsValid = false; }
    void ComputeFOV() override;
    void SwapOut(bool makeLazy) override;

    // --- geometry ---
    // The sum of the offsets from the first wrapper up to and including `wrapper`; (0, 0) when it
    // is not listed.
    ocPoint GetPosition(ocAlignableImage* wrapper);
    // Where `wrapper` overlaps its reference, in panorama pixels; all 0 unless `reference` is it.
    ocRect GetOverlap(ocAlignableImage* reference, ocAlignableImage* wrapper);
    ocSeam* GetSeam(ocAlignableImage* left, ocAlignableImage* right);
    // Links every wrapper to its seams and to the wrapper after it.
    void MakeSeamsValid();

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
    // The wrappers in list order (empty entries skipped).
    std::vector<ocAlignableImage*> Wrappers();
    // A new "warped" wrapper of the kind the film plane needs over `photograph`, with the
    // document, its colour correction and `reference`; a flat-source one takes `projection`
    // when it is not negative. Added to the document's all-images list.
    ocAlignableImage* NewWrapper(ocImage* photograph, FilmPlane plane, ocAlignableImage* reference,
                                 int projection);
    // The wrapper copies of InitFrom with copy.
    void CopyWrappersFrom(ocPanoramaImage* other);
    void RepointSeams(ocPanoramaImage* other, bool copy);
    void RebindStitchingPoints();
    void ReadRecord(ocProjectFile& file);
    void AfterRead(int version);
    void NumberImages(int count);
    // Deletes every listed wrapper through the document.
    void DeleteWrappers();
};

OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, ocPanoramaImage* panorama);
OCCORE_API ocProjectFile& operator>>(ocProjectFile& file, ocPanoramaImage*& panorama);
