// Hostile numbers in a settings profile and in a project: every numeric key at the ends of its
// type, at the dialogs' bounds and, for reals, at values that are no numbers, is loaded, and a
// stitch of two small photographs then ends with a panorama or a message.
#include "project_support.h"

#include "document/ocSettingRanges.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/mstream.h>

#include <climits>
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

// A document holding the test photographs, as the project reader leaves it.
std::unique_ptr<ocPanoramaDoc> Reopened(Project& p)
{
    wxMemoryOutputStream out;
    p.doc->SetFilename(W(p.dir + "/hostile.ocp"), false);
    p.doc->SaveObject(out);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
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
        p.doc->m_WizSettings.m_SharpenAmount = value;
        if (std::unique_ptr<ocPanoramaDoc> doc = Reopened(p))
            ExpectStitchEnds(*doc, "project integers at " + std::to_string(value));
    }
    // A choice no dialog offers is damage, as a projection of no kind is.
    const std::vector<std::function<void(ocPanoramaDoc&, int)>> choices = {
        [](ocPanoramaDoc& d, int v) { d.m_FilmPlane = static_cast<FilmPlane>(v); },
        [](ocPanoramaDoc& d, int v) { d.m_WizSettings.m_StitchingMethod = static_cast<StitchingMethod>(v); },
        [](ocPanoramaDoc& d, int v) { d.m_WizSettings.m_FocalLengthConfidence = static_cast<Confidence>(v); },
        [](ocPanoramaDoc& d, int v) { d.m_WizSettings.m_Projection = v; },
    };
    for (size_t i = 0; i < choices.size(); ++i)
        for (int value : {INT_MIN, -1, 5 + 1, INT_MAX})
        {
            Project p;
            choices[i](*p.doc, value);
            EXPECT_FALSE(Reopened(p)) << "choice " << i << " at " << value;
        }
    for (double value : kHostileReals)
    {
        Project p;
        for (double ocPanoramaDoc::*field : NumberFields<double>())
            (*p.doc).*field = value;
        ocWizSettings& w = p.doc->m_WizSettings;
        for (double* field : {&w.m_FilmHeight, &w.m_FilmWidth, &w.m_HFOV, &w.m_FocalLength, &w.m_FocalLengthFactor,
                              &w.m_Brightness, &w.m_Dimension})
            *field = value;
        if (std::unique_ptr<ocPanoramaDoc> doc = Reopened(p))
            ExpectStitchEnds(*doc, "project reals at " + std::to_string(value));
    }
}
