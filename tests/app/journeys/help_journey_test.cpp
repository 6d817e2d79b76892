// Help as the installed program gives it, through the browser it hands the address to: a wizard
// step's and a dialog's Help open their topic's page of the installed help at its section, and the
// "What's this?" mode ends at the next click, at Escape or when the menu bar takes the pointer,
// leaving the program at rest and its tools working.
#include "wizard_steps.h"

#include "journey_files.h"

#include "app/help_text.h"

#include <regex>
#include <string>
#include <vector>

namespace journey
{
namespace
{
// The window id of the wizard's first page, which is its help id.
const int kImportPageId = 1000;
// The "What's this?" tool, and the tool that opens a project, by their tips.
const char* const kWhatsThis = "What's this?";
const char* const kOpen = "Open project...";
// How long the program is watched at rest, how often it is watched while it settles after what it
// was shown last, and the share of a processor it may use meanwhile: its timers take little, a loop
// that waits for nothing takes all.
const int kRestSeconds = 3;
const int kRestWatches = 3;
const double kRestShare = 0.1;
// How every tip's hint on bringing a silenced message back begins.
const char* const kRestoreHint = "To restore the message later";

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

    static bool WhatsThisDown(const UiState& ui)
    {
        const UiWidget* tool = ui.Find(kWhatsThis);
        return tool && tool->value == "1";
    }

    // Whether the program comes to rest: left alone, it soon uses no more than its share of a
    // processor for a while.
    ::testing::AssertionResult AtRest()
    {
        double used = -1;
        for (int watch = 0; watch < kRestWatches; ++watch)
        {
            used = ProcessorSecondsAtRest(kRestSeconds);
            if (used >= 0 && used <= kRestShare * kRestSeconds)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the program used " << used << " s of processor time in the last "
                                             << kRestSeconds << " s of " << kRestWatches * kRestSeconds
                                             << " s left alone";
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

// The tip on the rotation of imported images, which File > Import images... shows first, opens with
// its Help button the section of the help that tells of what it speaks of: every command it names.
TEST_F(HelpJourney, TheRotationTipsHelpOpensTheSectionThatTellsOfTheCommandsItNames)
{
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForWindow("The Oculith"));
    ASSERT_TRUE(ChooseMenu("File>Import images..."));
    ASSERT_TRUE(WaitFor(
        [](const UiState& ui) {
            const UiWidget* tip = ui.TopModal();
            return tip && tip->cls == "ocTip" && ui.FindHolding("rotation", tip->label);
        },
        "the tip on rotation"));
    const UiState shown = Ui();
    const UiWidget* tip = shown.TopModal();
    // The tip's own words; the hint every tip carries on bringing a message back is not its topic.
    std::string text;
    for (const UiWidget& widget : shown.widgets)
        if (widget.depth > 0 && &shown.widgets[widget.top] == tip && widget.label.rfind(kRestoreHint, 0) != 0)
            text += widget.label + " ";
    std::vector<std::string> named;
    const std::regex quoted("\"([^\"]+)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it)
        named.push_back(helptest::Term(wxString::FromUTF8((*it)[1].str())));
    ASSERT_FALSE(named.empty()) << "the tip names no command: " << text;

    std::string address;
    ASSERT_TRUE(HelpFrom("Help", tip->label, &address));
    EXPECT_TRUE(OpensHelpAt(address));
    const std::string shows = FollowedAddress(address);
    const std::string topic = shows.substr(shows.find_last_of('/') + 1);
    std::string why;
    const std::string section = helptest::SectionText(helptest::InstalledHelpFolder(), topic, &why);
    for (const std::string& term : named)
        EXPECT_TRUE(helptest::Names(section, term))
            << topic << " does not tell of \"" << term << "\": " << section << why;
}

TEST_F(HelpJourney, WhatsThisEndsAtTheNextClickAtEscapeOrWhenTheMenuBarTakesThePointer)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForWindow("The Oculith"));
    // The toolbars may come into the probe's description a round after their window.
    UiState shown;  // lives while its widget is used
    ASSERT_TRUE(WaitFor(
        [&](const UiState& ui) {
            const UiWidget* tool = ui.Find(kOpen);
            shown = ui;
            return tool && tool->cls == "tool";
        },
        "the \"Open project\" tool"));
    const UiWidget* open = shown.Find(kOpen);
    const std::string openTopic = HelpTopic(open->id);
    ASSERT_FALSE(openTopic.empty());
    const struct
    {
        const char* how;
        std::vector<std::string> keys;
        bool clickTool;  // a click on the "Open project" tool, which asks for its help
    } cases[] = {
        {"the menu bar opened with F10, then Escape", {"F10", "Escape"}, false},
        {"Escape", {"Escape"}, false},
        {"a click on a tool", {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(ClickUntil(kWhatsThis, {}, WhatsThisDown, "the \"What's this?\" mode"));
        const size_t calls = BrowserCalls().size();
        for (const std::string& key : c.keys)
        {
            const int menus = Ui().menuOpens;
            Key(key);
            // The menu bar opens, or the key ended the mode itself.
            if (key == "F10")
                WaitFor([&](const UiState& ui) { return ui.menuOpens > menus || !WhatsThisDown(ui); },
                        "the menu bar open");
        }
        if (c.clickTool)
        {
            // One click only: the program in the mode takes it, not the tool.
            ClickPoint(open->rect.x + open->rect.width / 2, open->rect.y + open->rect.height / 2);
            ASSERT_TRUE(WaitFor([&](const UiState&) { return BrowserCalls().size() > calls; }, "the tool's help"));
            EXPECT_TRUE(OpensHelpAt(BrowserCalls().back(), openTopic));
            EXPECT_FALSE(FileChooserShown("Select a file")) << "the tool acted";
        }
        EXPECT_TRUE(WaitFor([](const UiState& ui) { return !WhatsThisDown(ui) && ui.menuOpens == ui.menuCloses; },
                            "the \"What's this?\" tool up and no menu open"));
        EXPECT_TRUE(AtRest());
        if (!c.clickTool)
        {
            EXPECT_EQ(BrowserCalls().size(), calls) << "help though nothing was clicked";
        }
    }
    // The tools work again: "Open project" opens its file dialog.
    ASSERT_TRUE(
        ClickUntil(kOpen, {}, [this](const UiState&) { return FileChooserShown("Select a file"); }, "the open dialog"));
}
}  // namespace journey
