// Tool dialogs loading a settings profile whose numbers no field or choice of theirs could have
// stored: every number comes into what the dialog offers before it is shown or handed on.
#include "dialogs/ocBlendingProperties.h"
#include "dialogs/ocCameraProperties.h"
#include "dialogs/ocColorManagement.h"
#include "dialogs/ocConvertPanorama.h"
#include "dialogs/ocFilter.h"
#include "dialogs/ocFineTuningProperties.h"
#include "dialogs/ocResize.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocSettingRanges.h"
#include "tool_driver.h"

#include <string>
#include <vector>

namespace
{
// The path has no leading slash because the dialogs take it in this form. The test adds the slash
// itself when it writes to or deletes from the settings store.
const char* const kProfile = "Profiles/Hostile";

// The ends of the integers, the bounds and one past them of every choice, and what no field takes.
const std::vector<std::string> kHostile = {"-2147483648", "-1", "0", "1", "2", "3", "4", "5", "6", "100", "101",
                                           "301", "10001", "2147483647", "nan", "inf", "-inf", "1e308"};

class ProfileRanges : public octest::ToolDialogTest
{
protected:
    // One document serves each dialog of each round, so the rounds are told apart by the stored
    // profile alone.
    ocPanoramaDoc m_doc;
};

struct IntCheck
{
    const char* name;
    int value;
    ocIntRange range;
};

struct DecimalCheck
{
    const char* name;
    double value;
    ocDecimalRange range;
};

// Clamping leaves a number unchanged exactly when it already lies in the range, so comparing an
// integer with its own clamped value tests both ends. In the range {0, 1} a 5 would clamp to
// another number and fail. The stored text is there to name the culprit in the failure message.
void ExpectWithin(const std::vector<IntCheck>& integers, const std::vector<DecimalCheck>& decimals,
                  const std::string& stored)
{
    for (const IntCheck& c : integers)
        EXPECT_EQ(c.value, c.range.Clamp(c.value)) << c.name << " from " << stored;
    // Both ends are compared directly, so a NaN that got through fails as well: every ordered
    // comparison with NaN is false.
    for (const DecimalCheck& c : decimals)
        EXPECT_TRUE(c.value >= c.range.low && c.value <= c.range.high) << c.name << " " << c.value << " from " << stored;
}
}  // namespace

TEST_F(ProfileRanges, EveryStoredNumberComesIntoWhatItsDialogOffers)
{
    using namespace ocSettingRange;
    // Each tool name is a group below the profile and each string a key in it. They have to match
    // what the dialogs read, or a dialog would keep its own starting value and the checks would
    // prove nothing.
    const std::vector<std::pair<const char*, std::vector<const char*>>> keys = {
        {"Camera properties",
         {"width", "height", "hfov", "focal length", "focal length factor", "focal length confidence", "barrel amount",
          "falloff amount", "falloff size", "film plane", "projection"}},
        {"Color management", {"conversion intent", "proofing intent"}},
        {"Convert panorama", {"new projection"}},
        {"Filter control", {"generator", "type"}},
        {"Blending properties", {"brightness"}},
        {"Resize image", {"aspect style"}},
        {"Fine tuning properties", {"tile type", "tile method"}},
    };
    for (const std::string& value : kHostile)
    {
        // The numbers are written as text, which lets "nan", "inf" and "1e308" reach integer keys
        // such as "projection" too.
        for (const auto& [tool, names] : keys)
            for (const char* key : names)
                wxConfigBase::Get()->Write(wxString("/") + kProfile + "/" + tool + "/" + key, wxString(value));

        // The dialog is loaded but never shown, so the checks below see its members as the load
        // left them.
        ocCameraProperties camera(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
        camera.LoadFromProfile(kProfile);
        // Width and height share one range, and so do the amount and size of the falloff.
        ExpectWithin({{"confidence", camera.m_Confidence, kConfidence},
                      {"film plane", camera.m_FilmPlane, kFilmPlane},
                      {"projection", camera.m_Projection, kProjection}},
                     {{"film width", camera.m_FilmWidth, kFilmSize},
                      {"film height", camera.m_FilmHeight, kFilmSize},
                      {"field of view", camera.m_HFOV, kFieldOfView},
                      {"focal length", camera.m_FocalLength, kFocalLength},
                      {"converter factor", camera.m_ConverterFactor, kFocalLengthFactor},
                      {"barrel amount", camera.m_BarrelAmount, kBarrelAmount},
                      {"falloff amount", camera.m_FalloffAmount, kFalloff},
                      {"falloff size", camera.m_FalloffSize, kFalloff}},
                     value);

        ocColorManagement color(&m_doc, m_frame, "", wxDefaultPosition);
        color.LoadFromProfile(kProfile);
        ocConvertPanorama convert(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
        convert.LoadFromProfile(kProfile);
        ocFilter filter(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
        filter.LoadFromProfile(kProfile);
        ocResize resize(&m_doc, nullptr, m_frame, "", wxDefaultPosition);
        resize.LoadFromProfile(kProfile);
        ocFineTuningProperties tuning(&m_doc, m_frame, "", wxDefaultPosition);
        tuning.LoadFromProfile(kProfile);
        ocBlendingProperties blending(&m_doc, m_frame, "", wxDefaultPosition);
        blending.LoadFromProfile(kProfile);
        // The two tile choices have their range written out here: a stored 2 or -1 must end as 0
        // or 1.
        ExpectWithin({{"conversion intent", color.m_State.conversionIntent, kIntent},
                      {"proofing intent", color.m_State.proofingIntent, kIntent},
                      {"new projection", convert.m_NewProjection, kProjection},
                      {"generator", filter.m_Generator, kGeneratorSlider},
                      {"filter type", filter.m_Type, kFilterType},
                      {"aspect style", resize.m_AspectStyle, kAspectStyle},
                      {"tile type", tuning.m_TileType, {0, 1}},
                      {"tile method", tuning.m_TileMethod, {0, 1}}},
                     {{"brightness", blending.m_Brightness, kBrightness}}, value);
        // The group goes at the end of each round, so the last hostile value does not stay in the
        // store. The dialogs of the round have finished loading by then.
        wxConfigBase::Get()->DeleteGroup(wxString("/") + kProfile);
    }
}
