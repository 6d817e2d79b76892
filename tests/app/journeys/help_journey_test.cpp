// Help as the installed program gives it, through the browser it hands the address to: a wizard
// step's and a dialog's Help open their topic's page of the installed help at its section.
#include "wizard_steps.h"

#include "journey_files.h"

#include <string>

namespace journey
{
namespace
{
// The window id of the wizard's first page, which is its help id.
const int kImportPageId = 1000;

class HelpJourney : public WizardSteps
{
protected:
    // Clicks `label` (in the window titled `within`) until the browser is started; the address it
    // was handed.
    ::testing::AssertionResult HelpFrom(const std::string& label, const std::string& within, std::string* address)
    {
        const size_t before = BrowserCalls().size();
        ::testing::AssertionResult opened = ClickUntil(
            label, within, [&](const UiState&) { return BrowserCalls().size() > before; }, "the browser");
        if (opened)
            *address = BrowserCalls().back();
        return opened;
    }
};
}  // namespace

TEST_F(HelpJourney, HelpOfAWizardStepAndOfADialogOpensItsTopicAtItsSection)
{
    Answer("ocTip", "OK");
    SeedReturningUser(true);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForStep("1/7 - Import your images"));
    const std::string topic = HelpTopic(kImportPageId);
    ASSERT_NE(topic.find('#'), std::string::npos) << "the first step's topic " << topic;
    std::string address;
    ASSERT_TRUE(HelpFrom("Help", {}, &address));
    EXPECT_TRUE(OpensHelpAt(address, topic));

    ASSERT_TRUE(ChooseMenu("Tools>Options"));
    ASSERT_TRUE(WaitForWindow("Options"));
    ASSERT_TRUE(HelpFrom("Help", "Options", &address));
    EXPECT_TRUE(OpensHelpAt(address));
    ASSERT_TRUE(Click("Cancel", "Options"));
}
}  // namespace journey
