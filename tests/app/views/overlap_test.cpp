// The "Overlap region" tool window on a stitched synthetic panorama: three photographs of a textured
// sphere taken by a known camera, stitched by the document and shown pair by pair in the frame's
// overlap-region mode. The window's tasks show their controls, its shift buttons, lens fields,
// refinements, exposure slider and fine-tuning guards move the pair to known values, and its
// controls enable as the document and the panorama allow.
#include "views_fixture.h"

#include "align/align_support.h"

#include "frame/ocFrame.h"
#include "views/ocHistogram.h"
#include "views/ocOverlap.h"
#include "dialogs/ocColorTool.h"

#include "align/ocAlignRect.h"
#include "dialogs/ocContinuousButton.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace viewstest;

namespace
{
// The camera: 300 pixels of focal length on photographs 400 wide, that is 27 mm on a film 36 mm
// across; the photographs are turned 26 degrees apart and darken towards their corners.
const aligntest::Camera kCamera{300, 0.0, 0, 0, 0, 400, 300, 0.35, 0.5};
const double kTrueMillimetres = 27.0;
const double kTurn = 26.0;

// Every message box the window asks is answered with `answer` and counted.
class CountedAnswers
{
public:
    explicit CountedAnswers(int answer) : m_wasInteractive(app->IsInteractive())
    {
        app->SetInteractive(true);
        m_hook = std::make_unique<octest::AnswerDialogs>([this, answer](wxDialog*) {
            ++asked;
            return answer;
        });
    }
    ~CountedAnswers()
    {
        m_hook.reset();
        app->SetInteractive(m_wasInteractive);
    }
    int asked = 0;

private:
    bool m_wasInteractive;
    std::unique_ptr<octest::AnswerDialogs> m_hook;
};

class OverlapTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        doc->m_FilmWidth = 36;
        doc->m_FilmHeight = 27;
        doc->m_FilmLongSide = 36;
        doc->m_FocalLength = kTrueMillimetres;
        doc->m_FocalLengthConfidence = ConfidenceCertain;
        doc->m_FocalLengthConverter = false;
        doc->m_FocalLengthFactor = 1;
        // The fine tuning is the window's to make.
        doc->m_AutoFineTune = false;
        ListOfImages photos;
        for (int i = 0; i < 3; ++i)
        {
            aligntest::Camera camera = kCamera;
            camera.heading = i * kTurn;
            const PixelFunction f = aligntest::SphereView(camera);
            photos.Append(MakeImage(doc, camera.width, camera.height, [&f](int x, int y) {
                return viewstest::Rgb16{static_cast<unsigned short>(f(x, y, 0)), static_cast<unsigned short>(f(x, y, 1)),
                              static_cast<unsigned short>(f(x, y, 2))};
            }));
        }
        panorama = doc->Stitch(&photos, false);
        ASSERT_NE(panorama, nullptr);
        for (ocImage* source : panorama->m_Sources)
            wrappers.push_back(dynamic_cast<ocAlignableImage*>(source));
        ASSERT_EQ(wrappers.size(), 3u);
        // The known offset of the second photograph: the turn along the cylinder.
        stitchedX = wrappers[1]->m_DeltaX;
        stitchedY = wrappers[1]->m_DeltaY;
        ASSERT_NEAR(stitchedX, kTurn * aligntest::kPi / 180 * kCamera.focalLength, 3);
        ASSERT_NEAR(stitchedY, 0, 2);

        ASSERT_TRUE((*frame)->Advise(panorama, wrappers[0], wrappers[1], AlignTaskImageAlignment, ChoiceNo, false));
        Flush();
        ASSERT_EQ((*frame)->m_Mode, PanoramaModeOverlap);
        tool = dynamic_cast<ocOverlap*>((*frame)->m_StepPanel);
        ASSERT_NE(tool, nullptr);
        view = dynamic_cast<ocAlignImage*>((*frame)->GetCurrentImage());
        ASSERT_NE(view, nullptr);
        window = (*frame)->GetPanoramaWindow();
        ASSERT_EQ(tool->m_AlignImage, view);
        ASSERT_FALSE(tool->IsFinetuned());
        doc->Modify(false);
    }

    ocAlignableImage* B() { return view->GetSecondImage(); }

    // The tip as one line, however it was wrapped.
    wxString TipText()
    {
        wxString text = tool->m_Tip->GetLabel();
        text.Replace("\n", " ");
        return text;
    }

    // The shift button of a group: "^", "<", ">" or "v".
    ocContinuousButton* Shift(wxSizer* group, const wxString& label)
    {
        for (wxWindow* child : tool->GetChildren())
            if (ocContinuousButton* button = dynamic_cast<ocContinuousButton*>(child))
                if (button->GetLabel() == label && group->GetItem(button, true))
                    return button;
        return nullptr;
    }

    void Radio(int id)
    {
        wxRadioButton* radio = wxStaticCast(tool->FindWindow(id), wxRadioButton);
        radio->SetValue(true);
        wxCommandEvent selected(wxEVT_RADIOBUTTON, id);
        selected.SetEventObject(radio);
        selected.SetInt(1);
        radio->GetEventHandler()->ProcessEvent(selected);
    }

    // Types into a field and presses Enter.
    void Enter(int id, const wxString& text)
    {
        ocTextCtrl* field = wxStaticCast(tool->FindWindow(id), ocTextCtrl);
        field->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, id);
        enter.SetEventObject(field);
        enter.SetString(text);
        field->GetEventHandler()->ProcessEvent(enter);
    }

    wxString Text(int id) { return wxStaticCast(tool->FindWindow(id), wxTextCtrl)->GetValue(); }

    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(tool->FindWindow(id));
        tool->GetEventHandler()->ProcessEvent(click);
    }

    // One press of a spin arrow; true when the arrows kept their position.
    bool Spin(int id, bool up)
    {
        wxSpinEvent spin(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        spin.SetEventObject(tool->FindWindow(id));
        tool->GetEventHandler()->ProcessEvent(spin);
        return !spin.IsAllowed();
    }

    // Moves a slider to `position` with a scroll event of `type`.
    void Slide(int id, int position, wxEventType type)
    {
        wxSlider* slider = wxStaticCast(tool->FindWindow(id), wxSlider);
        slider->SetValue(position);
        wxScrollEvent scroll(type, id, position, wxHORIZONTAL);
        scroll.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(scroll);
    }

    bool Enabled(int id)
    {
        tool->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return tool->FindWindow(id)->IsEnabled();
    }

    std::vector<ocAlignRect*> Tiles()
    {
        std::vector<ocAlignRect*> tiles;
        for (ocDecoration* decoration : *window->GetDecorationList())
            if (ocAlignRect* tile = dynamic_cast<ocAlignRect*>(decoration))
                tiles.push_back(tile);
        return tiles;
    }

    ocPanoramaImage* panorama = nullptr;
    std::vector<ocAlignableImage*> wrappers;
    int stitchedX = 0, stitchedY = 0;
    ocOverlap* tool = nullptr;
    ocAlignImage* view = nullptr;
};
}  // namespace

TEST_F(OverlapTest, EachTaskShowsItsGroupsAndTheOverlapDecorationsItWorksOn)
{
    EXPECT_TRUE(tool->IsShown());
    EXPECT_EQ(tool->GetTitle(), "Overlap region");
    // Made by its class name, the window stands on its own.
    ocOverlap* made = dynamic_cast<ocOverlap*>(wxCreateDynamicObject("ocOverlap"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), nullptr);
    EXPECT_NE(made->GetSizer(), nullptr);
    made->Destroy();

    struct Case
    {
        int radio;
        AlignTask task;
        bool view, lens, fineTuning, alignment, exposure;
    } cases[] = {
        {ocOverlap::ID_TASK_WARP, AlignTaskFocalLengthAndBarrel, true, true, false, false, false},
        {ocOverlap::ID_TASK_FINETUNING, AlignTaskFineTuning, true, false, true, false, false},
        {ocOverlap::ID_TASK_EXPOSURE, AlignTaskExposureAndFalloff, false, false, false, false, true},
        {ocOverlap::ID_TASK_ALIGNMENT, AlignTaskImageAlignment, true, false, false, true, false},
    };
    wxSizer* top = tool->GetSizer();
    for (const Case& c : cases)
    {
        Radio(c.radio);
        EXPECT_EQ(tool->m_Task, c.task);
        EXPECT_EQ(tool->m_ShownTask, c.task);
        EXPECT_EQ(view->m_Task, c.task);
        EXPECT_EQ(top->IsShown(tool->m_ViewGroup), c.view) << c.task;
        EXPECT_EQ(top->IsShown(tool->m_FocalLengthGroup), c.lens) << c.task;
        EXPECT_EQ(top->IsShown(tool->m_BarrelGroup), c.lens) << c.task;
        EXPECT_EQ(top->IsShown(tool->m_FineTuningGroup), c.fineTuning) << c.task;
        EXPECT_EQ(top->IsShown(tool->m_AlignmentGroup), c.alignment) << c.task;
        EXPECT_EQ(top->IsShown(tool->m_ExposureGroup), c.exposure) << c.task;
        EXPECT_EQ(top->IsShown(tool->m_FalloffGroup), c.exposure) << c.task;
        // Only the exposure task shows the preview rectangle and lets the slider work.
        EXPECT_EQ(tool->ShowsPreviewRect(), c.exposure) << c.task;
        EXPECT_EQ(Enabled(ocOverlap::ID_EXPOSURE_SLIDER), c.exposure) << c.task;
        EXPECT_FALSE(top->IsShown(tool->m_TipRow)) << c.task;
    }

    // The compare view shows only in the tasks that look at the alignment.
    Radio(ocOverlap::ID_COMPARE);
    EXPECT_EQ(view->m_View, AlignViewCompare);
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    EXPECT_EQ(view->m_View, AlignViewBlend);
    Radio(ocOverlap::ID_TASK_FINETUNING);
    EXPECT_EQ(view->m_View, AlignViewCompare);
    Radio(ocOverlap::ID_BLEND);
    EXPECT_EQ(view->m_View, AlignViewBlend);

    // Made again in another language, the window shows the same task with working controls.
    tool->LoadDialogStrings();
    EXPECT_TRUE(tool->GetSizer()->IsShown(tool->m_FineTuningGroup));
    EXPECT_FALSE(tool->GetSizer()->IsShown(tool->m_ExposureGroup));
    EXPECT_TRUE(wxStaticCast(tool->FindWindow(ocOverlap::ID_TASK_FINETUNING), wxRadioButton)->GetValue());
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    EXPECT_TRUE(tool->GetSizer()->IsShown(tool->m_ExposureGroup));
    EXPECT_EQ(wxStaticCast(tool->FindWindow(ocOverlap::ID_EXPOSURE_SLIDER), wxSlider)->GetMin(), -100);
}

TEST_F(OverlapTest, TheImageShiftButtonsStepOnTheirScheduleAndBringTheImageBack)
{
    ocContinuousButton* right = Shift(tool->m_AlignmentGroup, ">");
    ocContinuousButton* left = Shift(tool->m_AlignmentGroup, "<");
    ocContinuousButton* up = Shift(tool->m_AlignmentGroup, "^");
    ocContinuousButton* down = Shift(tool->m_AlignmentGroup, "v");
    ASSERT_TRUE(right && left && up && down);
    EXPECT_EQ(right->m_doubleClickRule, 2);

    // Each rule of the schedule steps by its amount: one pixel at first, growing to a hundred.
    const int steps[] = {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (unsigned long rule = 0; rule < sizeof(steps) / sizeof(steps[0]); ++rule)
    {
        ASSERT_TRUE(right->StartSchedule(rule));
        EXPECT_EQ(B()->m_DeltaX, stitchedX + steps[rule]) << rule;
        ASSERT_TRUE(left->StartSchedule(rule));
        EXPECT_EQ(B()->m_DeltaX, stitchedX) << rule;
    }
    // The last rule repeats for as long as the button is held.
    ASSERT_TRUE(right->StartSchedule(99));
    EXPECT_EQ(B()->m_DeltaX, stitchedX + 100);
    ASSERT_TRUE(left->StartSchedule(99));

    // Knocked off its place, the image is walked back to the stitched offset.
    view->SetOffset(stitchedX - 7, stitchedY + 3, true);
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(right->StartSchedule(0));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(up->StartSchedule(0));
    EXPECT_EQ(B()->m_DeltaX, stitchedX);
    EXPECT_EQ(B()->m_DeltaY, stitchedY);

    // Outside the alignment and fine-tuning tasks the buttons move nothing.
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    EXPECT_TRUE(down->StartSchedule(0));
    EXPECT_EQ(B()->m_DeltaY, stitchedY);
}

TEST_F(OverlapTest, FineTuningIsClearedOnlyWhenTheUserAgreesAndTheShiftWaitsForTheNextPress)
{
    Click(ocOverlap::ID_AUTO_FINE_TUNE);
    EXPECT_EQ(tool->m_Task, AlignTaskFineTuning);
    ASSERT_TRUE(tool->IsFinetuned());
    for (ocAlignRect* tile : Tiles())
        EXPECT_TRUE(tile->GetVisible());
    // The measured tiles of an exact stitch barely move.
    for (ocAlignRect* tile : Tiles())
        EXPECT_LE(std::abs(tile->m_Vector.x) + std::abs(tile->m_Vector.y), 2);

    Radio(ocOverlap::ID_TASK_ALIGNMENT);
    EXPECT_TRUE(tool->GetSizer()->IsShown(tool->m_TipRow));
    EXPECT_EQ(TipText(), "You must clear fine tuning before adjusting image alignment.");
    for (ocAlignRect* tile : Tiles())
        EXPECT_FALSE(tile->GetVisible());

    ocContinuousButton* right = Shift(tool->m_AlignmentGroup, ">");
    {
        CountedAnswers cancel(wxID_CANCEL);
        EXPECT_FALSE(right->StartSchedule(0));
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_TRUE(tool->IsFinetuned());
        EXPECT_EQ(B()->m_DeltaX, stitchedX);
    }
    {
        CountedAnswers ok(wxID_OK);
        EXPECT_FALSE(right->StartSchedule(0));
        EXPECT_EQ(ok.asked, 1);
        EXPECT_FALSE(tool->IsFinetuned());
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(B()->m_DeltaX, stitchedX);
        EXPECT_FALSE(tool->GetSizer()->IsShown(tool->m_TipRow));
        EXPECT_TRUE(right->StartSchedule(0));
        EXPECT_EQ(ok.asked, 1);
        EXPECT_EQ(B()->m_DeltaX, stitchedX + 1);
    }
}

TEST_F(OverlapTest, TheTileShiftMovesTheOneSelectedTileAndRefusesOtherwise)
{
    Radio(ocOverlap::ID_TASK_FINETUNING);
    ocContinuousButton* right = Shift(tool->m_FineTuningGroup, ">");
    ocContinuousButton* down = Shift(tool->m_FineTuningGroup, "v");
    ASSERT_TRUE(right && down);
    {
        CountedAnswers ok(wxID_OK);
        EXPECT_FALSE(right->StartSchedule(0));
        EXPECT_EQ(ok.asked, 1) << "no tiles";
    }
    Click(ocOverlap::ID_AUTO_FINE_TUNE);
    std::vector<ocAlignRect*> tiles = Tiles();
    ASSERT_GE(tiles.size(), 2u);
    {
        CountedAnswers ok(wxID_OK);
        EXPECT_FALSE(right->StartSchedule(0));
        EXPECT_EQ(ok.asked, 1) << "none selected";
        tiles[0]->SetSelected(true);
        tiles[1]->SetSelected(true);
        EXPECT_FALSE(right->StartSchedule(0));
        EXPECT_EQ(ok.asked, 2) << "two selected";
        tiles[1]->SetSelected(false);
        const ocPoint before = tiles[0]->m_Vector;
        EXPECT_TRUE(right->StartSchedule(0));
        EXPECT_TRUE(down->StartSchedule(3));
        EXPECT_EQ(ok.asked, 2);
        EXPECT_EQ(tiles[0]->m_Vector.x, before.x + 1);
        EXPECT_EQ(tiles[0]->m_Vector.y, before.y + 2);
    }
    // Clearing the fine tuning takes the tiles away and marks the project.
    doc->Modify(false);
    Click(ocOverlap::ID_CLEAR_FINE_TUNE);
    EXPECT_FALSE(tool->IsFinetuned());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(OverlapTest, LensFieldsAreClampedAndReachTheImagesThePanoramaAndTheProject)
{
    Radio(ocOverlap::ID_TASK_WARP);
    EXPECT_NEAR(tool->m_FocalLength, kTrueMillimetres, 0.5);
    // A converter in front of the lens shortens the focal length the photographs show.
    doc->m_FocalLengthConverter = true;
    doc->m_FocalLengthFactor = 0.5;
    tool->SetWindow(window);
    EXPECT_NEAR(tool->m_FocalLength, 2 * kTrueMillimetres, 1);
    wxStaticText* converter = nullptr;
    for (wxWindow* child : tool->GetChildren())
        if (child->GetValidator() && child->IsKindOf(wxCLASSINFO(wxStaticText)))
            converter = wxStaticCast(child, wxStaticText);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->GetLabel(), "Wide angle or tele converter: 0.5");
    doc->m_FocalLengthConverter = false;
    tool->SetWindow(window);
    EXPECT_EQ(converter->GetLabel(), "");
    EXPECT_NEAR(tool->m_FocalLength, kTrueMillimetres, 0.5);
    const double pixelsPerMillimetre = kCamera.width / 36.0;
    struct Case
    {
        const char* typed;
        double millimetres;
    } cases[] = {{"0.5", 1}, {"5000", 1000}, {"40", 40}};
    for (const Case& c : cases)
    {
        Enter(ocOverlap::ID_FOCAL_LENGTH, c.typed);
        EXPECT_DOUBLE_EQ(tool->m_FocalLength, c.millimetres) << c.typed;
        EXPECT_DOUBLE_EQ(doc->m_FocalLength, c.millimetres) << c.typed;
        EXPECT_NEAR(panorama->m_FocalLength, c.millimetres * pixelsPerMillimetre, 1e-6) << c.typed;
        for (ocAlignableImage* w : wrappers)
            EXPECT_NEAR(w->m_FocalLength, c.millimetres * pixelsPerMillimetre, 1e-6) << c.typed;
        EXPECT_EQ(Text(ocOverlap::ID_FOCAL_LENGTH), wxString::Format("%.4g", c.millimetres));
    }
    EXPECT_TRUE(doc->IsModified());

    // Each press of the arrows is a tenth of a millimetre, and the arrows stay where they are.
    EXPECT_TRUE(Spin(ocOverlap::ID_FOCAL_LENGTH_SPIN, true));
    EXPECT_TRUE(Spin(ocOverlap::ID_FOCAL_LENGTH_SPIN, true));
    EXPECT_TRUE(Spin(ocOverlap::ID_FOCAL_LENGTH_SPIN, false));
    EXPECT_NEAR(doc->m_FocalLength, 40.1, 1e-9);
    EXPECT_NEAR(B()->m_FocalLength, 40.1 * pixelsPerMillimetre, 1e-6);

    Enter(ocOverlap::ID_BARREL_AMOUNT, "-150");
    EXPECT_DOUBLE_EQ(tool->m_Barrel, -100);
    EXPECT_DOUBLE_EQ(B()->m_BarrelAmount, -1.0);
    EXPECT_DOUBLE_EQ(doc->m_BarrelAmount, -1.0);
    Spin(ocOverlap::ID_BARREL_AMOUNT_SPIN, true);
    EXPECT_NEAR(B()->m_BarrelAmount, -0.999, 1e-9);

    // A fine tuning the user keeps holds the lens as it is.
    Click(ocOverlap::ID_AUTO_FINE_TUNE);
    ASSERT_TRUE(tool->IsFinetuned());
    Radio(ocOverlap::ID_TASK_WARP);
    EXPECT_EQ(TipText(), "You must clear fine tuning before adjusting focal length and barrel correction.");
    {
        CountedAnswers cancel(wxID_CANCEL);
        Enter(ocOverlap::ID_FOCAL_LENGTH, "30");
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_TRUE(Spin(ocOverlap::ID_FOCAL_LENGTH_SPIN, true));
        EXPECT_EQ(cancel.asked, 2);
        EXPECT_NEAR(doc->m_FocalLength, 40.1, 1e-9);
        EXPECT_EQ(Text(ocOverlap::ID_FOCAL_LENGTH), "40.1");
        EXPECT_TRUE(tool->IsFinetuned());
    }
    {
        CountedAnswers ok(wxID_OK);
        Enter(ocOverlap::ID_FOCAL_LENGTH, "30");
        EXPECT_EQ(ok.asked, 1);
        EXPECT_FALSE(tool->IsFinetuned());
        EXPECT_DOUBLE_EQ(doc->m_FocalLength, 30);
    }
}

TEST_F(OverlapTest, RefiningFindsTheCamerasFocalLength)
{
    Radio(ocOverlap::ID_TASK_WARP);
    Enter(ocOverlap::ID_FOCAL_LENGTH, "36");
    ASSERT_DOUBLE_EQ(doc->m_FocalLength, 36);
    Click(ocOverlap::ID_REFINE_FOCAL_LENGTH);
    EXPECT_NEAR(tool->m_FocalLength, kTrueMillimetres, 0.5);
    EXPECT_NEAR(doc->m_FocalLength, kTrueMillimetres, 0.5);
    EXPECT_NEAR(B()->m_FocalLength, kCamera.focalLength, 6);
    EXPECT_EQ(Text(ocOverlap::ID_FOCAL_LENGTH), wxString::Format("%.4g", tool->m_FocalLength));
    // Without the check box the barrel stays out of the search; with it, a wrong barrel is found out.
    EXPECT_EQ(B()->m_BarrelAmount, 0.0);
    Enter(ocOverlap::ID_BARREL_AMOUNT, "4");
    ASSERT_DOUBLE_EQ(B()->m_BarrelAmount, 0.04);
    wxStaticCast(tool->FindWindow(ocOverlap::ID_REFINE_BARREL), wxCheckBox)->SetValue(true);
    Click(ocOverlap::ID_REFINE_FOCAL_LENGTH);
    EXPECT_TRUE(tool->m_RefineBarrel);
    // Searched together, focal length and barrel trade a little against each other.
    EXPECT_LT(std::abs(B()->m_BarrelAmount - kCamera.barrel), 0.02);
    EXPECT_NEAR(doc->m_BarrelAmount, B()->m_BarrelAmount, 1e-12);
    EXPECT_NEAR(tool->m_Barrel, 100 * B()->m_BarrelAmount, 1e-9);
    EXPECT_NEAR(doc->m_FocalLength, kTrueMillimetres, 2.5);
    EXPECT_DOUBLE_EQ(doc->m_FocalLength, tool->m_FocalLength);
}

TEST_F(OverlapTest, RefiningTheFalloffMatchesThePairBetter)
{
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    auto* flat = dynamic_cast<ocAlignableFlatSourceImage*>(B());
    ASSERT_NE(flat, nullptr);
    ASSERT_EQ(B()->m_FalloffAmount, 0.0);
    const double uncorrected = flat->RMSErrorFor(flat->m_FocalLength, 0, 0, 0.5, 2, 2);
    Click(ocOverlap::ID_REFINE_FALLOFF);
    // The photographs darken towards their corners: a real correction is found, and it matches
    // the overlap far better than none.
    EXPECT_GT(B()->m_FalloffAmount, 0.2);
    EXPECT_LT(flat->RMSErrorFor(flat->m_FocalLength, 0, B()->m_FalloffAmount, B()->m_FalloffSize, 2, 2),
              uncorrected / 2);
    // The focal length was taken as certain.
    EXPECT_NEAR(tool->m_FocalLength, kTrueMillimetres, 0.05);
    EXPECT_NEAR(doc->m_FalloffAmount, B()->m_FalloffAmount, 1e-9);
    EXPECT_NEAR(doc->m_FalloffSize, B()->m_FalloffSize, 1e-9);
    // The sliders show the refined values in whole percent.
    EXPECT_EQ(wxStaticCast(tool->FindWindow(ocOverlap::ID_FALLOFF_AMOUNT_SLIDER), wxSlider)->GetValue(),
              static_cast<int>(std::rint(100 * B()->m_FalloffAmount)));
    EXPECT_EQ(wxStaticCast(tool->FindWindow(ocOverlap::ID_FALLOFF_SIZE_SLIDER), wxSlider)->GetValue(),
              static_cast<int>(std::rint(100 * B()->m_FalloffSize)));
}

TEST_F(OverlapTest, FalloffFieldsAndSlidersSetTheCorrection)
{
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    Enter(ocOverlap::ID_FALLOFF_AMOUNT, "140");
    EXPECT_DOUBLE_EQ(tool->m_FalloffAmount, 100);
    Enter(ocOverlap::ID_FALLOFF_SIZE, "42.6");
    EXPECT_EQ(wxStaticCast(tool->FindWindow(ocOverlap::ID_FALLOFF_SIZE_SLIDER), wxSlider)->GetValue(), 43);
    EXPECT_NEAR(doc->m_FalloffSize, 0.426, 1e-9);
    for (wxEventType type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_PAGEDOWN})
    {
        Slide(ocOverlap::ID_FALLOFF_AMOUNT_SLIDER, type == wxEVT_SCROLL_PAGEDOWN ? 30 : 20, type);
        const double amount = type == wxEVT_SCROLL_PAGEDOWN ? 0.3 : 0.2;
        EXPECT_NEAR(doc->m_FalloffAmount, amount, 1e-9);
        for (ocAlignableImage* w : wrappers)
            EXPECT_NEAR(w->m_FalloffAmount, amount, 1e-9);
        EXPECT_EQ(Text(ocOverlap::ID_FALLOFF_AMOUNT), wxString::Format("%.4g", amount * 100));
    }
    EXPECT_FALSE(tool->m_SliderDragging);
}

// The advice is given by hand, and nothing is dragged before the hidden tip row is checked: a drag
// step whose repaint is slow on a loaded machine gives the same advice by itself.
TEST_F(OverlapTest, SlowRepaintAdviceWaitsForTheEndOfTheDragStep)
{
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    ASSERT_FALSE(tool->GetSizer()->IsShown(tool->m_TipRow));
    // Advice that comes while a drag updates the windows waits for the end of the drag step.
    tool->m_SliderDragging = true;
    tool->SlowUpdate();
    EXPECT_FALSE(tool->GetSizer()->IsShown(tool->m_TipRow));
    tool->m_SliderDragging = false;
    Slide(ocOverlap::ID_FALLOFF_SIZE_SLIDER, 50, wxEVT_SCROLL_THUMBTRACK);
    EXPECT_TRUE(tool->GetSizer()->IsShown(tool->m_TipRow));
    EXPECT_EQ(TipText(), "If screen updates are slow, reduce the zoom scale.");
    EXPECT_TRUE(tool->m_PendingTip.empty());
    // The same advice on a later drag step is on screen already: the window is not fitted anew.
    const wxSize widened = tool->GetSize() + wxSize(40, 0);
    tool->SetSize(widened);
    tool->m_SliderDragging = true;
    tool->SlowUpdate();
    tool->m_SliderDragging = false;
    Slide(ocOverlap::ID_FALLOFF_SIZE_SLIDER, 60, wxEVT_SCROLL_THUMBTRACK);
    EXPECT_EQ(tool->GetSize(), widened);
    EXPECT_TRUE(tool->m_PendingTip.empty());
    // Another task clears it.
    Radio(ocOverlap::ID_TASK_FINETUNING);
    EXPECT_FALSE(tool->GetSizer()->IsShown(tool->m_TipRow));
}

TEST_F(OverlapTest, TheExposureSliderScalesTheSecondImageAgainstItsSavedExposure)
{
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    const double saved = B()->m_SavedExposure;
    ASSERT_GT(saved, 0);
    struct Case
    {
        int position;
        bool negative;
        double factor;
    } cases[] = {{100, false, 2.0}, {-100, false, 0.5}, {50, false, std::sqrt(2.0)},
                 {100, true, 0.5},  {-100, true, 2.0},  {0, false, 1.0}};
    for (const Case& c : cases)
    {
        doc->m_ColorCorrection.m_Negative = c.negative;
        Slide(ocOverlap::ID_EXPOSURE_SLIDER, c.position, wxEVT_SCROLL_THUMBRELEASE);
        EXPECT_NEAR(B()->m_Exposure, saved * c.factor, 1e-9) << c.position << c.negative;
        EXPECT_NEAR(B()->m_ExposureRatio, B()->m_Exposure / B()->m_ReferenceExposure, 1e-12);
        EXPECT_EQ(B()->m_ExposureAdjustment, c.position);
    }
    // A drag step works the same, and the colour tool and the histogram follow the overlap while
    // it is dragged; the slider never marks the project.
    ocFrame* f = frame->get();
    ASSERT_TRUE(f->m_ColorTool && f->m_Histogram);
    f->m_ColorTool->SetWindow(nullptr);
    f->m_Histogram->SetWindow(nullptr);
    Slide(ocOverlap::ID_EXPOSURE_SLIDER, 30, wxEVT_SCROLL_PAGEUP);
    EXPECT_EQ(f->m_ColorTool->GetWindow(), nullptr);
    Slide(ocOverlap::ID_EXPOSURE_SLIDER, 100, wxEVT_SCROLL_THUMBTRACK);
    EXPECT_NEAR(B()->m_Exposure, saved * 2, 1e-9);
    EXPECT_EQ(f->m_ColorTool->GetWindow(), window);
    EXPECT_EQ(f->m_Histogram->GetWindow(), window);
    EXPECT_FALSE(tool->m_SliderDragging);
    EXPECT_FALSE(doc->IsModified());
    doc->m_ColorCorrection.m_Negative = false;
}

TEST_F(OverlapTest, ControlsEnableForTheCameraAndTheStitchingMethod)
{
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    struct Case
    {
        FilmPlane plane;
        StitchingMethod method;
        bool warpTask, lens, falloff, exposure;
    } cases[] = {
        {FilmPlaneFlat, StitchAutomatic, true, true, true, true},
        {FilmPlaneFlat, StitchSemiAutomatic, true, false, true, true},
        {FilmPlaneFlat, StitchManual, true, false, true, true},
        {FilmPlaneFlat, StitchManualDocument, true, false, false, true},
        {FilmPlaneSwing, StitchAutomatic, false, false, false, false},
    };
    const StitchingMethod method = panorama->m_StitchingMethod;
    for (const Case& c : cases)
    {
        doc->m_FilmPlane = c.plane;
        panorama->m_StitchingMethod = c.method;
        EXPECT_EQ(Enabled(ocOverlap::ID_TASK_WARP), c.warpTask) << c.plane << c.method;
        for (int id : {ocOverlap::ID_FOCAL_LENGTH, ocOverlap::ID_FOCAL_LENGTH_SPIN, ocOverlap::ID_REFINE_FOCAL_LENGTH,
                       ocOverlap::ID_BARREL_AMOUNT, ocOverlap::ID_BARREL_AMOUNT_SPIN, ocOverlap::ID_REFINE_BARREL})
            EXPECT_EQ(Enabled(id), c.lens) << id << " " << c.plane << c.method;
        for (int id : {ocOverlap::ID_FALLOFF_AMOUNT, ocOverlap::ID_FALLOFF_AMOUNT_SLIDER, ocOverlap::ID_FALLOFF_SIZE,
                       ocOverlap::ID_FALLOFF_SIZE_SLIDER, ocOverlap::ID_REFINE_FALLOFF})
            EXPECT_EQ(Enabled(id), c.falloff) << id << " " << c.plane << c.method;
        EXPECT_EQ(Enabled(ocOverlap::ID_EXPOSURE_SLIDER), c.exposure) << c.plane << c.method;
    }
    doc->m_FilmPlane = FilmPlaneFlat;
    panorama->m_StitchingMethod = method;
}

TEST_F(OverlapTest, AnUnreadableFieldKeepsTheTaskAndTheWindow)
{
    Radio(ocOverlap::ID_TASK_WARP);
    ocTextCtrl* focal = wxStaticCast(tool->FindWindow(ocOverlap::ID_FOCAL_LENGTH), ocTextCtrl);
    focal->ChangeValue("abc");
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    EXPECT_EQ(tool->m_ShownTask, AlignTaskFocalLengthAndBarrel);
    EXPECT_EQ(tool->m_Task, AlignTaskFocalLengthAndBarrel);
    EXPECT_TRUE(wxStaticCast(tool->FindWindow(ocOverlap::ID_TASK_WARP), wxRadioButton)->GetValue());

    // The close box acts as the Close button: refused while the field cannot be read.
    tool->Close();
    Flush();
    EXPECT_EQ((*frame)->m_Mode, PanoramaModeOverlap);
    focal->ChangeValue("28");
    tool->Close();
    Flush();
    EXPECT_EQ((*frame)->m_Mode, PanoramaModePanorama);
    EXPECT_DOUBLE_EQ(doc->m_FocalLength, 28);
}

TEST_F(OverlapTest, TheSeamButtonsMoveToTheNextPairAndRefillTheExposure)
{
    Radio(ocOverlap::ID_TASK_EXPOSURE);
    wrappers[2]->m_ExposureAdjustment = 40;
    Click(ocOverlap::ID_NEXT_SEAM);
    EXPECT_EQ(view->GetFirstImage(), wrappers[1]);
    EXPECT_EQ(view->GetSecondImage(), wrappers[2]);
    EXPECT_EQ(tool->m_ExposurePosition, 40);
    EXPECT_EQ(wxStaticCast(tool->FindWindow(ocOverlap::ID_EXPOSURE_SLIDER), wxSlider)->GetValue(), 40);
    EXPECT_EQ(tool->m_Task, AlignTaskExposureAndFalloff);
    Click(ocOverlap::ID_PREVIOUS_SEAM);
    EXPECT_EQ(view->GetSecondImage(), wrappers[1]);
    EXPECT_EQ(tool->m_ExposurePosition, 0);

    // The application's exposure reset shows the pair's exposure again, only in the exposure task.
    wrappers[1]->m_ExposureAdjustment = -25;
    app->ResetExposureRatio(window);
    EXPECT_EQ(tool->m_ExposurePosition, -25);
    Radio(ocOverlap::ID_TASK_ALIGNMENT);
    wrappers[1]->m_ExposureAdjustment = 10;
    app->ResetExposureRatio(window);
    EXPECT_EQ(tool->m_ExposurePosition, -25);
}
