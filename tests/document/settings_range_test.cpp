// Hostile numbers in a settings profile and in a project: every numeric key at the ends of its
// type, at the dialogs' bounds and, for reals, at values that are no numbers, is loaded, and a
// stitch of two small photographs then ends with a panorama or a message.
#include "project_support.h"

#include "document/ocSettingRanges.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/mstream.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace projtest;

namespace
{
const char* const kProfile = "Profiles/Hostile";

// Every number a profile holds, by tool group and key.
const std::vector<std::pair<const char*, const char*>> kProfileKeys = {
    {"Color management", "conversion intent"}, {"Color management", "proofing intent"},
    {"Camera properties", "height"}, {"Camera properties", "width"}, {"Camera properties", "hfov"},
    {"Camera properties", "focal length"}, {"Camera properties", "focal length factor"},
    {"Camera properties", "focal length confidence"}, {"Camera properties", "barrel amount"},
    {"Camera properties", "falloff amount"}, {"Camera properties", "falloff size"},
    {"Camera properties", "film plane"}, {"Camera properties", "projection"},
    {"Camera tilt properties", "amount"}, {"Camera tilt properties", "pitch"},
    {"Camera tilt properties", "pitch tolerance"}, {"Camera tilt properties", "roll"},
    {"Camera tilt properties", "roll tolerance"}, {"Trimming properties", "trimmed height"},
    {"Trimming properties", "trimmed width"}, {"Trimming properties", "trimming tool"},
    {"Trimming properties", "left margin"}, {"Trimming properties", "right margin"},
    {"Trimming properties", "top margin"}, {"Trimming properties", "bottom margin"},
    {"Alignment properties", "low res size"}, {"Alignment properties", "search range"},
    {"Alignment properties", "min overlap"}, {"Alignment properties", "max overlap"},
    {"Alignment properties", "max offset"}, {"Fine tuning properties", "tile type"},
    {"Fine tuning properties", "tile param"}, {"Fine tuning properties", "tile method"},
    {"Blending properties", "brightness"}, {"Crop image", "crop style"}, {"Resize image", "new height"},
    {"Resize image", "new width"}, {"Resize image", "aspect style"}, {"Filter control", "generator"},
    {"Filter control", "type"}, {"Filter control", "K00"}, {"Filter control", "K22"},
    {"Sharpen image", "amount"}, {"Sharpen image", "radius"}, {"Sharpen image", "threshold"},
    {"Convert panorama", "new projection"}, {"Color tool", "white level"}, {"Color tool", "white balance"},
    {"Color tool", "white color"}, {"Color tool", "midrange level"}, {"Color tool", "midrange balance"},
    {"Color tool", "midrange color"}, {"Color tool", "black level"}, {"Color tool", "black balance"},
    {"Color tool", "black color"}, {"Color tool", "saturation"},
};

// The ends of the integers, the small numbers, every bound a dialog sets, and what no dialog
// takes: no number and the infinities.
const std::vector<std::string> kHostile = {
    "-2147483648", "-1", "0", "0.1", "1", "2", "8", "50", "100", "101", "128", "200", "255", "500", "1000", "10000",
    "1000000", "2147483647", "nan", "inf", "-inf", "1e308"};

const std::vector<int> kHostileIntegers = {INT_MIN, -1, 0, 1, 2, 8, 50, 100, 101, 128, 200, 255, 1000000, INT_MAX};
const std::vector<double> kHostileReals = {
    -HUGE_VAL, -1e308, -1, 0, 0.1, 1, 100, 1000, 10000, 1e308, HUGE_VAL, std::nan("")};

// The document's numbers that its dialogs show each lie where the dialog's field or choice can
// put them; the lens corrections are kept as fractions of the dialog's percentages.
void ExpectWhatTheDialogsShow(const ocPanoramaDoc& d, const std::string& what)
{
    using namespace ocSettingRange;
    const struct
    {
        const char* name;
        int value;
        ocIntRange range;
    } choices[] = {{"trimming tool", d.m_TrimmingTool, kTrimmingTool}, {"crop style", d.m_CropStyle, kCropStyle},
                   {"aspect style", d.m_AspectStyle, kAspectStyle},    {"filter type", d.m_FilterType, kFilterType},
                   {"tile type", d.m_TileType, {0, 1}},                 {"tile method", d.m_TileMethod, {0, 1}},
                   {"new projection", d.m_NewProjection, kProjection}};
    for (const auto& c : choices)
        EXPECT_EQ(c.value, c.range.Clamp(c.value)) << what << ": " << c.name;
    const struct
    {
        const char* name;
        double value;
        ocDecimalRange range;
    } numbers[] = {{"barrel amount", d.m_BarrelAmount * 100, kBarrelAmount},
                   {"falloff amount", d.m_FalloffAmount * 100, kFalloff},
                   {"falloff size", d.m_FalloffSize * 100, kFalloff},
                   {"generator", d.m_Generator, kGenerator}};
    for (const auto& n : numbers)
        EXPECT_TRUE(n.value >= n.range.low && n.value <= n.range.high) << what << ": " << n.name << " " << n.value;
}

// Two of the photographs stitched: a panorama, or a message that says why there is none.
void ExpectStitchEnds(ocPanoramaDoc& doc, const std::string& what)
{
    ASSERT_GE(doc.m_ImportedImages.GetCount(), 2u) << what;
    ListOfImages two;
    two.Append(doc.m_ImportedImages.Item(0)->GetData());
    two.Append(doc.m_ImportedImages.Item(1)->GetData());
    Messages m;
    const ocPanoramaImage* panorama = doc.Stitch(&two, false);
    EXPECT_TRUE(panorama || !m.Text().empty()) << what << ": no panorama and no word";
}

// How a number is stored.
template <typename T> std::string Stored(T v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The project's record, with the 32-bit integer `after` bytes past the first place the bytes
// `marker` are stored replaced by `value` when a marker is given.
std::string Record(Project& p, const std::string& marker = std::string(), size_t after = 0, int value = 0)
{
    wxMemoryOutputStream out;
    p.doc->SetFilename(W(p.dir + "/hostile.ocp"), false);
    p.doc->SaveObject(out);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    if (marker.empty())
        return bytes;
    const size_t at = bytes.find(marker);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        std::memcpy(&bytes[at + after], &value, sizeof value);
    return bytes;
}

// A document holding the test photographs, as the project reader leaves it; null when it was
// refused with a message.
std::unique_ptr<ocPanoramaDoc> Reopened(Project& p, const std::string& bytes)
{
    auto doc = std::make_unique<ocPanoramaDoc>();
    doc->m_SwapOutImages = false;
    doc->SetFilename(W(p.dir + "/hostile.ocp"), false);
    wxMemoryInputStream in(bytes.data(), bytes.size());
    Messages m;
    doc->LoadObject(in);
    EXPECT_TRUE(doc->m_LoadCompleted || !m.Text().empty()) << "refused without a word";
    return doc->m_LoadCompleted ? std::move(doc) : nullptr;
}
} // namespace

// The search range a dialog allows ends at 100: a profile holding the largest integer stitches
// with that, not with a window whose side overflows.
TEST(SettingRanges, AProfileSearchRangeBeyondTheDialogsIsBroughtIntoIt)
{
    wxConfigBase::Get()->Write(wxString("/") + kProfile + "/Alignment properties/search range", INT_MAX);
    ocPanoramaDoc doc;
    doc.ProfileLoad(kProfile);
    wxConfigBase::Get()->DeleteGroup(wxString("/") + kProfile);
    EXPECT_EQ(doc.m_SearchRange, ocSettingRange::kSearchRange.high);
}

TEST(SettingRanges, EveryProfileNumberAtEveryHostileValueLeavesAStitchThatEnds)
{
    Project p;
    for (const std::string& value : kHostile)
    {
        for (const auto& [group, key] : kProfileKeys)
            wxConfigBase::Get()->Write(wxString("/") + kProfile + "/" + group + "/" + key, wxString(value));
        p.doc->ProfileLoad(kProfile);
        wxConfigBase::Get()->DeleteGroup(wxString("/") + kProfile);
        ExpectWhatTheDialogsShow(*p.doc, "profile at " + value);
        ExpectStitchEnds(*p.doc, "profile at " + value);
    }
}

TEST(SettingRanges, EveryProjectNumberAtEveryHostileValueIsReadAndLeavesAStitchThatEnds)
{
    for (int value : kHostileIntegers)
    {
        Project p;
        for (int ocPanoramaDoc::*field : NumberFields<int>())
            (*p.doc).*field = value;
        p.doc->m_Landscape = p.doc->m_PrintUnits = value;
        ocWizSettings& w = p.doc->m_WizSettings;
        w.m_FinishSet = true;
        for (int* field : {&w.m_SharpenAmount, &w.m_PrepareImage, &w.m_SpecifyDimension, &w.m_Units})
            *field = value;
        if (std::unique_ptr<ocPanoramaDoc> doc = Reopened(p, Record(p)))
        {
            const ocWizSettings& read = doc->m_WizSettings;
            EXPECT_EQ(read.m_PrepareImage, ocSettingRange::kPrepareImage.Clamp(value));
            EXPECT_EQ(read.m_SpecifyDimension, ocSettingRange::kSpecifyDimension.Clamp(value));
            EXPECT_EQ(read.m_Units, ocSettingRange::kUnits.Clamp(value));
            EXPECT_EQ(doc->m_PrintLayout, ocSettingRange::kPrintLayout.Clamp(value));
            ExpectWhatTheDialogsShow(*doc, "project integers at " + std::to_string(value));
            EXPECT_EQ(doc->m_Landscape, value == 1 ? 1 : 0);
            EXPECT_EQ(doc->m_PrintUnits, value == 1 ? 1 : 0);
            ExpectStitchEnds(*doc, "project integers at " + std::to_string(value));
        }
    }
    // A choice no dialog offers is damage, as a projection of no kind is: each is found in the
    // record after a number of its own that marks the place.
    const double kMark = 1234.5678;
    Project p;
    ocWizSettings& w = p.doc->m_WizSettings;
    w.m_PanoramaType = "Marked kind";  // then whether it is a full circle, then the projection
    p.doc->m_FalloffSize = kMark;      // then the automatic falloff correction, then the film plane
    w.m_FocalLengthFactor = -kMark;    // then the confidence
    p.doc->m_WizardStep = 0x13572468;  // then whether a method is set, then the method
    const struct
    {
        const char* name;
        std::string marker;
        size_t after;
    } choices[] = {{"projection", "Marked kind", 11 + 4},
                   {"film plane", Stored(kMark), 8 + 4},
                   {"confidence", Stored(-kMark), 8},
                   {"method", Stored(p.doc->m_WizardStep), 4 + 4}};
    for (const auto& c : choices)
    {
        EXPECT_TRUE(Reopened(p, Record(p, c.marker, c.after, 1))) << c.name;
        for (int value : {INT_MIN, -1, 6, INT_MAX})
            EXPECT_FALSE(Reopened(p, Record(p, c.marker, c.after, value))) << c.name << " at " << value;
    }
    for (double value : kHostileReals)
    {
        Project p;
        for (double ocPanoramaDoc::*field : NumberFields<double>())
            (*p.doc).*field = value;
        ocWizSettings& w = p.doc->m_WizSettings;
        w.m_FinishSet = true;
        for (double* field : {&w.m_FilmHeight, &w.m_FilmWidth, &w.m_HFOV, &w.m_FocalLength, &w.m_FocalLengthFactor,
                              &w.m_Brightness, &w.m_Dimension})
            *field = value;
        if (std::unique_ptr<ocPanoramaDoc> doc = Reopened(p, Record(p)))
        {
            // No number is what a new project has: no dimension given, no margins.
            EXPECT_EQ(doc->m_WizSettings.m_Dimension, ocSettingRange::kDimension.Clamp(value, ocWizSettings().m_Dimension));
            for (double margin : {doc->m_PrintMarginLeft, doc->m_PrintMarginRight, doc->m_PrintMarginTop,
                                  doc->m_PrintMarginBottom})
                EXPECT_EQ(margin, ocSettingRange::kPrintMargin.Clamp(value, 0.0));
            ExpectWhatTheDialogsShow(*doc, "project reals at " + std::to_string(value));
            ExpectStitchEnds(*doc, "project reals at " + std::to_string(value));
        }
    }
}
