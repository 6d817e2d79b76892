// Edit > Cut, Copy and Paste, from the menu and from the Standard toolbar, act on the text field
// the user is typing in, as its own keys do; where the keyboard is in no text field they are shut.
#include "wizard_steps.h"

#include "journey_files.h"

#include <string>

namespace journey
{
namespace
{
class EditJourney : public WizardSteps
{
protected:
    // Whether the toolbar tool whose tip is `tip` is shown and enabled.
    static bool ToolEnabled(const UiState& ui, const std::string& tip)
    {
        for (const UiWidget& w : ui.widgets)
            if (w.cls == "tool" && w.label == tip)
                return w.enabled;
        return false;
    }

    // The first text field shown on the wizard's page; null when there is none.
    static const UiWidget* TextField(const UiState& ui)
    {
        for (const UiWidget& w : ui.widgets)
            if ((w.cls == "ocTextCtrl" || w.cls == "wxTextCtrl") && w.enabled && w.rect.width > 0)
                return &w;
        return nullptr;
    }

    // Waits until the text field the keyboard is in holds `text`.
    ::testing::AssertionResult FieldHolds(const std::string& text, const std::string& after)
    {
        return WaitFor(
            [&](const UiState& ui) {
                const UiWidget* field = TextField(ui);
                return field && field->value == text;
            },
            "\"" + text + "\" in the text field after " + after, 10);
    }
};
}  // namespace

TEST_F(EditJourney, CutCopyAndPasteActOnTheTextFieldWithTheKeyboardAndAreShutElsewhere)
{
    Answer("ocTip", "OK");
    SeedReturningUser(true);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForStep("1/7 - Import your images"));
    // The keyboard is in no text field: nothing to cut, copy or paste into.
    EXPECT_TRUE(WaitFor(
        [](const UiState& ui) {
            return ui.Find("Copy") && !ToolEnabled(ui, "Cut") && !ToolEnabled(ui, "Copy") && !ToolEnabled(ui, "Paste");
        },
        "Cut, Copy and Paste shut", 10));

    // "Describe your camera" has a text field for the focal length.
    ASSERT_TRUE(ImportInWizard({HillPhoto("1Hill.JPG"), HillPhoto("2Hill.JPG")}));
    ASSERT_TRUE(Next("2/7"));
    ASSERT_TRUE(Next("3/7"));
    const std::string detect = "Automatically detect focal length (recommended)";
    ASSERT_TRUE(ClickUntil(
        detect, {},
        [&](const UiState& ui) {
            const UiWidget* box = ui.Find(detect);
            return box && box->value == "0" && TextField(ui);
        },
        "the focal length open to typing"));
    const UiState page = Ui();  // lives while its widget is used
    const UiWidget* field = TextField(page);
    ASSERT_TRUE(field) << "no text field on the camera step";
    const std::string text = field->value;
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(ClickWindowUntil(
        field->cls, [](const UiState& ui) { return TextField(ui) && ui.focusClass == TextField(ui)->cls; },
        "the keyboard in the text field"));

    // The whole text selected: all three open. The toolbar's Copy, then its Paste after the text,
    // doubles the text.
    Key("ctrl+a");
    ASSERT_TRUE(WaitFor(
        [](const UiState& ui) { return ToolEnabled(ui, "Cut") && ToolEnabled(ui, "Copy") && ToolEnabled(ui, "Paste"); },
        "Cut, Copy and Paste open with the text selected", 10));
    ASSERT_TRUE(Click("Copy"));
    Key("End");
    ASSERT_TRUE(Click("Paste"));
    ASSERT_TRUE(FieldHolds(text + text, "Copy and Paste on the toolbar"));

    // The menu's Cut empties the field and its Paste brings the text back.
    Key("ctrl+a");
    ASSERT_TRUE(ChooseMenu("Edit>Cut"));
    ASSERT_TRUE(FieldHolds("", "Edit > Cut"));
    ASSERT_TRUE(ChooseMenu("Edit>Paste"));
    ASSERT_TRUE(FieldHolds(text + text, "Edit > Paste"));

    // The keys still paste once.
    Key("ctrl+a");
    Key("ctrl+x");
    ASSERT_TRUE(FieldHolds("", "Ctrl+X"));
    Key("ctrl+v");
    EXPECT_TRUE(FieldHolds(text + text, "Ctrl+V"));
}
}  // namespace journey
