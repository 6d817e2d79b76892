// Journeys through the wizard: its steps told by the page title's caption, the Next button clicked
// until a step shows, tick boxes checked, and photographs imported with the first page's button.
#pragma once

#include "journey.h"
#include "journey_files.h"

#include <string>
#include <vector>

namespace journey
{
class WizardSteps : public Journey
{
protected:
    // The wizard's page title, which carries the step caption.
    static constexpr int kPageTitleId = 12339;

    static bool Shows(const UiState& ui, const std::string& caption)
    {
        const UiWidget* title = ui.FindId(kPageTitleId);
        return title && title->label.rfind(caption, 0) == 0;
    }

    ::testing::AssertionResult WaitForStep(const std::string& caption)
    {
        return WaitFor([&](const UiState& ui) { return Shows(ui, caption); }, "the wizard step \"" + caption + "\"",
                       60);
    }

    ::testing::AssertionResult Next(const std::string& caption)
    {
        return ClickUntil(
            "Next >", {}, [&](const UiState& ui) { return Shows(ui, caption); },
            "the wizard step \"" + caption + "\"", 60);
    }

    // Clicks the button or tick box `label` until it is checked.
    ::testing::AssertionResult Check(const std::string& label)
    {
        return ClickUntil(
            label, {},
            [&](const UiState& ui) {
                const UiWidget* box = ui.Find(label);
                return box && box->value == "1";
            },
            "\"" + label + "\" checked");
    }

    // On the first step: each photograph through the page's Import button and the file dialog.
    ::testing::AssertionResult ImportInWizard(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
        {
            ::testing::AssertionResult opened = ClickUntil(
                "Import...", {}, [&](const UiState&) { return FileChooserShown("Import Images"); },
                "the import dialog");
            if (!opened)
                return opened;
            ::testing::AssertionResult chosen = ChooseFile("Import Images", path);
            if (!chosen)
                return chosen;
        }
        return ::testing::AssertionSuccess();
    }

    // A returning user's program with the hill stitched in the wizard as a partial panorama and
    // the wizard left with Done: the results' strip shows the stitched panorama.
    void StitchTheHillInTheWizard()
    {
        Answer("ocTip", "OK");
        SeedReturningUser(true);
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitForStep("1/7 - Import your images"));
        ASSERT_TRUE(ImportInWizard(HillPhotos()));
        ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("imported", 2); }, "three thumbnails"));
        for (const char* caption : {"2/7", "3/7", "4/7", "5/7 - Select panorama type"})
            ASSERT_TRUE(Next(caption));
        ASSERT_TRUE(Check("Partial panorama"));
        ASSERT_TRUE(Next("6/7 - Create your panorama"));
        ASSERT_TRUE(Next("7/7 - Save & print your panorama"));
        ASSERT_TRUE(WaitForWindowGone("Creating the panorama", 120));
        ASSERT_TRUE(ClickUntil(
            "Done", {}, [](const UiState& ui) { return ui.Thumbnail("stitched", 0) != nullptr; },
            "the results' strip"));
    }
};
}  // namespace journey
