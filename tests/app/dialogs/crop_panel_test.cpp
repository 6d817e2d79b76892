// The crop panel on a real photograph shown as a spherical panorama (and as a plain image):
// sizes and angles typed into the crop rectangle, symmetry and locks, the switch between
// rectangular and perspective cropping, refused entries, and approve or cancel to the frame.
#include "dialogs/ocCropCompletion.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocEvent.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"
#include "step_window.h"
#include "tool_driver.h"

#include <cmath>
#include <memory>

using namespace ocCropVector;

namespace
{
typedef ocCropCompletion Crop;
const double Pi = 3.141592653589793;

class CropPanel : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        m_window = new StepWindow(m_frame);
    }

    void TearDown() override
    {
        if (m_panel)
            m_panel->Destroy();
        m_window->DiscardDecorations(nullptr);
        m_window->Destroy();
        m_crop.reset();
        m_source.reset();
        app->RemoveEventsPostedToFrame(ocEVT_OC_APPROVE);
        app->RemoveEventsPostedToFrame(ocEVT_OC_CANCEL);
        ToolDialogTest::TearDown();
    }

    // The photograph as the crop mode finds it: a crop image made on it with its default crop
    // rectangle, the window decorated with that rectangle, and the panel shown beside it.
    void Open(Projection projection, double hfov)
    {
        m_source = std::make_unique<ocImage>();
        m_source->m_Document = &m_doc;
        m_source->m_Type = wxS("imported");
        ASSERT_TRUE(m_source->OpenFile(wxString::FromUTF8(octest::DataPath("hill/1Hill.JPG")), false));
        m_source->m_Projection = projection;
        m_source->m_HFov = hfov;
        m_source->m_VFovAbove = m_source->m_VFovBelow = hfov * 300 / 400 / 2;
        m_crop = std::make_unique<ocCropImage>(m_source.get());
        m_crop->SetDocument(&m_doc);
        m_crop->m_Type = wxS("cropped");
        m_crop->SetDefaultCrop(true, static_cast<CropRectStyle>(m_doc.m_CropStyle));
        for (ocDecoration* d : *m_crop->GetDecorations())
            m_window->AddHeadDecoration(d->Clone());
        m_window->current = m_source.get();
        m_window->result = m_crop.get();
        m_panel = new Crop(&m_doc, m_source.get(), m_frame);
        m_window->panel = m_panel;
        m_panel->SetDoc(&m_doc);
        m_panel->SetWindow(m_window);
        m_panel->SelectionChanged();
        m_panel->Show(true);
    }

    ocCropRect* Rect() { return m_crop->GetCropRect(m_window); }
    // The photograph's focal length in pixels, as the crop rectangle derives it.
    double FocalLength() const { return m_source->m_Width * 360 / (2 * Pi * m_source->m_HFov); }
    wxString Text(int id) { return octest::Text(m_panel, id); }
    static wxString Degrees(double angle) { return wxString::Format("%.1f", angle); }

    ocPanoramaDoc m_doc;
    std::unique_ptr<ocImage> m_source;
    std::unique_ptr<ocCropImage> m_crop;
    StepWindow* m_window = nullptr;
    Crop* m_panel = nullptr;
};
}  // namespace

TEST_F(CropPanel, RectangularCropTakesSizesAnglesSymmetryAndLocks)
{
    Open(ProjectionSpherical, 120);
    ocCropRect* rect = Rect();
    ASSERT_NE(rect, nullptr);
    EXPECT_FALSE(octest::Checked(m_panel, Crop::ID_PERSPECTIVE));
    EXPECT_TRUE(octest::Enabled(m_panel, Crop::ID_PERSPECTIVE));
    EXPECT_TRUE(octest::Enabled(m_panel, Crop::ID_WIDTH));
    EXPECT_EQ(octest::Checked(m_panel, Crop::ID_FIXED_HORIZON), rect->m_FixedHorizon);
    EXPECT_EQ(Text(Crop::ID_WIDTH), wxString::Format("%d", rect->m_OutputWidth));
    EXPECT_EQ(Text(Crop::ID_LEFT), Degrees(rect->m_AngleLeft));
    EXPECT_FALSE(octest::Enabled(m_panel, Crop::ID_HTOTAL));  // not symmetric yet

    // A total of 40 degrees: 20 each side of the view centre, placed through the focal length.
    octest::Click(m_panel, Crop::ID_HSYMMETRIC, true);
    EXPECT_TRUE(rect->m_HSymmetric);
    EXPECT_TRUE(octest::Enabled(m_panel, Crop::ID_HTOTAL));
    EXPECT_FALSE(octest::Enabled(m_panel, Crop::ID_LEFT));
    octest::TypeAndEnter(m_panel, Crop::ID_HTOTAL, "40");
    EXPECT_EQ(Text(Crop::ID_LEFT), "20.0");
    EXPECT_EQ(Text(Crop::ID_RIGHT), "20.0");
    EXPECT_EQ(Text(Crop::ID_HTOTAL), "40.0");
    EXPECT_NEAR(Length(rect->m_End - rect->m_Start), 40 * Pi / 180 * FocalLength(), 1e-6);
    EXPECT_EQ(Text(Crop::ID_WIDTH), wxString::Format("%d", rect->m_OutputWidth));
    EXPECT_TRUE(m_panel->HasUnappliedChanges());

    // A width keeps the middle of the horizon line; a height splits evenly about it.
    const Vector2 middle = (rect->m_Start + rect->m_End) / 2;
    const Vector2 horizon = rect->m_Start;
    octest::TypeAndEnter(m_panel, Crop::ID_WIDTH, "200");
    EXPECT_NEAR(Length(rect->m_End - rect->m_Start), 200, 1e-9);
    EXPECT_NEAR(Length((rect->m_Start + rect->m_End) / 2 - middle), 0, 1e-9);
    EXPECT_EQ(Text(Crop::ID_WIDTH), "200");
    octest::TypeAndEnter(m_panel, Crop::ID_HEIGHT, "100");
    EXPECT_DOUBLE_EQ(rect->m_Above, 50);
    EXPECT_DOUBLE_EQ(rect->m_Below, 50);
    EXPECT_NEAR(rect->m_Start.y, horizon.y, 1e-9);
    EXPECT_EQ(Text(Crop::ID_HEIGHT), "100");

    // Unequal angles above and below, then made symmetric: both take their mean.
    octest::TypeAndEnter(m_panel, Crop::ID_ABOVE, "10");
    octest::TypeAndEnter(m_panel, Crop::ID_BELOW, "20");
    EXPECT_EQ(Text(Crop::ID_VTOTAL), "30.0");
    EXPECT_NEAR(rect->m_Above, 10 * Pi / 180 * FocalLength(), 1e-6);
    octest::Click(m_panel, Crop::ID_VSYMMETRIC, true);
    EXPECT_DOUBLE_EQ(rect->m_Above, rect->m_Below);
    EXPECT_EQ(Text(Crop::ID_ABOVE), "15.0");

    for (int id : {Crop::ID_FIXED_HORIZON, Crop::ID_FIXED_WIDTH})
    {
        const bool was = octest::Checked(m_panel, id);
        octest::Click(m_panel, id, !was);
        EXPECT_EQ(id == Crop::ID_FIXED_HORIZON ? rect->m_FixedHorizon : rect->m_FixedWidth, !was) << id;
    }

    // Out of range: refused with the validator's message, the crop left as it was.
    const Vector2 start = rect->m_Start;
    const std::string refusal = octest::Messages([&] { octest::TypeAndEnter(m_panel, Crop::ID_WIDTH, "0"); });
    EXPECT_EQ(refusal, "Please enter an integer between 1 and 1000000");
    EXPECT_EQ(rect->m_Start, start);
    const std::string angle = octest::Messages([&] { octest::TypeAndEnter(m_panel, Crop::ID_VTOTAL, "400"); });
    EXPECT_EQ(angle, "Please enter a number between 1.0 and 360.0");
    EXPECT_DOUBLE_EQ(rect->m_Above, rect->m_Below);

    // OK keeps the edited crop: approved to the frame, the style stored.
    m_doc.Modify(false);
    octest::TypeAndEnter(m_panel, Crop::ID_WIDTH, "180");
    octest::Press(m_panel, wxID_OK);
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_APPROVE), 1);
    EXPECT_FALSE(m_crop->m_DefaultCrop);
    EXPECT_EQ(m_doc.m_CropStyle, CropRectPlain);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_FALSE(m_panel->HasUnappliedChanges());
}

TEST_F(CropPanel, PerspectiveSwitchInstallsTheDefaultCropAndLimitsAngles)
{
    Open(ProjectionSpherical, 120);
    ocCropRect* before = Rect();
    octest::TypeAndEnter(m_panel, Crop::ID_WIDTH, "150");
    octest::Select(m_panel, Crop::ID_PERSPECTIVE);
    ocCropRect* rect = Rect();
    ASSERT_NE(rect, nullptr);
    EXPECT_NE(rect, before);  // the edited rectangle was replaced
    EXPECT_EQ(rect->GetStyle(), CropRectPerspective);
    EXPECT_EQ(m_window->list.GetCount(), 1u);
    EXPECT_TRUE(m_panel->m_DefaultCrop);
    EXPECT_FALSE(octest::Enabled(m_panel, Crop::ID_WIDTH));
    EXPECT_FALSE(octest::Enabled(m_panel, Crop::ID_HEIGHT));
    EXPECT_EQ(Text(Crop::ID_WIDTH), wxString::Format("%d", rect->m_OutputWidth));  // still follows

    // OK right after the switch keeps the crop image on its default crop, now in perspective.
    octest::Press(m_panel, wxID_OK);
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_APPROVE), 1);
    EXPECT_TRUE(m_crop->m_DefaultCrop);
    EXPECT_EQ(m_crop->m_DefaultCropStyle, CropRectPerspective);
    EXPECT_EQ(m_doc.m_CropStyle, CropRectPerspective);

    // A side of 80 degrees stops at 70.
    octest::Click(m_panel, Crop::ID_HSYMMETRIC, false);
    octest::TypeAndEnter(m_panel, Crop::ID_LEFT, "80");
    EXPECT_EQ(Text(Crop::ID_LEFT), "70.0");
    EXPECT_FALSE(m_panel->m_DefaultCrop);

    // Back to rectangular: a default rectangle of that style again.
    octest::Select(m_panel, Crop::ID_RECTANGULAR);
    EXPECT_EQ(Rect()->GetStyle(), CropRectPlain);
    EXPECT_TRUE(octest::Enabled(m_panel, Crop::ID_WIDTH));
}

TEST_F(CropPanel, WithoutAFieldOfViewTheAnglesAreOutOfPlay)
{
    m_doc.m_CropStyle = CropRectPerspective;  // not possible on a plain photograph
    Open(ProjectionFlat, 0);
    EXPECT_FALSE(m_panel->m_Perspective);
    EXPECT_EQ(m_panel->m_CropStyle, CropRectPlain);
    EXPECT_FALSE(octest::Enabled(m_panel, Crop::ID_PERSPECTIVE));
    EXPECT_FALSE(octest::Checked(m_panel, Crop::ID_PERSPECTIVE));
    for (int id : {Crop::ID_HTOTAL, Crop::ID_LEFT, Crop::ID_RIGHT, Crop::ID_VTOTAL, Crop::ID_ABOVE, Crop::ID_BELOW})
    {
        EXPECT_FALSE(octest::Enabled(m_panel, id)) << id;
        EXPECT_EQ(Text(id), "") << id;
    }
    ocCropRect* rect = Rect();
    EXPECT_EQ(Text(Crop::ID_WIDTH), wxString::Format("%d", rect->m_OutputWidth));

    // The user drags the crop in the window: the panel leaves the default crop and follows.
    rect->m_End = rect->m_End + Vector2(-30, 0);
    rect->ComputeCorners();
    m_window->OnDecorationChanged(rect);
    EXPECT_FALSE(m_panel->m_DefaultCrop);
    EXPECT_TRUE(m_panel->HasUnappliedChanges());
    const int width = static_cast<int>(std::lround(Length(rect->m_End - rect->m_Start)));
    EXPECT_EQ(Text(Crop::ID_WIDTH), wxString::Format("%d", width));

    // Text in a field that is out of play does not hold up OK; the edited crop is kept.
    octest::Type(m_panel, Crop::ID_LEFT, "nonsense");
    const std::string messages = octest::Messages([&] { octest::Press(m_panel, wxID_OK); });
    EXPECT_EQ(messages, "");
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_APPROVE), 1);
    EXPECT_FALSE(m_crop->m_DefaultCrop);
}

TEST_F(CropPanel, CancelGoesBackToTheDocument)
{
    Open(ProjectionCylindrical, 90);
    m_doc.Modify(false);
    octest::Select(m_panel, Crop::ID_PERSPECTIVE);
    EXPECT_TRUE(m_panel->m_Perspective);
    octest::Press(m_panel, wxID_CANCEL);
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_CANCEL), 1);
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_APPROVE), 0);
    EXPECT_FALSE(m_panel->m_Perspective);  // reloaded from the document
    EXPECT_EQ(m_doc.m_CropStyle, CropRectPlain);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_panel->HasUnappliedChanges());
}

// Above and below that leave a vertical field of view under what its total takes would put the
// crop's top edge below its bottom one: the side entered is refused as a number out of its field's
// bounds is, with the bounds the other side leaves it, and the crop keeps its edges.
TEST_F(CropPanel, AVerticalFieldOfViewUnderItsTotalsBoundIsRefused)
{
    Open(ProjectionSpherical, 120);
    ocCropRect* rect = Rect();
    ASSERT_NE(rect, nullptr);
    octest::TypeAndEnter(m_panel, Crop::ID_ABOVE, "10");
    octest::TypeAndEnter(m_panel, Crop::ID_BELOW, "20");
    const double above = rect->m_Above, below = rect->m_Below;
    const struct
    {
        int id;
        const char* entered;
        const char* refusal;
    } refused[] = {{Crop::ID_ABOVE, "-30", "Please enter a number between -19.0 and 180.0"},
                   {Crop::ID_BELOW, "-10", "Please enter a number between -9.0 and 180.0"},
                   {Crop::ID_ABOVE, "-19.5", "Please enter a number between -19.0 and 180.0"}};
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.entered);
        EXPECT_EQ(octest::Messages([&] { octest::TypeAndEnter(m_panel, r.id, r.entered); }), r.refusal);
        EXPECT_EQ(rect->m_Above, above);
        EXPECT_EQ(rect->m_Below, below);
        octest::TypeAndEnter(m_panel, r.id, r.id == Crop::ID_ABOVE ? "10" : "20");
    }
    // At the bound the view is one degree high, below the horizon.
    EXPECT_EQ(octest::Messages([&] { octest::TypeAndEnter(m_panel, Crop::ID_ABOVE, "-19"); }), "");
    EXPECT_EQ(Text(Crop::ID_VTOTAL), "1.0");
    EXPECT_NEAR(rect->m_Above + rect->m_Below, Pi / 180 * FocalLength(), 1e-6);
}
