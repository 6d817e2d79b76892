// The colour tool on a document: the controls' mapping to the correction, live previews while a
// slider or a wheel is dragged and the final update armed on release, typed values, the
// negative's blank fill, hiding with its question, Cancel, OK, profiles and the application's
// final-colour call back to the frame's tool.
#include "dialogs/ocColorTool.h"
#include "document/ocHint.h"
#include "document/ocPanoramaDoc.h"
#include "frame/ocFrame.h"
#include "support/app/octest_app.h"
#include "tool_driver.h"

#include <wx/slider.h>

#include <vector>

namespace
{
typedef ocColorTool Tool;

// A document that records the colour updates it sends: 4 for a preview, 0 for a final update.
class RecordingDoc : public ocPanoramaDoc
{
public:
    void ColorPreview() override
    {
        updates.push_back(PanoramaHintColorPreview);
        ocPanoramaDoc::ColorPreview();
    }
    void ColorFinal() override
    {
        updates.push_back(0);
        ocPanoramaDoc::ColorFinal();
    }
    std::vector<int> updates;
};

const int kPreview = PanoramaHintColorPreview;
const int kFinal = 0;

class ColorTool : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        m_doc.m_ColorCorrection.Compute();
        m_doc.Modify(false);
    }
    void TearDown() override
    {
        if (m_tool)
            CloseTool();
        ToolDialogTest::TearDown();
    }

    // Deleted at once, as the frame deletes its tool: Destroy() would leave it, with its final-update
    // timer running, until the next idle time, after this fixture's document is gone.
    void CloseTool()
    {
        m_tool->m_unappliedChanges = false;
        delete m_tool;
        m_tool = nullptr;
    }

    // The frame's palette, bound to the document and shown.
    Tool* Palette()
    {
        m_tool = new Tool(nullptr, m_frame, "", wxDefaultPosition);
        m_tool->SetDoc(&m_doc);
        m_tool->Show(true);
        m_doc.updates.clear();
        return m_tool;
    }

    void Scroll(int id, wxEventType type, int position)
    {
        wxSlider* slider = dynamic_cast<wxSlider*>(octest::Control(m_tool, id));
        ASSERT_NE(slider, nullptr);
        slider->SetValue(position);
        wxScrollEvent event(type, id, position, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }

    void WheelMouse(Color_Control group, wxEventType type, int x, int y)
    {
        wxWindow* wheel = octest::Control(m_tool, Tool::ID_FIRST_WHEEL + group);
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = type != wxEVT_LEFT_UP;
        event.SetEventObject(wheel);
        wheel->GetEventHandler()->ProcessEvent(event);
    }

    // What the final-update timer does when it fires.
    void TimerFires()
    {
        wxTimerEvent tick(m_tool->m_timer);
        m_tool->GetEventHandler()->ProcessEvent(tick);
    }

    std::vector<int> Updates()
    {
        std::vector<int> seen;
        seen.swap(m_doc.updates);
        return seen;
    }

    RecordingDoc m_doc;
    Tool* m_tool = nullptr;
};
}  // namespace

TEST_F(ColorTool, ControlsShowTheCorrectionNegatedWhereTheToolSaysSo)
{
    ocColorCorrection& c = m_doc.m_ColorCorrection;
    c.m_WhiteLevel = 0.1;
    c.m_MidrangeLevel = 2.5;
    c.m_MidrangeColor = -90;
    c.m_MidrangeBalance = 0.4;
    c.m_BlackBalance = 0.3;
    c.m_Saturation = 0.25;
    c.m_Monochrome = true;
    Palette();
    const std::vector<std::pair<int, wxString>> texts = {
        {Tool::GroupId(ColorWhite, Tool::LevelText), "-0.1"}, {Tool::GroupId(ColorMidrange, Tool::LevelText), "2.5"},
        {Tool::GroupId(ColorMidrange, Tool::HueText), "-90"}, {Tool::GroupId(ColorMidrange, Tool::BalanceText), "0.4"},
        {Tool::GroupId(ColorBlack, Tool::BalanceText), "-0.3"}, {Tool::ID_SATURATION, "0.25"}};
    for (const auto& t : texts)
        EXPECT_EQ(octest::Text(m_tool, t.first), t.second) << t.first;
    auto slider = [&](int id) { return dynamic_cast<wxSlider*>(octest::Control(m_tool, id))->GetValue(); };
    EXPECT_EQ(slider(Tool::GroupId(ColorWhite, Tool::LevelSlider)), -10);
    EXPECT_EQ(slider(Tool::GroupId(ColorMidrange, Tool::LevelSlider)), 250);
    EXPECT_EQ(slider(Tool::GroupId(ColorMidrange, Tool::HueSlider)), -90);
    EXPECT_EQ(slider(Tool::ID_SATURATION_SLIDER), 25);
    ocColorWheel* wheel = dynamic_cast<ocColorWheel*>(octest::Control(m_tool, Tool::ID_FIRST_WHEEL + ColorMidrange));
    EXPECT_DOUBLE_EQ(wheel->GetBalance(), 0.2);
    EXPECT_DOUBLE_EQ(wheel->GetColor(), -90);
    EXPECT_TRUE(octest::Checked(m_tool, Tool::ID_MONOCHROME));

    // A white level slider at 20 stores -0.2.
    Scroll(Tool::GroupId(ColorWhite, Tool::LevelSlider), wxEVT_SCROLL_THUMBRELEASE, 20);
    EXPECT_DOUBLE_EQ(c.m_WhiteLevel, -0.2);
    EXPECT_EQ(octest::Text(m_tool, Tool::GroupId(ColorWhite, Tool::LevelText)), "0.2");
}

TEST_F(ColorTool, DraggingPreviewsAndTheReleaseArmsOneFinalUpdate)
{
    Palette();
    const int slider = Tool::GroupId(ColorBlack, Tool::LevelSlider);
    Scroll(slider, wxEVT_SCROLL_THUMBTRACK, 10);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_BlackLevel, -0.1);
    ocColorCorrection expected;  // the tables follow the values
    expected.LoadFrom(&m_doc.m_ColorCorrection);
    expected.Compute();
    for (int sample = 0; sample < 65536; sample += 2)  // samples come with their lowest bit cleared
        ASSERT_EQ(expected.m_Table8[0][sample], m_doc.m_ColorCorrection.m_Table8[0][sample]) << sample;
    EXPECT_FALSE(m_tool->m_timer.IsRunning());
    Scroll(slider, wxEVT_SCROLL_THUMBTRACK, 10);  // the same value: nothing more
    Scroll(slider, wxEVT_SCROLL_THUMBTRACK, 15);
    EXPECT_EQ(Updates(), (std::vector<int>{kPreview, kPreview}));
    EXPECT_TRUE(m_tool->HasUnappliedChanges());
    Scroll(slider, wxEVT_SCROLL_THUMBRELEASE, 15);
    EXPECT_TRUE(m_tool->m_timer.IsRunning());
    Scroll(slider, wxEVT_SCROLL_CHANGED, 40);  // the end of a scroll is no change
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_BlackLevel, -0.15);
    EXPECT_FALSE(m_doc.IsModified());
    TimerFires();
    EXPECT_FALSE(m_tool->m_timer.IsRunning());
    EXPECT_EQ(Updates(), (std::vector<int>{kFinal}));
    EXPECT_TRUE(m_doc.IsModified());

    // The saturation field takes a value beyond its slider's span; typing restarts the timer.
    octest::TypeAndEnter(m_tool, Tool::ID_SATURATION, "5");
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_Saturation, 5);
    EXPECT_TRUE(m_tool->m_timer.IsRunning());
    // Text that is no number changes nothing and shows the value again.
    octest::TypeAndEnter(m_tool, Tool::GroupId(ColorWhite, Tool::HueText), "warm");
    EXPECT_EQ(octest::Text(m_tool, Tool::GroupId(ColorWhite, Tool::HueText)), "0");
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_WhiteColor, 0);
}

TEST_F(ColorTool, WheelDragSetsHueAndBalanceOfItsGroup)
{
    Palette();
    // The white wheel's rim below the centre: the marker's hue, and twice its strength as the
    // balance, 2.0 here, beyond the white sliders' span.
    const ColorWheelValue rim = ocColorWheel::ValueAt(wxPoint(50, 99), 100, 100, 0);
    ASSERT_EQ(rim.balance, 1);
    WheelMouse(ColorWhite, wxEVT_LEFT_DOWN, 50, 50);
    WheelMouse(ColorWhite, wxEVT_MOTION, 50, 99);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_WhiteColor, rim.color);
    EXPECT_NEAR(rim.color, 90, 1);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_WhiteBalance, -2.0);
    EXPECT_EQ(m_tool->m_Group[ColorWhite].balanceSlider, 200);
    EXPECT_EQ(m_tool->m_Group[ColorWhite].hueSlider, 89);
    EXPECT_EQ(octest::Text(m_tool, Tool::GroupId(ColorWhite, Tool::BalanceText)), "2");
    EXPECT_EQ(octest::Text(m_tool, Tool::GroupId(ColorWhite, Tool::HueText)), wxString::Format("%.4g", rim.color));
    EXPECT_FALSE(m_tool->m_timer.IsRunning());
    WheelMouse(ColorWhite, wxEVT_LEFT_UP, 50, 99);
    EXPECT_TRUE(m_tool->m_timer.IsRunning());

    // The hue slider moves the wheel's marker.
    Scroll(Tool::GroupId(ColorMidrange, Tool::HueSlider), wxEVT_SCROLL_THUMBRELEASE, -120);
    ocColorWheel* wheel = dynamic_cast<ocColorWheel*>(octest::Control(m_tool, Tool::ID_FIRST_WHEEL + ColorMidrange));
    EXPECT_DOUBLE_EQ(wheel->GetColor(), -120);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_MidrangeColor, -120);
}

TEST_F(ColorTool, NegativeFillsBlankAreasBlackOnlyIn16Bits)
{
    struct Case
    {
        int sampleSize;
        unsigned short fill16;
        unsigned char fill8;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{0, 0xFFFF, 255}})
    {
        m_doc.m_Use45BitPixels = c.sampleSize;
        Palette();
        m_tool->TogglePositiveNegative();
        EXPECT_TRUE(octest::Checked(m_tool, Tool::ID_NEGATIVE));
        EXPECT_TRUE(m_doc.m_ColorCorrection.m_Negative);
        EXPECT_EQ(m_doc.m_Background16, c.fill16);
        EXPECT_EQ(m_doc.m_Background8, c.fill8);
        octest::Click(m_tool, Tool::ID_NEGATIVE, false);
        EXPECT_EQ(m_doc.m_Background16, 0xFFFF);
        CloseTool();
    }
}

TEST_F(ColorTool, HidingAsksWhetherToKeepTheCorrection)
{
    m_doc.m_ColorCorrection.m_Saturation = 0.1;
    Palette();
    octest::TypeAndEnter(m_tool, Tool::ID_SATURATION, "0.3");
    octest::TypeAndEnter(m_tool, Tool::ID_SATURATION, "0.4");
    octest::Interactive interactive;
    std::vector<wxString> asked;
    int answer = wxID_CANCEL;
    octest::AnswerDialogs answers([&](wxDialog* box) {
        asked.push_back(box->GetTitle());
        return answer;
    });
    EXPECT_FALSE(m_tool->Show(false));  // Cancel: stays
    EXPECT_TRUE(m_tool->IsShown());
    EXPECT_EQ(asked.size(), 1u);
    answer = wxID_NO;  // No: back to the correction the tool was opened on
    EXPECT_TRUE(m_tool->Show(false));
    EXPECT_FALSE(m_tool->IsShown());
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_Saturation, 0.1);
    EXPECT_EQ(Updates().back(), kFinal);

    m_tool->Show(true);
    octest::TypeAndEnter(m_tool, Tool::ID_SATURATION, "0.2");
    answer = wxID_YES;
    EXPECT_TRUE(m_tool->Show(false));
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_Saturation, 0.2);
    EXPECT_EQ(asked.size(), 3u);
    m_tool->Show(true);  // opened again: nothing to ask about
    EXPECT_TRUE(m_tool->Show(false));
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(ColorTool, CancelRestoresAndOkCommits)
{
    Palette();
    Scroll(Tool::GroupId(ColorMidrange, Tool::LevelSlider), wxEVT_SCROLL_THUMBRELEASE, 150);
    Scroll(Tool::GroupId(ColorMidrange, Tool::LevelSlider), wxEVT_SCROLL_THUMBRELEASE, 170);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_MidrangeLevel, 1.7);
    octest::Press(m_tool, wxID_CANCEL);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_MidrangeLevel, 0);
    EXPECT_FALSE(m_tool->m_timer.IsRunning());
    EXPECT_FALSE(m_tool->IsShown());
    EXPECT_EQ(Updates().back(), kFinal);

    m_tool->Show(true);
    Scroll(Tool::GroupId(ColorMidrange, Tool::LevelSlider), wxEVT_SCROLL_THUMBTRACK, -50);
    octest::Press(m_tool, wxID_OK);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_MidrangeLevel, -0.5);
    EXPECT_FALSE(m_tool->m_timer.IsRunning());
    EXPECT_FALSE(m_tool->HasUnappliedChanges());
    EXPECT_EQ(Updates().back(), kFinal);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(ColorTool, SetColorFromTheHistogram)
{
    Palette();
    ocColorCorrection same;
    same.LoadFrom(&m_doc.m_ColorCorrection);
    m_tool->SetColor(&same, false);
    EXPECT_TRUE(Updates().empty());
    EXPECT_FALSE(m_tool->HasUnappliedChanges());
    m_tool->SetColor(&same, true);  // final: re-applied and the final update armed
    EXPECT_TRUE(m_tool->m_timer.IsRunning());

    ocColorCorrection levels;
    levels.m_BlackLevel = 0.05;
    levels.m_WhiteLevel = -0.1;
    m_tool->SetColor(&levels, true);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_BlackLevel, 0.05);
    EXPECT_EQ(octest::Text(m_tool, Tool::GroupId(ColorWhite, Tool::LevelText)), "0.1");
    EXPECT_EQ(Updates(), (std::vector<int>{kPreview}));
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(ColorTool, ProfilesHoldTheCorrectionsOwnValues)
{
    Palette();
    Scroll(Tool::GroupId(ColorWhite, Tool::LevelSlider), wxEVT_SCROLL_THUMBRELEASE, 30);
    m_tool->SaveToProfile("Profiles/Warm");
    const wxString group = "/Profiles/Warm/Color tool/";
    wxConfigBase* config = wxConfigBase::Get();
    EXPECT_DOUBLE_EQ(config->ReadDouble(group + "white level", 0), -0.3);
    EXPECT_TRUE(config->HasEntry(group + "negative"));
    const ocPanoramaDoc* doc = &m_doc;
    ocPanoramaDoc other;
    other.ProfileLoad("Profiles/Warm");  // the document reads the same keys
    EXPECT_DOUBLE_EQ(other.m_ColorCorrection.m_WhiteLevel, -0.3);

    // Loading in document mode applies at once; the final update follows the timer.
    config->Write(group + "saturation", 0.5);
    config->DeleteEntry(group + "white level");
    m_tool->LoadFromProfile("Profiles/Warm");
    EXPECT_DOUBLE_EQ(doc->m_ColorCorrection.m_Saturation, 0.5);
    EXPECT_DOUBLE_EQ(doc->m_ColorCorrection.m_WhiteLevel, 0);  // missing: a new correction's
    EXPECT_TRUE(m_tool->m_timer.IsRunning());

    // Profile mode: changes wait for OK, which writes the profile and the document.
    Tool editor(&m_doc, m_frame, "Profiles/Warm", wxDefaultPosition);
    editor.LoadFromDocument(&m_doc);
    editor.LoadFromProfile("Profiles/Warm");
    octest::RunModal(editor, [&] {
        EXPECT_FALSE(octest::Shown(&editor, ocProfile::ID_PROFILE_COMBO));
        octest::TypeAndEnter(&editor, Tool::GroupId(ColorMidrange, Tool::LevelText), "0.7");
        EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_MidrangeLevel, 0);
        octest::Press(&editor, wxID_OK);
    });
    EXPECT_DOUBLE_EQ(config->ReadDouble(group + "midrange level", 0), 0.7);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_MidrangeLevel, 0.7);
    EXPECT_DOUBLE_EQ(m_doc.m_ColorCorrection.m_Saturation, 0.5);
}

TEST_F(ColorTool, TheFramesToolFollowsTheDocumentsFinalColour)
{
    octest::MainFrame frame;
    Palette();
    frame->m_ColorTool = m_tool;
    m_doc.m_ColorCorrection.m_Saturation = -0.3;  // changed elsewhere, then settled
    m_doc.ColorFinal();
    EXPECT_DOUBLE_EQ(m_tool->GetColor()->m_Saturation, -0.3);
    EXPECT_EQ(octest::Text(m_tool, Tool::ID_SATURATION), "-0.3");
    // Bound to another document: left alone.
    ocPanoramaDoc other;
    other.m_ColorCorrection.m_Saturation = 0.4;
    other.ColorFinal();
    EXPECT_DOUBLE_EQ(m_tool->GetColor()->m_Saturation, -0.3);
    frame->m_ColorTool = nullptr;
}
