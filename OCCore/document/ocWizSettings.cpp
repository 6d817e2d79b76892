/*
 * Moves the wizard's answers to and from a project file and tells which build stages a changed
 * answer forces to run again. Serialize takes the fields in one fixed order for both directions
 * and supplies or leaves alone what older file versions do not hold. After a read it hands the
 * numbers to KeepInRange together with a copy of the former values. The stage tests form a chain:
 * NeedFineTune, NeedBlend, NeedCrop, NeedSize and NeedSharpen call the test of an earlier stage
 * before looking at answers of their own, so a change that concerns stitching reaches them too.
 */
#include "document/ocWizSettings.h"

#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "document/ocTransfer.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocWizSettings, wxObject);

namespace
{
// A section is compared value by value only when both records have filled it in.
bool SectionChanged(bool current, bool built)
{
    // Two unfilled sections also count as changed: false against false gives true, and only true
    // against true gives false.
    return current != built || !current;
}

// A NaN on either side counts as a change.
bool Differs(double a, double b)
{
    // The comparison is exact, without tolerance: 50.0 against 50.0001 is a change.
    return !(a == b);
}
}  // namespace

// The section flags start false, so a fresh record on either side makes NeedStitch true whatever
// the other values are.
ocWizSettings::ocWizSettings()
    : m_MethodSet(false),
      m_StitchingMethod(StitchAutomatic),
      m_CameraSet(false),
      m_FilmHeight(0.0),
      m_FilmWidth(0.0),
      m_HFOV(0.0),
      m_FocalLength(0.0),
      m_FocalLengthConverter(false),
      m_FocalLengthFactor(0.0),
      m_FocalLengthConfidence(ConfidenceDetect),
      m_AutoBarrelCorrection(false),
      m_AutoFalloffCorrection(false),
      m_QualitySet(false),
      m_AutoExposure(false),
      m_AutoCorrection(false),
      m_Brightness(0.0),
      m_AutoFineTune(false),
      m_AutoImproveQuality(false),
      m_Sharpen(false),
      m_SharpenAmount(0),
      m_KindSet(false),
      m_360DegreePanorama(false),
      m_Projection(ProjectionSpherical),
      m_FinishSet(false),
      m_PrepareImage(0),
      m_SpecifyDimension(0),
      m_Dimension(0.0),
      m_Units(0)
{
}

ocWizSettings::~ocWizSettings() = default;

// The order of the fields is the file format. A field added later needs its own version test, as
// m_HFOV has, or older files would be read out of step.
void ocWizSettings::Serialize(ocProjectFile& file)
{
    // A record is always written whole; what a file holds depends on the version it was read from.
    const bool storing = file.IsStoring();
    const int version = file.m_Version;
    // Files up to version 48 hold no such record: nothing is read from the stream and the answers
    // stay as they were.
    if (!storing && version <= 48)
        return;
    ocTransfer io(file);
    // Copied before the first field is overwritten, because KeepInRange needs the former numbers
    // as a fallback.
    const ocWizSettings before(*this);

    if (storing || version > 51)
    {
        io(m_MethodSet);
        // Unlike the numbers, which KeepInRange corrects, a method outside the range is refused
        // through Throw.
        io.Choice(m_StitchingMethod, StitchAutomatic, StitchAny);
    }
    else
    {
        // Wizards of those versions knew only the fully automatic method.
        m_MethodSet = true;
        m_StitchingMethod = StitchAutomatic;
    }
    io(m_CameraSet, m_CameraFormat, m_CameraManufacturer, m_CameraModel, m_FilmHeight, m_FilmWidth);
    // Versions 49 to 57 lack this field, so m_HFOV keeps the value it had before the read.
    if (storing || version > 57)
        io(m_HFOV);
    io(m_FocalLength, m_FocalLengthConverter, m_FocalLengthFactor);
    io.Choice(m_FocalLengthConfidence, ConfidenceDetect, ConfidenceMeasured);
    io(m_AutoBarrelCorrection, m_AutoFalloffCorrection);
    io(m_QualitySet, m_AutoExposure, m_AutoCorrection, m_Brightness, m_AutoFineTune, m_AutoImproveQuality);
    if (storing || version > 54)
        io(m_Sharpen, m_SharpenAmount);
    else
    {
        // Those versions always sharpened the finished panorama at full strength.
        m_Sharpen = true;
        m_SharpenAmount = 100;
    }
    io(m_KindSet, m_PanoramaType, m_360DegreePanorama);
    io.Choice(m_Projection, ocSettingRange::kProjection.low, ocSettingRange::kProjection.high);
    io(m_FinishSet, m_PrepareImage, m_SpecifyDimension, m_Dimension, m_Units);
    // Only values that were read are corrected; writing leaves the record untouched.
    if (!storing)
        KeepInRange(before);
}

// Numbers are brought into the range the wizard's pages allow; one of no number keeps what the
// settings held before.
void ocWizSettings::KeepInRange(const ocWizSettings& before)
{
    using namespace ocSettingRange;
    kFilmSize.Keep(m_FilmHeight, before.m_FilmHeight);
    kFilmSize.Keep(m_FilmWidth, before.m_FilmWidth);
    kFieldOfView.Keep(m_HFOV, before.m_HFOV);
    kFocalLength.Keep(m_FocalLength, before.m_FocalLength);
    kFocalLengthFactor.Keep(m_FocalLengthFactor, before.m_FocalLengthFactor);
    kBrightness.Keep(m_Brightness, before.m_Brightness);
    // An integer cannot be NaN, so the integer fields need no former value to fall back on.
    kSharpenAmount.Keep(m_SharpenAmount);
    kPrepareImage.Keep(m_PrepareImage);
    kSpecifyDimension.Keep(m_SpecifyDimension);
    kUnits.Keep(m_Units);
    kDimension.Keep(m_Dimension, before.m_Dimension);
}

bool ocWizSettings::CameraChanged(const ocWizSettings& b) const
{
    return SectionChanged(m_CameraSet, b.m_CameraSet) || m_CameraFormat != b.m_CameraFormat ||
           m_CameraManufacturer != b.m_CameraManufacturer || m_CameraModel != b.m_CameraModel ||
           Differs(m_FilmHeight, b.m_FilmHeight) || Differs(m_FilmWidth, b.m_FilmWidth) || Differs(m_HFOV, b.m_HFOV) ||
           Differs(m_FocalLength, b.m_FocalLength) || m_FocalLengthConverter != b.m_FocalLengthConverter ||
           Differs(m_FocalLengthFactor, b.m_FocalLengthFactor) ||
           m_FocalLengthConfidence != b.m_FocalLengthConfidence ||
           m_AutoBarrelCorrection != b.m_AutoBarrelCorrection || m_AutoFalloffCorrection != b.m_AutoFalloffCorrection;
}

bool ocWizSettings::QualityChanged(const ocWizSettings& b) const
{
    // Only the fine-tune answer is compared here; NeedBlend compares exposure, correction and
    // brightness, and NeedSharpen the sharpening, so that changing those does not repeat the fine
    // tuning.
    return SectionChanged(m_QualitySet, b.m_QualitySet) || m_AutoFineTune != b.m_AutoFineTune;
}

bool ocWizSettings::FinishChanged(const ocWizSettings& b) const
{
    return SectionChanged(m_FinishSet, b.m_FinishSet) || m_PrepareImage != b.m_PrepareImage ||
           m_SpecifyDimension != b.m_SpecifyDimension || Differs(m_Dimension, b.m_Dimension) || m_Units != b.m_Units;
}

bool ocWizSettings::NeedStitch(const ocWizSettings& b) const
{
    // The panorama type names what the finished image is for; it alone never needs a new stitch.
    return SectionChanged(m_MethodSet, b.m_MethodSet) || m_StitchingMethod != b.m_StitchingMethod ||
           CameraChanged(b) || SectionChanged(m_KindSet, b.m_KindSet) ||
           m_360DegreePanorama != b.m_360DegreePanorama || m_Projection != b.m_Projection;
}

bool ocWizSettings::NeedFineTune(const ocWizSettings& b) const
{
    // A changed m_Projection makes NeedStitch true and with it this test and those built on it.
    return NeedStitch(b) || QualityChanged(b);
}

bool ocWizSettings::NeedBlend(const ocWizSettings& b) const
{
    // If only m_Brightness differs, say 0 against 10, NeedFineTune stays false and work restarts
    // at this stage.
    return NeedFineTune(b) || m_AutoExposure != b.m_AutoExposure || m_AutoCorrection != b.m_AutoCorrection ||
           Differs(m_Brightness, b.m_Brightness);
}

bool ocWizSettings::NeedCrop(const ocWizSettings& b) const
{
    // Cropping has no answers of its own; it must follow a new blend.
    return NeedBlend(b);
}

bool ocWizSettings::NeedSize(const ocWizSettings& b) const
{
    // Builds on NeedBlend, not on a finish test in NeedCrop, so changing only m_Units leaves the
    // crop as it is.
    return NeedBlend(b) || FinishChanged(b);
}

bool ocWizSettings::NeedSharpen(const ocWizSettings& b) const
{
    return NeedSize(b) || m_Sharpen != b.m_Sharpen || m_SharpenAmount != b.m_SharpenAmount;
}

bool ocWizSettings::NeedImproveQuality(const ocWizSettings&) const
{
    // No change of the answers requests this stage, so the record passed in is not looked at.
    return false;
}
