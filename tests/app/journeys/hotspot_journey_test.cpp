// Hotspots named in the palette, then the project closed or the program quit: while a name is
// typed the project cannot go away, Return takes the name, and the saved project keeps it.
#include "journey.h"

#include "journey_files.h"
#include "support/octest.h"

namespace journey
{
namespace
{
const int kSpotToolId = 12117;
const int kNameFieldId = 12126;

class HotspotJourney : public Journey
{
protected:
    // Two photographs stitched in a new project, a spot hotspot placed on the panorama and `name`
    // typed into the palette's name field and taken with Return.
    void TypeAHotspotName(const std::string& name)
    {
        ASSERT_TRUE(ImportPhotos({HillPhoto("1Hill.JPG"), HillPhoto("2Hill.JPG")}));
        ASSERT_TRUE(ChooseMenu("New image>Stitch"));
        ASSERT_TRUE(WaitForPicture("ocPanoramaWindow", 60));
        ASSERT_TRUE(ChooseMenu("Image>Hotspots"));
        ASSERT_TRUE(WaitForWindow("Hotspot properties"));
        ASSERT_TRUE(ClickId(kSpotToolId, "Hotspot properties"));
        ASSERT_TRUE(ClickWindowUntil(
            "ocPanoramaWindow",
            [](const UiState& ui) {
                const UiWidget* field = ui.FindId(kNameFieldId, "Hotspot properties");
                return field && field->enabled;
            },
            "a hotspot to name"));
        ASSERT_TRUE(Raise("Hotspot properties"));
        ASSERT_TRUE(ClickId(kNameFieldId, "Hotspot properties"));
        // The field holds the name the spot was given: typed over, as a user replaces it.
        Key("ctrl+a");
        TypeText(name);
        ASSERT_TRUE(WaitFor(
            [&](const UiState& ui) {
                const UiWidget* field = ui.FindId(kNameFieldId, "Hotspot properties");
                return field && field->value == name;
            },
            "the typed name"));
        // Until the name is taken, nothing may take the project away. The menu items follow the
        // typed name in the program's next idle time, which may come after the probe told it.
        EXPECT_TRUE(WaitFor(
            [](const UiState& ui) {
                const UiMenuItem* close = ui.Menu("File>Close project");
                return close && !close->enabled;
            },
            "\"Close project\" disabled while the name is typed"));
        Key("Return");
    }

    // Answers the question about unsaved changes with Yes and saves the project as `project`.
    void SaveWhenAsked(const std::string& project)
    {
        ASSERT_TRUE(WaitForText("Do you want to save changes"));
        ASSERT_TRUE(Click("Yes"));
        ASSERT_TRUE(ChooseFile("Save As", project));
    }

    static bool Holds(const std::string& path, const std::string& text)
    {
        return octest::ReadFile(path).find(text) != std::string::npos;
    }
};
}  // namespace

TEST_F(HotspotJourney, ATypedNameIsKeptWhenTheProjectClosesAndWhenTheProgramQuits)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());

    ASSERT_NO_FATAL_FAILURE(TypeAHotspotName("Summit"));
    ASSERT_TRUE(ChooseMenu("File>Close project"));
    ASSERT_NO_FATAL_FAILURE(SaveWhenAsked(Home() + "/summit.ocp"));
    ASSERT_TRUE(WaitForFile(Home() + "/summit.ocp/OCP.ocp"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return !ui.Window("Hotspot properties"); }, "the palette closed"));
    EXPECT_TRUE(Holds(Home() + "/summit.ocp/OCP.ocp", "Summit"));

    ASSERT_TRUE(ChooseMenu("File>New project"));
    ASSERT_NO_FATAL_FAILURE(TypeAHotspotName("Ridge"));
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_NO_FATAL_FAILURE(SaveWhenAsked(Home() + "/ridge.ocp"));
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_TRUE(Holds(Home() + "/ridge.ocp/OCP.ocp", "Ridge"));
}
}  // namespace journey
