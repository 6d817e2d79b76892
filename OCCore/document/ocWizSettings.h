// The stitching wizard's answers for one panorama, section by section. The document keeps the
// current answers; every panorama keeps the answers it was built with, and the Need... tests tell
// the wizard which stages must run again after the user changed something.
#pragma once

#include "document/ocPanoramaEnums.h"
#include "image/ocImageTypes.h"
#include "services/ocCoreApi.h"

#include <wx/object.h>
#include <wx/string.h>

class ocProjectFile;

class OCCORE_API ocWizSettings : public wxObject
{
    wxDECLARE_DYNAMIC_CLASS(ocWizSettings);

public:
    ocWizSettings();
    // Copies carry every field, strings included.
    ocWizSettings(const ocWizSettings& other) = default;
    ocWizSettings& operator=(const ocWizSettings& other) = default;
    ~ocWizSettings() override;

    // Writes the whole record, or reads it as the file's version holds it. The record is part of
    // its owner's record, so it carries no object header.
    virtual void Serialize(ocProjectFile& file);

    // Called on the current answers with the answers the existing panorama was built with; true
    // when that stage (and so every later one) must run again. A section either record has not
    // filled in counts as changed.
    bool NeedStitch(const ocWizSettings& built) const;
    bool NeedFineTune(const ocWizSettings& built) const;
    bool NeedBlend(const ocWizSettings& built) const;
    bool NeedCrop(const ocWizSettings& built) const;
    bool NeedSize(const ocWizSettings& built) const;
    bool NeedSharpen(const ocWizSettings& built) const;
    bool NeedImproveQuality(const ocWizSettings& built) const;

    // Method.
    bool m_MethodSet;
    StitchingMethod m_StitchingMethod;
    // Camera.
    bool m_CameraSet;
    wxString m_CameraFormat;
    wxString m_CameraManufacturer;
    wxString m_CameraModel;
    double m_FilmHeight;
    double m_FilmWidth;
    double m_HFOV;
    double m_FocalLength;
    bool m_FocalLengthConverter;
    double m_FocalLengthFactor;
    Confidence m_FocalLengthConfidence;
    bool m_AutoBarrelCorrection;
    bool m_AutoFalloffCorrection;
    // Quality.
    bool m_QualitySet;
    bool m_AutoExposure;
    bool m_AutoCorrection;
    double m_Brightness;
    bool m_AutoFineTune;
    bool m_AutoImproveQuality;
    bool m_Sharpen;
    int m_SharpenAmount;
    // Kind of panorama.
    bool m_KindSet;
    wxString m_PanoramaType;
    bool m_360DegreePanorama;
    Projection m_Projection;
    // Finish (size of the finished image).
    bool m_FinishSet;
    int m_PrepareImage;
    int m_SpecifyDimension;
    double m_Dimension;
    int m_Units;

private:
    void KeepInRange(const ocWizSettings& before);
    bool CameraChanged(const ocWizSettings& built) const;
    bool QualityChanged(const ocWizSettings& built) const;
    bool FinishChanged(const ocWizSettings& built) const;
};
