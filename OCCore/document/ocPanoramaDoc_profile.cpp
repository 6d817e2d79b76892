// Settings profiles: the document's whole settings block moved to and from one named group of the
// configuration store, one sub-group per tool. One list of keys serves both directions, so what
// is saved is exactly what is loaded.
#include "document/ocPanoramaDoc.h"

#include "services/ocExtensionInfo.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
class ProfileExchange
{
public:
    ProfileExchange(const wxString& profile, bool loading) : m_profile(profile), m_loading(loading) {}

    bool Loading() const { return m_loading; }

    // Sections are formed by plain concatenation: every group begins with "/".
    void Group(const wxString& group) { m_section = m_profile + group; }

    void Flag(const wxString& key, bool& field)
    {
        if (m_loading)
            field = app->GetProfileBool(m_section, key, field);
        else
            WriteFlag(key, field);
    }

    // The key holds the negation of the field, both ways.
    void InvertedFlag(const wxString& key, bool& field)
    {
        bool stored = !field;
        Flag(key, stored);
        field = !stored;
    }

    void Integer(const wxString& key, int& field)
    {
        if (m_loading)
            field = app->GetProfileInt(m_section, key, field);
        else
            app->WriteProfileInt(m_section, key, field);
    }

    // A stored number outside the enumeration leaves the field as it was: a damaged or
    // hand-edited file must not put a value there that no code expects.
    template <class E>
    void Enumeration(const wxString& key, E& field, E last)
    {
        int value = field;
        Integer(key, value);
        if (value >= 0 && value <= static_cast<int>(last))
            field = static_cast<E>(value);
    }

    void Decimal(const wxString& key, double& field)
    {
        if (m_loading)
            field = app->GetProfileFloat(m_section, key, field);
        else
            app->WriteProfileFloat(m_section, key, field);
    }

    void Text(const wxString& key, wxString& field)
    {
        if (m_loading)
            field = app->GetProfileString(m_section, key, field);
        else
            app->WriteProfileString(m_section, key, field);
    }

    bool ReadFlag(const wxString& key, bool def) { return app->GetProfileBool(m_section, key, def); }

    // A key keeps the first value written in one pass. The document's own settings are written
    // before the prototypes', and a prototype of a built-in image type ("sharpened" carries the
    // default options of a new image) must not overwrite the document's choice under the same key.
    void WriteFlag(const wxString& key, bool value)
    {
        if (m_written.insert(m_section + "/" + key).second)
            app->WriteProfileBool(m_section, key, value);
    }

private:
    wxString m_profile;
    wxString m_section;
    bool m_loading;
    std::set<wxString> m_written;
};

void ExchangeProjectProperties(ocPanoramaDoc& d, ProfileExchange& x)
{
    x.Group("/Project properties");
    x.InvertedFlag("keep all images in memory", d.m_SwapOutImages);
    x.Flag("falloff after barrel", d.m_FalloffAfterBarrel);
    x.Flag("copy imported images", d.m_CopyImportedImages);
    x.Flag("archive imported images", d.m_ArchiveImportedImages);
    x.Flag("save trimmed", d.m_SaveTrimmed);
    x.Flag("save warped", d.m_SaveWarped);
    x.Flag("save stitched", d.m_SaveStitched);
    x.Flag("save converted", d.m_SaveConverted);
    x.Flag("save cropped", d.m_SaveCropped);
    x.Flag("save enhanced", d.m_SaveEnhanced);
    x.Flag("save sharpened", d.m_SaveSharpened);
    x.Flag("save resized", d.m_SaveResized);
    x.Flag("save thumbnail", d.m_SaveThumbnail);
    x.Flag("archive trimmed", d.m_ArchiveTrimmed);
    x.Flag("archive warped", d.m_ArchiveWarped);
    x.Flag("archive stitched", d.m_ArchiveStitched);
    x.Flag("archive converted", d.m_ArchiveConverted);
    x.Flag("archive cropped", d.m_ArchiveCropped);
    x.Flag("archive enhanced", d.m_ArchiveEnhanced);
    x.Flag("archive sharpened", d.m_ArchiveSharpened);
    x.Flag("archive resized", d.m_ArchiveResized);
    x.Flag("archive thumbnail", d.m_ArchiveThumbnail);
}

void ExchangeColorManagement(ocPanoramaDoc& d, ProfileExchange& x)
{
    x.Group("/Color management");
    x.Flag("enable color management", d.m_EnableColorManagement);
    x.Text("working profile", d.m_WorkingProfile);
    x.Integer("conversion intent", d.m_ConversionIntent);
    x.Text("assign profile", d.m_AssignProfile);
    x.Flag("enable soft proofing", d.m_EnableSoftProofing);
    x.Text("proofing profile", d.m_ProofingProfile);
    x.Integer("proofing intent", d.m_ProofingIntent);
    if (!x.Loading())
        return;
    // A name no installed profile carries gives no profile; the name itself is kept as it is.
    d.m_WorkingColorProfile = d.m_WorkingProfile.empty() ? ocColorProfile::s_NoProfile
                                                         : *ocColorProfile::FindProfileByUniqueName(d.m_WorkingProfile);
    d.m_AssignedColorProfile = d.m_AssignProfile.empty() ? ocColorProfile::s_NoProfile
                                                         : *ocColorProfile::FindProfileByUniqueName(d.m_AssignProfile);
}

void ExchangeCamera(ocPanoramaDoc& d, ProfileExchange& x)
{
    x.Group("/Camera properties");
    x.Text("camera format", d.m_CameraFormat);
    x.Text("camera manufacturer", d.m_CameraManufacturer);
    x.Text("camera model", d.m_CameraModel);
    x.Decimal("height", d.m_FilmHeight);
    x.Decimal("width", d.m_FilmWidth);
    if (x.Loading())
        d.m_FilmLongSide = std::max(d.m_FilmWidth, d.m_FilmHeight);
    x.Decimal("hfov", d.m_HFOV);
    x.Decimal("focal length", d.m_FocalLength);
    x.Flag("focal length converter", d.m_FocalLengthConverter);
    x.Decimal("focal length factor", d.m_FocalLengthFactor);
    // "refine focal length" has no field of its own: "no" means the focal length is certain.
    if (!x.Loading())
        x.WriteFlag("refine focal length", d.m_FocalLengthConfidence != ConfidenceCertain);
    x.Enumeration("focal length confidence", d.m_FocalLengthConfidence, ConfidenceMeasured);
    if (x.Loading() && !x.ReadFlag("refine focal length", true))
        d.m_FocalLengthConfidence = ConfidenceCertain;
    x.Decimal("barrel amount", d.m_BarrelAmount);
    x.Flag("auto barrel correction", d.m_AutoBarrelCorrection);
    x.Decimal("falloff amount", d.m_FalloffAmount);
    x.Decimal("falloff size", d.m_FalloffSize);
    x.Flag("auto falloff correction", d.m_AutoFalloffCorrection);
    x.Enumeration("film plane", d.m_FilmPlane, FilmPlaneSwing);
    x.Integer("projection", d.m_Projection);

    // The tilt block is read only: no dialog edits it and a profile never stores it.
    if (!x.Loading())
        return;
    x.Group("/Camera tilt properties");
    x.Flag("auto", d.m_TiltAuto);
    x.Integer("amount", d.m_TiltAmount);
    x.Decimal("pitch", d.m_Pitch);
    x.Decimal("pitch tolerance", d.m_PitchTolerance);
    x.Decimal("roll", d.m_Roll);
    x.Decimal("roll tolerance", d.m_RollTolerance);
}

void ExchangeTrimmingAndAlignment(ocPanoramaDoc& d, ProfileExchange& x)
{
    x.Group("/Trimming properties");
    x.Integer("trimmed height", d.m_TrimmedHeight);
    x.Integer("trimmed width", d.m_TrimmedWidth);
    x.Integer("trimming tool", d.m_TrimmingTool);
    x.Integer("left margin", d.m_LeftMargin);
    x.Integer("right margin", d.m_RightMargin);
    x.Integer("top margin", d.m_TopMargin);
    x.Integer("bottom margin", d.m_BottomMargin);

    x.Group("/Alignment properties");
    x.Integer("low res size", d.m_LowResSize);
    x.Integer("search range", d.m_SearchRange);
    x.Integer("min overlap", d.m_MinOverlap);
    x.Integer("max overlap", d.m_MaxOverlap);
    x.Integer("max offset", d.m_MaxOffset);
    x.Flag("center weighted alignment", d.m_CenterWeightedAlignment);

    x.Group("/Fine tuning properties");
    x.Integer("tile type", d.m_TileType);
    x.Integer("tile param", d.m_TileParam);
    x.Integer("tile method", d.m_TileMethod);
    x.Flag("auto fine tune", d.m_AutoFineTune);

    // The blending dialog stores the other two keys; a profile save writes only this one.
    x.Group("/Blending properties");
    x.Flag("auto exposure", d.m_AutoExposure);
    if (x.Loading())
    {
        x.Flag("auto correction", d.m_AutoCorrection);
        x.Decimal("brightness", d.m_Brightness);
    }
}

void ExchangeTools(ocPanoramaDoc& d, ProfileExchange& x)
{
    x.Group("/Crop image");
    x.Integer("crop style", d.m_CropStyle);

    x.Group("/Resize image");
    x.Integer("new height", d.m_NewHeight);
    x.Integer("new width", d.m_NewWidth);
    x.Integer("aspect style", d.m_AspectStyle);

    x.Group("/Filter control");
    x.Flag("circularly symmetric", d.m_CircularlySymmetric);
    x.Flag("horizontally symmetric", d.m_HorizontallySymmetric);
    x.Flag("vertically symmetric", d.m_VerticallySymmetric);
    x.Flag("separable", d.m_Separable);
    x.Flag("normalize", d.m_Normalize);
    // Stored in hundredths, rounded half to even.
    int generator = static_cast<int>(std::nearbyint(d.m_Generator * 100.0));
    x.Integer("generator", generator);
    if (x.Loading())
        d.m_Generator = generator / 100.0;
    x.Integer("type", d.m_FilterType);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            x.Decimal(wxString::Format("K%d%d", i, j), d.m_Kernel[i][j]);

    x.Group("/Sharpen image");
    x.Integer("amount", d.m_SharpenAmount);
    x.Decimal("radius", d.m_SharpenRadius);
    x.Integer("threshold", d.m_SharpenThreshold);

    x.Group("/Convert panorama");
    x.Integer("new projection", d.m_NewProjection);
}

void ExchangeColorTool(ocPanoramaDoc& d, ProfileExchange& x)
{
    ocColorCorrection& c = d.m_ColorCorrection;
    x.Group("/Color tool");
    x.Decimal("white level", c.m_WhiteLevel);
    x.Decimal("white balance", c.m_WhiteBalance);
    x.Decimal("white color", c.m_WhiteColor);
    x.Decimal("midrange level", c.m_MidrangeLevel);
    x.Decimal("midrange balance", c.m_MidrangeBalance);
    x.Decimal("midrange color", c.m_MidrangeColor);
    x.Decimal("black level", c.m_BlackLevel);
    x.Decimal("black balance", c.m_BlackBalance);
    x.Decimal("black color", c.m_BlackColor);
    x.Decimal("saturation", c.m_Saturation);
    x.Flag("monochrome", c.m_Monochrome);
    x.Flag("negative", c.m_Negative);
    if (!x.Loading())
        return;
    // A negative of 16-bit pixels has black empty pixels; everything else white ones.
    d.m_Background16 = c.m_Negative && d.m_Use45BitPixels != 0 ? 0 : 0xFFFF;
    d.m_Background8 = static_cast<unsigned char>(d.m_Background16 & 0xFF);
    c.Compute();
}

// Save and archive options per image type: "save <type word>" and "archive <type word>".
void ExchangePrototype(ocImage* prototype, ProfileExchange& x, const wxString& profile)
{
    const wxString& word = prototype->m_Type;
    if (x.Loading())
    {
        prototype->LoadAttributesFromProfile(profile);
        const bool save = x.ReadFlag("save " + word, prototype->m_SaveOption == ImageOptionFile);
        prototype->SetSaveOption(save ? ImageOptionFile : ImageOptionRecipe);
        const bool archive = x.ReadFlag("archive " + word, prototype->m_ArchiveOption == ImageOptionFile);
        prototype->SetArchiveOption(archive ? ImageOptionFile : ImageOptionRecipe);
    }
    else
    {
        prototype->SaveAttributesToProfile(profile);
        x.WriteFlag("save " + word, prototype->m_SaveOption == ImageOptionFile);
        x.WriteFlag("archive " + word, prototype->m_ArchiveOption == ImageOptionFile);
    }
}

void Exchange(ocPanoramaDoc& d, ProfileExchange& x)
{
    ExchangeProjectProperties(d, x);
    ExchangeColorManagement(d, x);
    ExchangeCamera(d, x);
    ExchangeTrimmingAndAlignment(d, x);
    ExchangeTools(d, x);
    ExchangeColorTool(d, x);
}
}  // namespace

void ocPanoramaDoc::ProfileLoad(wxString profile)
{
    const std::vector<double> before = DecimalSettings();
    ProfileExchange exchange(profile, true);
    Exchange(*this, exchange);
    KeepSettingsInRange(before);
    // Extensions add image types whose options the profile may hold; an extension may be loaded
    // while this runs, so the count is read afresh each time.
    exchange.Group("/Project properties");
    for (size_t i = 0; i < app->m_extensions.size(); ++i)
        if (wxClassInfo* cls = app->m_extensions[i]->m_imageClass)
            ExchangePrototype(AttributesForImageType(cls), exchange, profile);
}

void ocPanoramaDoc::ProfileSave(wxString profile)
{
    ProfileExchange exchange(profile, false);
    Exchange(*this, exchange);
    exchange.Group("/Project properties");
    for (wxListOfImagesNode* node = m_PrototypeImages.GetFirst(); node; node = node->GetNext())
        ExchangePrototype(node->GetData(), exchange, profile);
}
