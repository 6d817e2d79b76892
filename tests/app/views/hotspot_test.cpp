// The hotspot palette on a real frame in hotspot mode: its tool buttons make the panorama window
// draw shapes under the real pointer, its fields and check boxes edit the selected shape's
// hotspot, and every edit reaches the image's hotspot list and the document.
#include "views_fixture.h"

#include "views/ocHotspotProperties.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"

#include "decorations/ocCircleDecoration.h"
#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "dialogs/ocColorWell.h"
#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocTextCtrl.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace viewstest;

namespace
{
// Answers the palette's message boxes and colour dialog in their place and keeps their texts.
class Answers : public wxModalDialogHook
{
public:
    // The app has to be interactive while the hook is in place. The earlier setting is kept and
    // put back by the destructor, so that later tests run as before.
    Answers() : m_was(app->IsInteractive())
    {
        app->SetInteractive(true);
        Register();
    }
    ~Answers() override
    {
        Unregister();
        app->SetInteractive(m_was);
    }

    // A hook that returns anything but wxID_NONE makes ShowModal return that value without showing
    // the dialog. Each path here returns an answer, so the test does not wait for a user.
    int Enter(wxDialog* dialog) override
    {
        if (wxColourDialog* chooser = dynamic_cast<wxColourDialog*>(dialog))
        {
            // The dialog reads its answer from the toolkit's chooser once it returns OK.
            const GdkRGBA rgba = {m_colour.Red() / 255.0, m_colour.Green() / 255.0, m_colour.Blue() / 255.0, 1.0};
            // The GTK colour selection calls are deprecated; the pair of macros silences the
            // warnings for these lines only.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            GtkWidget* selection =
                gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(chooser->GetHandle()));
            // The colour is set even when the answer will be Cancel, so a palette that took it
            // regardless of the answer would be caught.
            gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(selection), &rgba);
            G_GNUC_END_IGNORE_DEPRECATIONS
            return m_colourAnswer;
        }
        // Any other kind of dialog is cancelled and leaves no text behind.
        ocTip* tip = dynamic_cast<ocTip*>(dialog);
        if (!tip)
            return wxID_CANCEL;
        wxString text;
        for (size_t i = 0; i < tip->m_items->GetCount(); ++i)
            text += tip->m_items->Item(i).m_text;
        m_texts.push_back(text);
        // Queued answers are used from the front, one per message box. Once the queue is empty
        // each box is answered with OK.
        if (m_answers.empty())
            return wxID_OK;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    void Exit(wxDialog*) override {}

    std::vector<wxString> m_texts;
    std::deque<int> m_answers;
    wxColour m_colour;
    int m_colourAnswer = wxID_OK;

private:
    bool m_was;
};

class HotspotTest : public ViewFixture
{
protected:
    // The image moves from the imported list to the result list, so it stands in only one of them.
    // The modified mark is cleared last, after the set-up steps that may set it, so that
    // IsModified in a test speaks of the test's own edits.
    void SetUp() override
    {
        ViewFixture::SetUp();
        image = MakeImage(doc, 400, 300, Rgb16{20000, 20000, 20000});
        // A result image: leaving hotspot mode then returns to the single image.
        doc->m_ImportedImages.DeleteObject(image);
        doc->AddImageToList(image, &doc->m_ResultImages);
        Show(image);
        EnterHotspotMode();
        doc->Modify(false);
    }

    // Fetches window and palette again on each call, because leaving the mode ends the old
    // palette. Tests that return to hotspot mode have to come through here, or they would go on
    // using the old pointers. A failed ASSERT leaves this helper only, not the calling test.
    void EnterHotspotMode()
    {
        ASSERT_TRUE((*frame)->SetMode(PanoramaModeHotspots, ChoiceKeep));
        (*frame)->SetCurrentImage(image, nullptr);
        window = (*frame)->GetPanoramaWindow();
        ASSERT_NE(window, nullptr);
        palette = dynamic_cast<ocHotspotProperties*>((*frame)->m_StepPanel);
        ASSERT_NE(palette, nullptr);
        // Beside the frame, so that the pointer reaches the image.
        palette->Move((*frame)->GetScreenRect().GetRight() + 10, 0);
        Flush();
    }

    void TearDown() override
    {
        // A test that fails in the middle of a drag could leave the real mouse button held down,
        // which would disturb the tests after it.
        wxUIActionSimulator().MouseUp();
        ViewFixture::TearDown();
    }

    void Press(int id)
    {
        // Sends the event a click on this kind of control would produce: radio button, check box
        // or plain button. The new state is set first, as a real click does, since SetValue sends
        // no event and the handlers may read the control.
        wxWindow* button = palette->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent click(button->IsKindOf(wxCLASSINFO(wxRadioButton)) ? wxEVT_RADIOBUTTON
                             : button->IsKindOf(wxCLASSINFO(wxCheckBox))  ? wxEVT_CHECKBOX
                                                                          : wxEVT_BUTTON,
                             id);
        click.SetEventObject(button);
        if (wxCheckBox* box = dynamic_cast<wxCheckBox*>(button))
        {
            // A check box is toggled, so pressing the same one twice brings it back.
            box->SetValue(!box->GetValue());
            click.SetInt(box->GetValue());
        }
        if (wxRadioButton* radio = dynamic_cast<wxRadioButton*>(button))
            radio->SetValue(true);
        button->GetEventHandler()->ProcessEvent(click);
        Flush();
    }

    // Gives null when the id belongs to no text field; Type and TypeKeys check for that before
    // they use it.
    ocTextCtrl* Field(int id) { return dynamic_cast<ocTextCtrl*>(palette->FindWindow(id)); }

    // Replaces the field's text as typing would, then presses Enter in it.
    void Type(int id, const wxString& text)
    {
        ocTextCtrl* field = Field(id);
        ASSERT_NE(field, nullptr);
        field->Remove(0, field->GetLastPosition());
        field->WriteText(text);
        // This event applies the text but leaves the palette open. A real Return key goes further
        // and presses OK, which has a test of its own below.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
        enter.SetString(field->GetValue());
        enter.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(enter);
        Flush();
    }

    // Gives the field the keyboard focus with the pointer over it and types over its text with
    // real keys, as a user does: what the keys do is up to the toolkit, not the test.
    void TypeKeys(int id, const wxString& text)
    {
        // Each step waits for the one before it: keys sent before the field has the focus would go
        // to another window. No Enter follows, so the text is in the field but not yet applied to
        // the hotspot.
        ocTextCtrl* field = Field(id);
        ASSERT_NE(field, nullptr);
        palette->Raise();
        Flush();
        wxUIActionSimulator sim;
        const wxPoint inside = field->GetScreenRect().GetLeftTop() + wxPoint(6, field->GetSize().y / 2);
        sim.MouseMove(inside);
        ASSERT_TRUE(Pump([inside] { return wxGetMousePosition() == inside; }));
        field->SetFocus();
        ASSERT_TRUE(Pump([field] { return wxWindow::FindFocus() == field; }));
        field->SelectAll();
        sim.Text(text.utf8_str());
        // Real keys arrive one by one through the event loop, so wait until the whole text is
        // there.
        ASSERT_TRUE(Pump([field, text] { return field->GetValue() == text; })) << field->GetValue();
    }

    bool Enabled(int id)
    {
        // The controls get their state from update handlers, which would otherwise not run until
        // idle time.
        palette->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return palette->FindWindow(id)->IsEnabled();
    }

    // A click with the real pointer on an image pixel.
    void Click(ocPoint at) { Drag(at, at); }

    // Chooses a tool and draws one shape with it; the new shape is the window's selection.
    ocDecoration* Draw(int tool, ocPoint from, ocPoint to)
    {
        Press(tool);
        Drag(from, to);
        return window->GetSingleSelectedDecoration();
    }

    // A shape with a named hotspot, put in the window's list as hotspot mode found it.
    ocDecoration* Existing(ocDecoration* shape, const wxString& name)
    {
        // The shape takes the hotspot and the window takes the shape; the test deletes neither.
        // Shapes go in at the head, so the one added last comes first in the list. The palette
        // isn't told: Select does that.
        ocHotspot* hotspot = new ocHotspot;
        hotspot->SetName(name);
        shape->SetHotspot(hotspot);
        window->AddHeadDecoration(shape);
        return shape;
    }

    void Select(ocDecoration* shape)
    {
        // Setting the flags directly notifies nobody, so the palette is told afterwards. A null
        // shape clears the whole selection.
        for (ocDecoration* d : *window->GetDecorationList())
            d->SetSelected(d == shape);
        palette->SelectionChanged();
        Flush();
    }

    // The image's own hotspots by name.
    ocHotspot* Stored(const wxString& name)
    {
        // Searches the image's copies and not the shapes in the window, so a match shows that an
        // edit has been carried over. The name must match in case too; null means there is none.
        for (ocDecoration* d : *image->GetHotspots())
            if (d->GetHotspot() && d->GetHotspot()->GetName() == name)
                return d->GetHotspot();
        return nullptr;
    }
    std::vector<wxString> StoredNames()
    {
        // A shape without a hotspot appears as "(none)", so it fails a comparison of names instead
        // of crashing the test.
        std::vector<wxString> names;
        for (ocDecoration* d : *image->GetHotspots())
            names.push_back(d->GetHotspot() ? d->GetHotspot()->GetName() : wxString("(none)"));
        return names;
    }

    ocImage* image = nullptr;
    ocHotspotProperties* palette = nullptr;
};
}  // namespace

// Each shape needs its tool pressed again, because the window goes back to selecting after a
// single shape. Draw does this every time.
TEST_F(HotspotTest, ShapeToolsDrawHotspotsWithRisingAutomaticNames)
{
    EXPECT_TRUE(palette->IsShown());
    ocDecoration* first = Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, ocPoint(50, 50), ocPoint(50, 50));
    ASSERT_TRUE(dynamic_cast<ocSpotDecoration*>(first));
    ASSERT_NE(first->GetHotspot(), nullptr);
    EXPECT_EQ(first->GetHotspot()->GetName(), "Spot1");
    EXPECT_EQ(Field(ocHotspotProperties::ID_HOTSPOT_NAME)->GetValue(), "Spot1");
    // After a shape is drawn the window selects again, with the select tool shown.
    EXPECT_EQ(palette->m_Tool, ocHotspotProperties::kToolSelect);

    ocDecoration* second = Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, ocPoint(150, 50), ocPoint(150, 50));
    ASSERT_NE(second, first);
    EXPECT_EQ(second->GetHotspot()->GetName(), "Spot2");
    Type(ocHotspotProperties::ID_HOTSPOT_NAME, "Spot7");
    EXPECT_EQ(second->GetHotspot()->GetName(), "Spot7");
    EXPECT_NE(Stored("Spot7"), nullptr);
    EXPECT_TRUE(doc->IsModified());

    // Counting goes on from the highest number in use and not from the number of spots: after the
    // rename to Spot7 the third spot is 7 + 1 = Spot8.
    ocDecoration* third = Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, ocPoint(250, 50), ocPoint(250, 50));
    EXPECT_EQ(third->GetHotspot()->GetName(), "Spot8");

    ocDecoration* rect = Draw(ocHotspotProperties::ID_HOTSPOT_RECTANGLE, ocPoint(40, 120), ocPoint(120, 200));
    ASSERT_TRUE(dynamic_cast<ocRectDecoration*>(rect));
    EXPECT_EQ(rect->GetHotspot()->GetName(), "Rectangle1");
    EXPECT_TRUE(rect->GetMovable());

    ocDecoration* circle = Draw(ocHotspotProperties::ID_HOTSPOT_CIRCLE, ocPoint(200, 120), ocPoint(260, 180));
    ASSERT_TRUE(dynamic_cast<ocCircleDecoration*>(circle));
    EXPECT_EQ(circle->GetHotspot()->GetName(), "Circle1");

    ocDecoration* flag = Draw(ocHotspotProperties::ID_HOTSPOT_BOOKMARK, ocPoint(320, 100), ocPoint(320, 100));
    ASSERT_TRUE(dynamic_cast<ocFlagDecoration*>(flag));
    EXPECT_EQ(flag->GetHotspot()->GetName(), "Bookmark1");
    // The bookmark tool marks its hotspot by itself; no check box was pressed.
    EXPECT_TRUE(flag->GetHotspot()->GetIsBookmark());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(palette->FindWindow(ocHotspotProperties::ID_IS_BOOKMARK))->GetValue());

    // Every new hotspot reached the image with its name, the last one included.
    const std::vector<wxString> expected{"Bookmark1", "Circle1", "Rectangle1", "Spot8", "Spot7", "Spot1"};
    // The list runs from the newest shape to the oldest. Spot7 stands where Spot2 was drawn, so a
    // rename does not move a shape.
    EXPECT_EQ(StoredNames(), expected);
}

// The prefix is matched in any case, and the digits right after it are read as a number. So
// "spot3" leads to Spot4 and "Spot12x" counts as 12 and leads to Spot13, while "Spotlight" and a
// bare "Spot" have no number and leave Spot1 free. Nine is followed by ten, as numbers and not as
// text.
TEST_F(HotspotTest, NewNamesFollowTheHighestNumberAfterThePrefixInAnyCase)
{
    const struct
    {
        std::vector<const char*> names;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {{}, "Spot", "Spot1"},
        {{"spot3", "Spot1"}, "Spot", "Spot4"},
        {{"Spotlight", "Spot"}, "Spot", "Spot1"},
        {{"Spot2", "Circle9"}, "Circle", "Circle10"},
        {{"Spot12x", "Polygon5"}, "Spot", "Spot13"},
    };
    for (const auto& c : cases)
    {
        // Removes the shapes of the case before, whose names would otherwise count in this one.
        window->DiscardDecorations(nullptr);
        for (const char* name : c.names)
            Existing(new ocSpotDecoration(ocPoint(10, 10)), name);
        EXPECT_EQ(palette->NewName(c.prefix), c.expected) << c.expected;
    }
}

TEST_F(HotspotTest, UrlAnchorTargetTextShowAndColourReachTheHotspot)
{
    ocDecoration* spot = Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, ocPoint(60, 60), ocPoint(60, 60));
    ocHotspot* hotspot = spot->GetHotspot();
    ASSERT_NE(hotspot, nullptr);

    // Typing an address with an anchor splits it over two fields, while the hotspot keeps the
    // joined form.
    Type(ocHotspotProperties::ID_HOTSPOT_URL, "page.html#top");
    EXPECT_EQ(Field(ocHotspotProperties::ID_HOTSPOT_URL)->GetValue(), "page.html");
    EXPECT_EQ(Field(ocHotspotProperties::ID_HOTSPOT_HASH)->GetValue(), "top");
    EXPECT_EQ(hotspot->GetURL(), "page.html#top");
    // A URL typed without an anchor keeps the anchor already there.
    Type(ocHotspotProperties::ID_HOTSPOT_URL, "other.html");
    EXPECT_EQ(hotspot->GetURL(), "other.html#top");
    Type(ocHotspotProperties::ID_HOTSPOT_HASH, "");
    // With an empty anchor the "#" goes as well.
    EXPECT_EQ(hotspot->GetURL(), "other.html");

    Type(ocHotspotProperties::ID_HOTSPOT_TARGET, "_blank");
    Type(ocHotspotProperties::ID_HOTSPOT_TEXT, "A view\nof the hill");
    Press(ocHotspotProperties::ID_SHOW_POPUP);
    {
        Answers answers;
        answers.m_colour = wxColour(10, 200, 30);
        Press(ocHotspotProperties::ID_HOTSPOT_COLOR);
        // A cancelled chooser changes nothing.
        answers.m_colour = wxColour(1, 2, 3);
        answers.m_colourAnswer = wxID_CANCEL;
        Press(ocHotspotProperties::ID_HOTSPOT_COLOR);
    }
    EXPECT_EQ(hotspot->GetTarget(), "_blank");
    EXPECT_EQ(hotspot->GetText(), "A view\nof the hill");
    EXPECT_EQ(hotspot->GetShow(), HotspotShowPopup);
    EXPECT_EQ(hotspot->GetColor(), wxColour(10, 200, 30));
    EXPECT_EQ(palette->m_ColorWell->GetColor(), wxColour(10, 200, 30));

    // The image holds a copy with every property.
    ocHotspot* stored = Stored("Spot1");
    ASSERT_NE(stored, nullptr);
    // The image has its own object, so the checks that follow read the copy and not the hotspot
    // being edited.
    EXPECT_NE(stored, hotspot);
    EXPECT_EQ(stored->GetURL(), "other.html");
    EXPECT_EQ(stored->GetTarget(), "_blank");
    EXPECT_EQ(stored->GetText(), "A view\nof the hill");
    EXPECT_EQ(stored->GetShow(), HotspotShowPopup);
    EXPECT_EQ(stored->GetColor(), wxColour(10, 200, 30));
    EXPECT_TRUE(doc->IsModified());

    // Selecting the shape again loads the split URL back into the fields.
    Select(nullptr);
    EXPECT_EQ(Field(ocHotspotProperties::ID_HOTSPOT_URL)->GetValue(), "");
    // Changed while nothing is selected, so only selecting the shape can bring it into the fields.
    // The split is at the first "#": "a.html#b#c" gives "a.html" and "b#c".
    hotspot->SetURL("a.html#b#c");
    Select(spot);
    EXPECT_EQ(Field(ocHotspotProperties::ID_HOTSPOT_URL)->GetValue(), "a.html");
    EXPECT_EQ(Field(ocHotspotProperties::ID_HOTSPOT_HASH)->GetValue(), "b#c");
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(palette->FindWindow(ocHotspotProperties::ID_SHOW_POPUP))->GetValue());
}

// The name is checked when the user is about to leave the shape: by OK, by selecting another shape
// or by choosing a tool. A refusal must leave palette, tool and selection as they were.
TEST_F(HotspotTest, EmptyAndTakenNamesAreRefused)
{
    ocDecoration* a = Existing(new ocSpotDecoration(ocPoint(50, 50)), "Alpha");
    ocDecoration* b = Existing(new ocSpotDecoration(ocPoint(150, 50)), "Beta");
    Select(a);

    Answers answers;
    // OK with an empty name keeps the palette open and posts nothing.
    Type(ocHotspotProperties::ID_HOTSPOT_NAME, "");
    Press(wxID_OK);
    EXPECT_TRUE(palette->IsShown());
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_CLOSEHOTSPOT), 0);
    ASSERT_EQ(answers.m_texts.size(), 1u);
    EXPECT_EQ(answers.m_texts.back(), "Please enter a name for your hotspot.");

    // Selecting another shape is refused while the name is empty: the old one stays selected, at
    // the head of the list.
    for (ocDecoration* d : *window->GetDecorationList())
        d->SetSelected(d == b);
    // Called directly and not through Select, with the flags already moved to the second shape, as
    // the window would leave them after a click. The palette has to undo that.
    palette->SelectionChanged();
    ASSERT_EQ(answers.m_texts.size(), 2u);
    EXPECT_EQ(answers.m_texts.back(), "Please enter a name for your hotspot.");
    EXPECT_TRUE(a->GetSelected());
    EXPECT_FALSE(b->GetSelected());
    // The second shape was added last and so stood at the head; finding the first one there shows
    // that the refusal moved it.
    EXPECT_EQ(window->GetDecorationList()->GetFirst()->GetData(), a);
    EXPECT_EQ(palette->m_SelectedDecoration, a);

    // A name that differs from another only in case is taken; a tool then keeps tool and selection.
    const int tool = palette->m_Tool;
    Type(ocHotspotProperties::ID_HOTSPOT_NAME, "bETA");
    Press(ocHotspotProperties::ID_HOTSPOT_CIRCLE);
    EXPECT_EQ(answers.m_texts.back(), "There is another hotspot with the same name.");
    EXPECT_EQ(palette->m_Tool, tool);
    EXPECT_EQ(palette->m_SelectedDecoration, a);
    EXPECT_TRUE(a->GetSelected());

    Type(ocHotspotProperties::ID_HOTSPOT_NAME, "Gamma");
    // Remembers how many messages there were, to show that an acceptable name raises no further
    // one.
    const size_t shown = answers.m_texts.size();
    Press(ocHotspotProperties::ID_HOTSPOT_CIRCLE);
    EXPECT_EQ(answers.m_texts.size(), shown);
    EXPECT_EQ(palette->m_Tool, ocHotspotProperties::kToolCircle);
    // After a tool is chosen nothing is selected and the fields are empty.
    EXPECT_EQ(palette->m_SelectedDecoration, nullptr);
    EXPECT_FALSE(a->GetSelected());
    for (int id : {ocHotspotProperties::ID_HOTSPOT_NAME, ocHotspotProperties::ID_HOTSPOT_URL,
                   ocHotspotProperties::ID_HOTSPOT_HASH, ocHotspotProperties::ID_HOTSPOT_TEXT})
        EXPECT_EQ(Field(id)->GetValue(), "") << id;
    // The remaining checks show what an unselected palette falls back to: untilted on and a white
    // colour, while the name typed before has been kept by the shape.
    EXPECT_TRUE(palette->m_IsUntilted);
    EXPECT_EQ(palette->m_ColorWell->GetColor(), wxColour(255, 255, 255));
    EXPECT_EQ(a->GetHotspot()->GetName(), "Gamma");
    EXPECT_NE(Stored("Gamma"), nullptr);
}

TEST_F(HotspotTest, OnlyOneHotspotIsTheDefaultViewAndMovingTheMarkAsksOnce)
{
    ocDecoration* a = Existing(new ocSpotDecoration(ocPoint(50, 50)), "A");
    ocDecoration* b = Existing(new ocSpotDecoration(ocPoint(150, 50)), "B");
    ocDecoration* c = Existing(new ocSpotDecoration(ocPoint(250, 50)), "C");
    // Two marked shapes at once is a state set up by hand. It shows that a single question covers
    // them all and that OK clears both.
    a->GetHotspot()->SetIsDefaultView(true);
    b->GetHotspot()->SetIsDefaultView(true);
    Select(c);
    wxCheckBox* box = dynamic_cast<wxCheckBox*>(palette->FindWindow(ocHotspotProperties::ID_IS_DEFAULT_VIEW));

    Answers answers;
    answers.m_answers = {wxID_CANCEL};
    Press(ocHotspotProperties::ID_IS_DEFAULT_VIEW);
    const wxString question = "Another hotspot is marked as the default view.  Change to this one?";
    EXPECT_EQ(answers.m_texts, std::vector<wxString>{question});
    // Press ticked the box before sending its event, so a cancelled question has to untick it
    // again.
    EXPECT_FALSE(box->GetValue());
    EXPECT_TRUE(a->GetHotspot()->GetIsDefaultView());
    EXPECT_TRUE(b->GetHotspot()->GetIsDefaultView());
    EXPECT_FALSE(c->GetHotspot()->GetIsDefaultView());

    answers.m_answers = {wxID_OK};
    Press(ocHotspotProperties::ID_IS_DEFAULT_VIEW);
    // Two in total: one question for each press, not one for each marked shape.
    EXPECT_EQ(answers.m_texts.size(), 2u);
    EXPECT_FALSE(a->GetHotspot()->GetIsDefaultView());
    EXPECT_FALSE(b->GetHotspot()->GetIsDefaultView());
    EXPECT_TRUE(c->GetHotspot()->GetIsDefaultView());
    EXPECT_TRUE(Stored("C")->GetIsDefaultView());
    EXPECT_FALSE(Stored("A")->GetIsDefaultView());

    // The tilt box then applies, and with it the hotspot's tilt.
    EXPECT_TRUE(Enabled(ocHotspotProperties::ID_IS_UNTILTED));
    // A new hotspot starts untilted, so the press that follows turns it off.
    ASSERT_TRUE(c->GetHotspot()->GetIsUntilted());
    Press(ocHotspotProperties::ID_IS_UNTILTED);
    EXPECT_FALSE(Stored("C")->GetIsUntilted());
}

// Point editing needs a polygon. A flag is always a bookmark, so its bookmark box and link fields
// are off. The tilt box needs a bookmark or a default view, which is why a plain spot has it
// disabled.
TEST_F(HotspotTest, ControlsAreEnabledByWhatIsSelected)
{
    const int edits[] = {ocHotspotProperties::ID_POLYGON_MOVE, ocHotspotProperties::ID_POINT_MOVE,
                         ocHotspotProperties::ID_POINT_INSERT, ocHotspotProperties::ID_POINT_DELETE};
    const int link[] = {ocHotspotProperties::ID_HOTSPOT_URL,    ocHotspotProperties::ID_HOTSPOT_HASH,
                        ocHotspotProperties::ID_HOTSPOT_TARGET, ocHotspotProperties::ID_SHOW_NORMAL,
                        ocHotspotProperties::ID_SHOW_POPUP,     ocHotspotProperties::ID_SHOW_ALWAYS,
                        ocHotspotProperties::ID_HOTSPOT_COLOR,  ocHotspotProperties::ID_HOTSPOT_TEXT};
    ocPolygonDecoration* polygon = new ocPolygonDecoration(ocPoint(20, 20));
    polygon->AddPoint(ocPoint(80, 20));
    polygon->AddPoint(ocPoint(50, 80));
    // The points were added by hand, so position and size are worked out once the last one is in.
    polygon->CalculatePositionAndSize();
    Existing(polygon, "Polygon1");
    ocDecoration* flag = Existing(new ocFlagDecoration(ocPoint(200, 100)), "Mark");
    flag->GetHotspot()->SetIsBookmark(true);
    ocDecoration* spot = Existing(new ocSpotDecoration(ocPoint(300, 100)), "Spot1");

    const struct
    {
        const char* what;
        ocDecoration* selected;
        bool edit, name, linkFields, bookmark, defaultView, untilted;
    } cases[] = {
        {"nothing", nullptr, false, false, false, false, false, false},
        {"polygon", polygon, true, true, true, true, true, false},
        {"bookmark flag", flag, false, true, false, false, true, true},
        {"spot", spot, false, true, true, true, true, false},
    };
    // The spot has to stay the last case, because it is still selected when the bookmark box is
    // pressed after the loop.
    for (const auto& c : cases)
    {
        Select(c.selected);
        for (int id : edits)
            EXPECT_EQ(Enabled(id), c.edit) << c.what << " " << id;
        EXPECT_EQ(Enabled(ocHotspotProperties::ID_HOTSPOT_NAME), c.name) << c.what;
        for (int id : link)
            EXPECT_EQ(Enabled(id), c.linkFields) << c.what << " " << id;
        EXPECT_EQ(Enabled(ocHotspotProperties::ID_IS_BOOKMARK), c.bookmark) << c.what;
        EXPECT_EQ(Enabled(ocHotspotProperties::ID_IS_DEFAULT_VIEW), c.defaultView) << c.what;
        EXPECT_EQ(Enabled(ocHotspotProperties::ID_IS_UNTILTED), c.untilted) << c.what;
    }

    // Marking the spot a bookmark enables its tilt box and reaches the image.
    Press(ocHotspotProperties::ID_IS_BOOKMARK);
    EXPECT_TRUE(Stored("Spot1")->GetIsBookmark());
    EXPECT_TRUE(Enabled(ocHotspotProperties::ID_IS_UNTILTED));
}

TEST_F(HotspotTest, APolygonAddsPointsUntilAnEditButtonEndsIt)
{
    Press(ocHotspotProperties::ID_HOTSPOT_POLYGON);
    // The mode is set in the palette before any polygon exists; the polygon made by the first
    // click then takes it over.
    EXPECT_EQ(palette->m_PolygonEditMode, ocPolygonDecoration::kAddPoints);
    Click(ocPoint(40, 40));
    ocPolygonDecoration* polygon = dynamic_cast<ocPolygonDecoration*>(window->GetSingleSelectedDecoration());
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetHotspot()->GetName(), "Polygon1");
    // Still selected, the polygon keeps adding points.
    EXPECT_EQ(polygon->GetEditMode(), ocPolygonDecoration::kAddPoints);
    Click(ocPoint(140, 40));
    Click(ocPoint(90, 140));
    EXPECT_EQ(polygon->GetEditMode(), ocPolygonDecoration::kAddPoints);
    EXPECT_GE(polygon->GetCorners().GetCount(), 3u);

    Press(ocHotspotProperties::ID_POINT_DELETE);
    EXPECT_EQ(polygon->GetEditMode(), ocPolygonDecoration::kDeletePoint);
    // The button changes the selected polygon straight away, and the palette shows the same mode.
    EXPECT_EQ(palette->m_PolygonEditModeShown, ocPolygonDecoration::kDeletePoint);
    Press(ocHotspotProperties::ID_POLYGON_MOVE);
    EXPECT_EQ(polygon->GetEditMode(), ocPolygonDecoration::kMovePolygon);

    // A selection that leaves no polygon selected returns every polygon to moving.
    polygon->SetEditMode(ocPolygonDecoration::kAddPoints);
    // The polygon was put back to adding points just before this. Otherwise it would still be in
    // moving mode from the last button and the check would prove nothing.
    Select(nullptr);
    EXPECT_EQ(polygon->GetEditMode(), ocPolygonDecoration::kMovePolygon);
}

TEST_F(HotspotTest, MovingAndDeletingShapesUpdateTheImage)
{
    ocDecoration* spot = Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, ocPoint(100, 100), ocPoint(100, 100));
    ocDecoration* other = Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, ocPoint(250, 100), ocPoint(250, 100));
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(other, nullptr);
    // Drawing the two spots modified the document; clearing the mark leaves only the drag to set
    // it.
    doc->Modify(false);

    // The spot drawn last is moved by 30 and 50 pixels, from (250, 100) to (280, 150). It stays
    // selected, and so it is the one the delete command removes below.
    Drag(ocPoint(250, 100), ocPoint(280, 150));
    ASSERT_EQ(other->GetSpot(), ocPoint(280, 150));
    ocDecoration* stored = nullptr;
    for (ocDecoration* d : *image->GetHotspots())
        if (d->GetHotspot()->GetName() == "Spot2")
            stored = d;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetSpot(), ocPoint(280, 150));
    EXPECT_TRUE(doc->IsModified());

    wxCommandEvent remove(wxEVT_MENU, ocID_DELETE_SELECTED);
    window->GetEventHandler()->ProcessEvent(remove);
    Flush();
    EXPECT_EQ(StoredNames(), std::vector<wxString>{"Spot1"});
    EXPECT_EQ(palette->m_SelectedDecoration, nullptr);
    // The palette must let go of both pointers, since the shape they referred to has been deleted.
    EXPECT_EQ(palette->m_Hotspot, nullptr);
    EXPECT_EQ(Field(ocHotspotProperties::ID_HOTSPOT_NAME)->GetValue(), "");
}

// Runs twice, first leaving by OK and then by the close box. The spots of both rounds stay in the
// image, so they are drawn in different places and the count on return is 1 and then 2.
TEST_F(HotspotTest, OkAndTheCloseBoxLeaveHotspotModeWithTheHotspotsKept)
{
    for (bool closeBox : {false, true})
    {
        const ocPoint at = closeBox ? ocPoint(250, 100) : ocPoint(100, 100);
        Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, at, at);
        Type(ocHotspotProperties::ID_HOTSPOT_NAME, closeBox ? "Shut" : "Done");
        if (closeBox)
            palette->Close();
        else
            Press(wxID_OK);
        Flush();
        EXPECT_EQ((*frame)->m_Mode, PanoramaModeSingleImage) << closeBox;
        // Only the address is compared. The old palette must not be used after it has closed;
        // EnterHotspotMode fetches the new one.
        EXPECT_NE((*frame)->m_StepPanel, palette) << closeBox;
        EXPECT_NE(Stored(closeBox ? "Shut" : "Done"), nullptr) << closeBox;
        EXPECT_TRUE(doc->IsModified());

        // Back into hotspot mode: the palette shows the image's hotspots again.
        EnterHotspotMode();
        EXPECT_EQ(window->GetDecorationList()->GetCount(), closeBox ? 2u : 1u);
    }
}

TEST_F(HotspotTest, ReturnInALineFieldAppliesItsTextAndPressesOk)
{
    // Each case names a field, the text typed, how to read the result from the stored hotspot and
    // what it should be. An anchor without an address is kept as "#north".
    const struct
    {
        int field;
        const char* typed;
        std::function<wxString(ocHotspot*)> read;
        const char* expected;
    } cases[] = {
        {ocHotspotProperties::ID_HOTSPOT_NAME, "Peak", [](ocHotspot* h) { return h->GetName(); }, "Peak"},
        {ocHotspotProperties::ID_HOTSPOT_URL, "page.html#top", [](ocHotspot* h) { return h->GetURL(); },
         "page.html#top"},
        {ocHotspotProperties::ID_HOTSPOT_HASH, "north", [](ocHotspot* h) { return h->GetURL(); }, "#north"},
        {ocHotspotProperties::ID_HOTSPOT_TARGET, "_blank", [](ocHotspot* h) { return h->GetTarget(); }, "_blank"},
    };
    // Spots from earlier cases stay in the image, so each new one is drawn 60 pixels further
    // right: 40, 100, 160, 220. A click on an old spot could pick that one up instead of drawing.
    int x = 40;
    for (const auto& c : cases)
    {
        ocDecoration* spot = Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, ocPoint(x, 60), ocPoint(x, 60));
        ASSERT_NE(spot, nullptr);
        // The automatic name is copied now, because the window's shape may be gone once Return has
        // ended the mode. It finds the stored hotspot in the cases that do not change the name.
        const wxString name = spot->GetHotspot()->GetName();
        x += 60;
        TypeKeys(c.field, c.typed);
        // The key arrives in the server's own time, and OK ends hotspot mode through a posted event.
        wxUIActionSimulator().Char(WXK_RETURN);
        // Waits for the mode itself to change, since neither the key nor the closing that follows
        // happens at once.
        ASSERT_TRUE(Pump([this] {
            Flush();
            return (*frame)->m_Mode != PanoramaModeHotspots;
        })) << c.typed;
        // The text reached the image's hotspot.
        ocHotspot* stored = Stored(c.field == ocHotspotProperties::ID_HOTSPOT_NAME ? wxString(c.typed) : name);
        ASSERT_NE(stored, nullptr) << c.typed;
        EXPECT_EQ(c.read(stored), c.expected);
        EXPECT_EQ((*frame)->m_Mode, PanoramaModeSingleImage) << c.typed;
        EnterHotspotMode();
    }
}

// The typed name has had no Enter, so it exists only in the field. It must be applied while the
// shapes are still there and before the project is emptied.
TEST_F(HotspotTest, ResettingTheFrameWhileANameIsTypedKeepsTheName)
{
    Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, ocPoint(80, 80), ocPoint(80, 80));
    TypeKeys(ocHotspotProperties::ID_HOTSPOT_NAME, "Summit");
    // Closing the project: the palette, leaving the field, applies the name to a shape that is
    // still there.
    (*frame)->Reset();
    Flush();
    EXPECT_EQ((*frame)->m_StepPanel, nullptr);
    EXPECT_EQ(StoredNames(), std::vector<wxString>{"Summit"});
}

TEST_F(HotspotTest, LeavingHotspotModeWithUnsavedShapesWhileANameIsTypedKeepsTheName)
{
    Draw(ocHotspotProperties::ID_HOTSPOT_SPOT, ocPoint(80, 80), ocPoint(80, 80));
    TypeKeys(ocHotspotProperties::ID_HOTSPOT_NAME, "Ridge");
    // A change of the shapes not yet taken into the image: leaving the mode keeps them.
    window->SetDecorationsDidChange(true);
    // Two things are still pending here: the typed name and the shapes marked as changed. Both
    // must reach the image before the window's shapes go, and the single name expected below shows
    // that the spot is stored only once.
    ASSERT_TRUE((*frame)->SetMode(PanoramaModeSingleImage, ChoiceKeep));
    Flush();
    EXPECT_EQ((*frame)->m_StepPanel, nullptr);
    EXPECT_EQ(StoredNames(), std::vector<wxString>{"Ridge"});
}

// Needs no frame or document. The palette is made through the wxWidgets class table, which gives
// null if the class is not registered under this name.
TEST(HotspotPalette, MadeByNameWithItsButtonPicturesAndTheEditButtonsDisabled)
{
    ocHotspotProperties* made = dynamic_cast<ocHotspotProperties*>(wxCreateDynamicObject("ocHotspotProperties"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTitle(), "Hotspot properties");
    // Relies on the button ids being consecutive from the select tool to point delete, with the
    // polygon edit buttons at the end. A new id put between them needs a 19 by 19 picture as well,
    // and its place decides whether it is expected to start enabled.
    for (int id = ocHotspotProperties::ID_HOTSPOT_SELECT; id <= ocHotspotProperties::ID_POINT_DELETE; ++id)
    {
        wxBitmapButton* button = dynamic_cast<wxBitmapButton*>(made->FindWindow(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetBitmapLabel().GetSize(), wxSize(19, 19)) << id;
        EXPECT_EQ(button->IsEnabled(), id < ocHotspotProperties::ID_POLYGON_MOVE) << id;
    }
    // An unknown picture name gives an invalid bitmap, which the caller can test with IsOk.
    EXPECT_FALSE(ocHotspotProperties::GetBitmapResource("button_bitmaps/unknown.xpm").IsOk());
    EXPECT_EQ(ocNamedBitmap::GetByName(L"select").GetSize(), wxSize(19, 19));
    // Made without a parent, so no other window would destroy it.
    made->Destroy();
}
