/*
 * Builds ocTip dialogs from style bits, text and a tip id, and checks three things: what they
 * contain, which answer they give, and what they leave in the settings. Layout tests read the
 * sizers of a dialog that is never shown. Tests that do show one first register a callback with
 * WhenModal or PressWhenModal, because ShowModal and MessageBox block until something inside the
 * box ends it. The silencing tests share the "/Settings/Tips" group of the global wxConfig, so
 * they call ForgetTips before anything else touches it. A ticked tip writes its entry there, and
 * later tips with the same id answer from it without opening a box.
 */
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "dialogs/ocTip.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>

#include <vector>

namespace
{
// Id of the "do not show" checkbox. The tests dereference the result of FindWindow(kDontShowId)
// directly, so this must equal the id the dialog gives that control.
const int kDontShowId = 57;

// Walks the button sizer's own children in sizer order. A spacer has no window, so the cast yields
// null and it is skipped, as is a window that is not a wxButton.
std::vector<wxString> ButtonLabels(ocTip& tip)
{
    std::vector<wxString> labels;
    for (wxSizerItem* item : tip.m_buttonSizer->GetChildren())
        if (wxButton* b = dynamic_cast<wxButton*>(item->GetWindow()))
            labels.push_back(b->GetLabel());
    return labels;
}

// An empty result stands for "no default button", which is what the style without any button bits
// expects.
wxString DefaultLabel(ocTip& tip)
{
    wxButton* b = dynamic_cast<wxButton*>(tip.GetDefaultItem());
    return b ? b->GetLabel() : wxString();
}

// The texts of the message column, in order, with the spacers between them as "|".
wxString MessageLayout(wxSizer* sizer)
{
    // The order of the tests matters: a static text is also a window, so it has to be recognised
    // before the general window branch turns it into "<picture>". A nested sizer is rendered by
    // recursion within braces, so a row of spacer 5, bitmap, spacer 5 and the text One reads
    // "{|5|<picture>|5|[One]}".
    wxString layout;
    for (wxSizerItem* item : sizer->GetChildren())
    {
        if (item->IsSpacer())
            layout += wxString::Format("|%d|", item->GetSize().GetHeight());
        else if (wxStaticText* text = dynamic_cast<wxStaticText*>(item->GetWindow()))
            layout += "[" + text->GetLabelText() + "]";
        else if (item->IsWindow())
            layout += "<picture>";
        else if (item->IsSizer())
            layout += "{" + MessageLayout(item->GetSizer()) + "}";
    }
    return layout;
}

// Read leaves the value empty when the key is missing, so a missing entry and a stored empty text
// look the same to the caller. A slash inside the id becomes a further config group.
wxString StoredTip(const wxString& tipId)
{
    wxString value;
    wxConfigBase::Get()->Read("/Settings/Tips/" + tipId, &value);
    return value;
}

// The config outlives a single test, and an entry left behind would make a later ShowModal return
// without opening its box. Deleting the group also removes the nested groups made by ids that
// contain a slash.
void ForgetTips()
{
    wxConfigBase::Get()->DeleteGroup("/Settings/Tips");
}
}  // namespace

TEST(TipLayout, ButtonsAndDefaultFollowTheStyle)
{
    // The default is not simply the first button: wxNO_DEFAULT moves it from Yes to No, and No
    // with Cancel but without Yes defaults to Cancel. A style with only an icon bit gives no
    // buttons and no default.
    struct Case
    {
        long style;
        std::vector<wxString> buttons;  // in creation order
        wxString defaultButton;
    } cases[] = {
        {wxOK, {"&OK"}, "&OK"},
        {wxOK | wxCANCEL, {"&OK", "&Cancel"}, "&OK"},
        {ocRETRY | wxCANCEL | wxICON_EXCLAMATION, {"&Retry", "&Cancel"}, "&Retry"},
        {wxYES | wxNO, {"&Yes", "&No"}, "&Yes"},
        {wxYES | wxNO | wxNO_DEFAULT, {"&Yes", "&No"}, "&No"},
        {wxYES | wxNO | wxCANCEL | wxICON_QUESTION, {"&Yes", "&No", "&Cancel"}, "&Yes"},
        {wxNO | wxCANCEL, {"&No", "&Cancel"}, "&Cancel"},
        {wxICON_EXCLAMATION, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        ocTip tip("Message", "", nullptr, 0, c.style, wxID_CANCEL);
        std::vector<wxString> labels = ButtonLabels(tip);
        // Both lists are sorted before the comparison, so the test settles which buttons exist and
        // leaves their arrangement in the sizer open.
        std::sort(labels.begin(), labels.end());
        std::vector<wxString> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(DefaultLabel(tip), c.defaultButton);
    }
}

TEST(TipLayout, HelpButtonOnlyWithAHelpTopic)
{
    // The fourth argument is the help topic: 0 means none, and a nonzero value such as 12 brings
    // the Help button.
    ocTip without("Message", "", nullptr, 0, wxOK, wxID_CANCEL);
    EXPECT_EQ(without.FindWindow(wxID_HELP), nullptr);
    ocTip with("Message", "", nullptr, 12, wxOK, wxID_CANCEL);
    EXPECT_NE(with.FindWindow(wxID_HELP), nullptr);
}

TEST(TipLayout, IconFromTheIconBitsTakenTogether)
{
    // Two icon bits together do not mean one of the two icons: question with exclamation gives the
    // error icon, although neither bit alone does.
    const struct
    {
        long style;
        wxArtID art;
    } cases[] = {
        {wxOK, wxArtID()},
        {wxOK | wxICON_QUESTION, wxART_QUESTION},
        {wxOK | wxICON_INFORMATION, wxART_INFORMATION},
        {wxOK | wxICON_EXCLAMATION, wxART_WARNING},
        {wxOK | wxICON_HAND, wxART_ERROR},
        {wxOK | wxICON_QUESTION | wxICON_EXCLAMATION, wxART_ERROR},
        {wxICON_INFORMATION | wxICON_HAND, wxART_ERROR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ocTip::IconArt(c.style), c.art) << c.style;

    // Without icon bits the tip picture stays; with them the art provider's icon replaces it.
    ocTip plain("Message", "", nullptr, 0, wxOK, wxID_CANCEL);
    EXPECT_EQ(plain.m_icon->GetBitmap().GetSize(), wxSize(36, 26));
    ocTip error("Message", "", nullptr, 0, wxOK | wxICON_HAND, wxID_CANCEL);
    // The expected size is asked of the art provider with the same id and client, because the size
    // of stock art depends on the theme. Only sizes are compared, not pixels.
    const wxBitmap art = wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX);
    EXPECT_EQ(error.m_icon->GetBitmap().GetSize(), art.GetSize());
}

TEST(TipLayout, ParagraphsAndItemRows)
{
    // The blank line separates the paragraphs: it becomes a 10 pixel spacer and leaves no empty
    // text behind.
    ocTip two("First paragraph.\n\nSecond paragraph.", "", nullptr, 0, wxOK, wxID_CANCEL);
    EXPECT_EQ(MessageLayout(two.m_messageSizer), "[First paragraph.]|10|[Second paragraph.]");

    // Items with a bitmap become nested rows that follow one another without a spacer. The item
    // without one goes straight into the column, set off by 10 pixels. The array is a local
    // declared before the dialog, so it outlives it.
    ArrayOfTipItem items;
    wxBitmap dot(8, 8);
    items.Add(TipItem(dot, "One", 3));
    items.Add(TipItem(dot, "Two", 3));
    items.Add(TipItem("Plain", 0));
    ocTip list(&items, "", nullptr, 0, wxOK, wxID_CANCEL);
    EXPECT_EQ(MessageLayout(list.m_messageSizer),
              "{|5|<picture>|5|[One]}{|5|<picture>|5|[Two]}|10|[Plain]");
}

// A finished text is shown as it is: a file name that looks like a template directive or holds
// a mnemonic marker must not be rewritten.
TEST(TipLayout, FinishedTextShowsLiterally)
{
    // GetLabelText drops single mnemonic markers, so "a&b.jpg" comes back whole only if the label
    // holds the ampersand doubled. A plain one would read "ab.jpg".
    ocTip tip("Cannot open file /photos/x%9!s!.jpg or a&b.jpg at 100%.", "", nullptr, 0, wxOK, wxID_CANCEL);
    EXPECT_EQ(MessageLayout(tip.m_messageSizer), "[Cannot open file /photos/x%9!s!.jpg or a&b.jpg at 100%.]");
}

TEST(TipLayout, LongTextIsWrappedAtEightyColumns)
{
    wxString text;
    // Sixteen words of 5 letters and 15 blanks make 95 characters. Thirteen words take 77 columns
    // and a fourteenth would need 83, so the break falls after the thirteenth and the remaining
    // three fit on the second line.
    for (int i = 0; i < 16; ++i)
        text += (i ? " " : "") + wxString("abcde");
    ocTip tip(text, "", nullptr, 0, wxOK, wxID_CANCEL);
    const wxString shown = MessageLayout(tip.m_messageSizer);
    EXPECT_EQ(shown.Freq('\n'), 1) << shown;
}

TEST(TipLayout, DoNotShowChoiceOnlyWithATipId)
{
    // The checkbox exists even without a tip id and is merely hidden, so the check is on IsShown
    // and not on whether FindWindow finds it.
    ocTip plain("Message", "", nullptr, 0, wxOK, wxID_CANCEL);
    EXPECT_FALSE(plain.FindWindow(kDontShowId)->IsShown());
    ocTip tip("Short.", "layout/hint", nullptr, 0, wxOK, wxID_CANCEL);
    EXPECT_TRUE(tip.FindWindow(kDontShowId)->IsShown());
    // The long hint is wrapped to the width the box already had, so it never widens it.
    EXPECT_NE(tip.m_hint->GetLabel(), "$Tip");
    EXPECT_LE(tip.m_hint->GetBestSize().GetWidth(), tip.GetClientSize().GetWidth());
}

TEST(TipAnswer, ButtonsAnswerWithTheirIds)
{
    octest::Interactive interactive;
    const struct
    {
        // Retry has its own label but shares the id of OK, so pressing wxID_OK in a Retry box
        // answers wxID_OK.
        unsigned int style;
        int press;
        int answer;
    } cases[] = {
        {wxOK, wxID_OK, wxID_OK},
        {ocRETRY | wxCANCEL | wxICON_EXCLAMATION, wxID_OK, wxID_OK},
        {ocRETRY | wxCANCEL | wxICON_EXCLAMATION, wxID_CANCEL, wxID_CANCEL},
        {wxYES | wxNO | wxCANCEL | wxICON_QUESTION, wxID_YES, wxID_YES},
        {wxYES | wxNO | wxCANCEL | wxICON_QUESTION, wxID_NO, wxID_NO},
        {wxYES | wxNO | wxCANCEL | wxICON_QUESTION, wxID_CANCEL, wxID_CANCEL},
    };
    for (const auto& c : cases)
    {
        // Has to come before MessageBox, which does not return until the box is answered.
        octest::PressWhenModal(c.press);
        EXPECT_EQ(app->MessageBox("Question?", c.style, 0), c.answer) << c.style << " " << c.press;
    }
}

// A key pressed the moment a box appears, before its first idle time, reaches the widget the
// toolkit focused on showing it: that must be the default answer, never Help.
TEST(TipAnswer, TheDefaultAnswerHoldsTheKeyboardFromTheMomentTheBoxShows)
{
    octest::Interactive interactive;
    for (const long style : {long(wxOK), long(wxYES | wxNO), long(wxYES | wxNO | wxNO_DEFAULT), long(wxOK | wxCANCEL)})
    {
        SCOPED_TRACE(style);
        // Proves that the callback ran. Without it, a box that never opened would pass with none
        // of the inner expectations evaluated.
        bool checked = false;
        octest::WhenModal([&](wxDialog* box) {
            checked = true;
            // Asks GTK itself for the focused widget, since that is where a key press goes at this
            // moment.
            GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(box->GetHandle()));
            wxWindow* answer = box->GetDefaultItem();
            ASSERT_NE(answer, nullptr);
            EXPECT_EQ(focused, answer->GetHandle())
                << "focus is on " << (GTK_IS_BUTTON(focused) ? gtk_button_get_label(GTK_BUTTON(focused)) : "no button");
            octest::Press(box, answer->GetId());
        });
        // Help topic 12 adds the Help button, which gives the default answer a rival for the
        // focus.
        ocTip tip("Go on?", "", nullptr, 12, style, wxID_CANCEL);
        tip.ShowModal();
        EXPECT_TRUE(checked);
    }
}

TEST(TipAnswer, ClosingTheWindowActsAsCancel)
{
    octest::Interactive interactive;
    octest::WhenModal([](wxDialog* dialog) { dialog->Close(); });
    EXPECT_EQ(app->MessageBox("Closed?", wxOK | wxCANCEL, 0), wxID_CANCEL);
}

TEST(TipAnswer, MessageBoxShowsTheProductNameAndNoChoice)
{
    octest::Interactive interactive;
    app->m_productName = "The Oculith";
    bool checked = false;
    octest::WhenModal([&](wxDialog* dialog) {
        checked = true;
        EXPECT_EQ(dialog->GetTitle(), "The Oculith");
        EXPECT_FALSE(dialog->FindWindow(kDontShowId)->IsShown());
        octest::Press(dialog, wxID_OK);
    });
    app->MessageBox("Notice.", wxOK, 0);
    EXPECT_TRUE(checked);
    // The application object is shared between tests, so the name must not stay set for the next
    // one.
    app->m_productName.clear();
}

TEST(TipSilencing, TickedTipIsStoredAndThenAnswersForItself)
{
    octest::Interactive interactive;
    ForgetTips();
    const wxString id = "wizard quick tip/Import photos";
    // The paths are shortened before wrapping. At eighty columns the shortened text breaks after
    // "panorama.", at 76 characters, as " Please" would need 83. With the paths left in, the first
    // line would already end at "read,". The closing full stop merges into the "...", so three
    // dots are stored and not four.
    const wxString text =
        "The file /home/me/Pictures/one.jpg /home/me/Pictures/two.jpg could not be read, so the wizard "
        "leaves it out of the panorama. Please check the folder.";
    {
        // The caller's answer is Yes while the callback presses No, so the later check can tell
        // which of the two a silenced tip returns.
        ocTip tip(text, id, nullptr, 0, wxYES | wxNO, wxID_YES);
        octest::WhenModal([](wxDialog* dialog) {
            // SetValue sends no checkbox event, so the dialog has to take the tick from the
            // control's state.
            wxStaticCast(dialog->FindWindow(kDontShowId), wxCheckBox)->SetValue(true);
            octest::Press(dialog, wxID_NO);
        });
        EXPECT_EQ(tip.ShowModal(), wxID_NO);
    }
    // The two paths became one "...", and the first wrapped line ends in "..." as more follows.
    EXPECT_EQ(StoredTip(id), "1 The file ... could not be read, so the wizard leaves it out of the panorama...");
    EXPECT_FALSE(ocTip::WouldShow(id));

    // Silenced: the caller's answer, not the one given when it was silenced, and no box at all.
    bool shown = false;
    // The callback may run with no modal box present, hence the null and IsModal tests. Should a
    // box open after all, EndModal closes it, so the test fails instead of hanging.
    octest::WhenModal([&](wxDialog* dialog) {
        if (dialog && dialog->IsModal())
        {
            shown = true;
            dialog->EndModal(wxID_CANCEL);
        }
    });
    ocTip again(text, id, nullptr, 0, wxYES | wxNO, wxID_YES);
    EXPECT_EQ(again.ShowModal(), wxID_YES);
    // Lets events that are still pending run before the flag is read, while the local captured by
    // reference still exists.
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(shown);
}

TEST(TipSilencing, CancelOrCloseStoresNothing)
{
    octest::Interactive interactive;
    ForgetTips();
    // The second round also checks the first: had Cancel stored the tick, the tip would answer
    // wxID_OK by itself and no box would open to be closed.
    for (bool close : {false, true})
    {
        ocTip tip("A notice.", "notice", nullptr, 0, wxOK | wxCANCEL, wxID_OK);
        octest::WhenModal([close](wxDialog* dialog) {
            wxStaticCast(dialog->FindWindow(kDontShowId), wxCheckBox)->SetValue(true);
            if (close)
                dialog->Close();
            else
                octest::Press(dialog, wxID_CANCEL);
        });
        EXPECT_EQ(tip.ShowModal(), wxID_CANCEL);
        EXPECT_EQ(StoredTip("notice"), "");
        EXPECT_TRUE(ocTip::WouldShow("notice"));
    }
}

TEST(TipSilencing, ShortMessageStoresItsOnlyLineAndAFinishedTextStaysLiteral)
{
    octest::Interactive interactive;
    ForgetTips();
    // The message fits on one line, so nothing follows it and the stored fragment gets no "...".
    ocTip tip("Saved x%9!s!.jpg", "saved", nullptr, 0, wxOK, wxID_OK);
    octest::WhenModal([](wxDialog* dialog) {
        wxStaticCast(dialog->FindWindow(kDontShowId), wxCheckBox)->SetValue(true);
        octest::Press(dialog, wxID_OK);
    });
    EXPECT_EQ(tip.ShowModal(), wxID_OK);
    EXPECT_EQ(StoredTip("saved"), "1 Saved x%9!s!.jpg");
}

TEST(TipSilencing, StoredValuesDecideAndNameTheFragment)
{
    ForgetTips();
    // An entry starting with "0" still shows and one starting with "1" is silenced, with the rest
    // as the fragment. Without a rest, the last part of the id serves: "group/Bare flag" gives
    // "Bare flag". The lower-case hex part "3fa9c0" gives nothing, while "3FA9" is used as it
    // stands. Text without a leading flag, such as "yes", silences the tip and is the fragment
    // itself.
    const struct
    {
        const char* id;
        const char* stored;  // nullptr: nothing stored
        bool shown;
        const char* fragment;
    } cases[] = {
        {"never stored", nullptr, true, "never stored"},
        {"empty text", "", true, "empty text"},
        {"group/switched on", "0 Kept phrase", true, "Kept phrase"},
        {"group/silenced", "1 A message...", false, "A message..."},
        {"group/Bare flag", "1", false, "Bare flag"},
        {"wizard quick tip/3fa9c0", "1", false, ""},
        {"wizard quick tip/3FA9", "1", false, "3FA9"},
        {"other text", "yes", false, "yes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        if (c.stored)
            app->WriteProfileString("Settings/Tips", c.id, c.stored);
        EXPECT_EQ(ocTip::WouldShow(c.id), c.shown);
        EXPECT_EQ(ocTip::GetFragment(c.id), c.fragment);
    }
    // A tip without an id cannot be silenced.
    EXPECT_TRUE(ocTip::WouldShow(""));
}
