// The filter kernel editor and the sharpen panel: the kernels that symmetries, separability and
// sharpen generation make, the sliders' scales, previews through the window's stage computed on
// a photograph, refused entries, Cancel and the profile keys.
#include "dialogs/ocFilter.h"
#include "dialogs/ocUnsharpDialog.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocEvent.h"
#include "stages/ocFilterImage.h"
#include "stages/ocUnsharpImage.h"
#include "step_window.h"
#include "tool_driver.h"

#include <wx/slider.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
typedef ocFilter F;
typedef ocUnsharpDialog U;

// Each panel test needs three live things: the photograph in m_source, the stage computed from it,
// and the window that counts previews and shows the stage. SetUp makes the first and the window,
// Open makes the stage and the panel, and the tests then drive the panel's controls and read the
// result from the stage. The two images are owned by unique_ptr, while the window and the panel
// are wxWidgets objects that go through Destroy.
class StepPanels : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        // The window is made before the ASSERT below. If the photograph fails to open, the test
        // body is skipped but TearDown still runs, and it destroys m_window without a null check.
        m_window = new StepWindow(m_frame);
        m_source = std::make_unique<ocImage>();
        m_source->m_Document = &m_doc;
        m_source->m_Type = wxS("imported");
        ASSERT_TRUE(m_source->OpenFile(wxString::FromUTF8(octest::DataPath("hill/1Hill.JPG")), false));
        m_doc.m_ColorCorrection.Compute();
        m_window->current = m_source.get();
    }
    void TearDown() override
    {
        // No panel exists when SetUp stopped early or when a test builds its own editor without
        // Open, hence the check. The panel and the window hold raw pointers to the stage and the
        // source, so they are dismissed before either image is released, and the stage goes before
        // the source it was built from.
        if (m_panel)
            m_panel->Destroy();
        m_window->Destroy();
        m_stage.reset();
        m_source.reset();
        // OK and Cancel post events to the frame, and the tests count them. Any left over are
        // dropped here so that they don't outlive the panel that posted them.
        app->RemoveEventsPostedToFrame(ocEVT_OC_APPROVE);
        app->RemoveEventsPostedToFrame(ocEVT_OC_CANCEL);
        ToolDialogTest::TearDown();
    }

    // The stage as the frame's mode makes it, shown in the window, with the panel beside it.
    template <typename Stage, typename Panel>
    Panel* Open()
    {
        // The stage gets its image, document and colour correction before Create runs, and the
        // window gets the stage before the panel gets the window, so a preview started by the
        // panel finds a complete stage.
        m_stage = std::make_unique<Stage>(m_source.get());
        m_stage->SetDocument(&m_doc);
        m_stage->SetColor(&m_doc.m_ColorCorrection);
        EXPECT_TRUE(m_stage->Create());
        m_window->result = m_stage.get();
        Panel* panel = new Panel(&m_doc, m_source.get(), m_frame, "", wxDefaultPosition);
        m_panel = panel;
        m_window->panel = panel;
        panel->SetDoc(&m_doc);
        panel->SetWindow(m_window);
        panel->Show(true);
        return panel;
    }

    void Scroll(wxWindow* dialog, int id, wxEventType type, int position)
    {
        // SetValue moves a wxSlider without sending an event, so the scroll event is built and
        // processed by hand. The ASSERT leaves only this helper, not the calling test, when the
        // control is no slider.
        wxSlider* slider = dynamic_cast<wxSlider*>(octest::Control(dialog, id));
        ASSERT_NE(slider, nullptr);
        slider->SetValue(position);
        wxScrollEvent event(type, id, position, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }

    ocPanoramaDoc m_doc;
    std::unique_ptr<ocImage> m_source;
    std::unique_ptr<ocImage> m_stage;
    StepWindow* m_window = nullptr;
    ocCompletion* m_panel = nullptr;
};

int Cell(int i, int j)
{
    // Cell ids run row by row, five to a row: cell (1, 3) is ID_FIRST_CELL + 8.
    return F::ID_FIRST_CELL + 5 * i + j;
}

// A kernel from a picture of 25 numbers, row by row.
void Fill(double (*k)[5], std::initializer_list<double> values)
{
    // The list must hold at least 25 numbers, because the loop reads that many without looking at
    // its length.
    auto v = values.begin();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            k[i][j] = *v++;
}
}  // namespace

TEST_F(StepPanels, KernelEditsFollowTheSymmetries)
{
    m_doc.m_FilterType = FilterKernel5x5;
    m_doc.m_HorizontallySymmetric = m_doc.m_VerticallySymmetric = m_doc.m_CircularlySymmetric = false;
    m_doc.m_Separable = false;
    F* f = Open<ocFilterImage, F>();
    double zero[5][5] = {};
    struct Case
    {
        bool h, v, circular;
        int i, j;
        std::vector<std::pair<int, int>> written;  // besides (i, j)
    };
    // For a 5 x 5 kernel the mirror of index n is 4 - n. Horizontal symmetry copies (0, 1) to (0,
    // 3), vertical to (4, 1), both together also to (4, 3). Circular symmetry swaps row and column
    // as well, which adds (1, 0), (3, 0), (1, 4) and (3, 4). On the middle row some of these fall
    // together, so (2, 0) has three partners, and the centre has none.
    const Case cases[] = {
        {true, false, false, 0, 1, {{0, 3}}},
        {false, true, false, 0, 1, {{4, 1}}},
        {true, true, false, 0, 1, {{0, 3}, {4, 1}, {4, 3}}},
        {false, false, true, 0, 1, {{0, 3}, {4, 1}, {4, 3}, {1, 0}, {3, 0}, {1, 4}, {3, 4}}},
        {false, false, true, 2, 0, {{2, 4}, {0, 2}, {4, 2}}},
        {true, true, true, 2, 2, {}},
        {false, false, false, 1, 3, {}},
    };
    for (const Case& c : cases)
    {
        // The panel is shared by all cases, so the kernel is zeroed first; otherwise a value left
        // by the previous case would look like an unwanted copy.
        std::memcpy(f->m_Kernel, zero, sizeof zero);
        f->m_HorizontallySymmetric = c.h;
        f->m_VerticallySymmetric = c.v;
        f->m_CircularlySymmetric = c.circular;
        f->TransferDataToWindow(true);
        octest::TypeAndEnter(f, Cell(c.i, c.j), "0.5");
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
            {
                const bool written = (i == c.i && j == c.j) ||
                                     std::find(c.written.begin(), c.written.end(), std::make_pair(i, j)) != c.written.end();
                // Exact comparison is right here: the partners are copies, not computed values,
                // and 0.5 has an exact binary form.
                EXPECT_EQ(f->m_Kernel[i][j], written ? 0.5 : 0) << c.i << c.j << " cell " << i << j;
            }
    }
    // The preview went to the window's stage, and the window computed it.
    ocFilterImage* stage = static_cast<ocFilterImage*>(m_stage.get());
    // The last case edits (1, 3) without any symmetry, so this is the value that its preview must
    // have left in the stage.
    EXPECT_EQ(stage->m_Kernel[1][3], 0.5);
    EXPECT_EQ(stage->m_Style, FilterKernel5x5);
    EXPECT_GT(m_window->previews, 0);
    EXPECT_EQ(stage->m_Width, 400);

    // Switching to 3 x 3 keeps the outer ring, only disabled.
    f->m_Kernel[0][0] = 0.25;
    f->TransferDataToWindow(true);
    octest::Select(f, F::ID_3X3);
    EXPECT_EQ(f->m_Type, FilterKernel3x3);
    EXPECT_EQ(f->m_Kernel[0][0], 0.25);
    // With 3 x 3 only rows and columns 1 to 3 count. Cells (0, 0) and (2, 0) lie on the outer
    // ring, (1, 1) lies inside.
    EXPECT_FALSE(octest::Enabled(f, Cell(0, 0)));
    EXPECT_FALSE(octest::Enabled(f, Cell(2, 0)));
    EXPECT_TRUE(octest::Enabled(f, Cell(1, 1)));
}

TEST_F(StepPanels, SeparableKernelIsTheOuterProductOfItsMiddleRow)
{
    m_doc.m_FilterType = FilterKernel5x5;
    F* f = Open<ocFilterImage, F>();
    struct Case
    {
        double row[3];  // cells (2, 0), (2, 1), (2, 2)
    };
    // The three centres cover the branches of the product: positive, negative and zero. With 0.1,
    // 0.3, 4, cell (0, 1) is 0.1 * 0.3 / 4 = 0.0075. With 0.2, -0.5, -2 it is -0.1 / 2 = -0.05,
    // since the divisor is the centre's absolute value. A centre of 0 gives 0 instead of a
    // division by zero.
    for (const Case& c : {Case{{0.1, 0.3, 4}}, Case{{0.2, -0.5, -2}}, Case{{0.7, 0.4, 0}}})
    {
        // The nines are filler that the product must replace, and the two zeros right of the
        // centre must be replaced by mirroring the left half.
        Fill(f->m_Kernel, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, c.row[0], c.row[1], c.row[2], 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        // The previous case left the box ticked, so it is cleared and shown cleared before the
        // click turns it on again.
        f->m_Separable = false;
        f->TransferDataToWindow(true);
        octest::Click(f, F::ID_SEPARABLE, true);
        EXPECT_TRUE(f->m_HorizontallySymmetric);
        EXPECT_FALSE(f->m_CircularlySymmetric);
        // Editing (2, 3) copies it to (2, 1), (3, 2) and (1, 2) before the product is taken.
        octest::TypeAndEnter(f, Cell(2, 3), wxString::Format("%g", c.row[1]));
        const double centre = c.row[2];
        EXPECT_EQ(f->m_Kernel[2][2], centre);
        EXPECT_EQ(f->m_Kernel[2][1], c.row[1]);
        EXPECT_EQ(f->m_Kernel[1][2], c.row[1]);
        EXPECT_EQ(f->m_Kernel[3][2], c.row[1]);
        const double middle[5] = {c.row[0], c.row[1], centre, c.row[1], c.row[0]};
        // Index 2 is skipped because the middle row and column are the factors and not products.
        // The tolerance allows for a different order of multiplication and division.
        for (int i : {0, 1, 3, 4})
            for (int j : {0, 1, 3, 4})
                EXPECT_NEAR(f->m_Kernel[i][j], centre == 0 ? 0 : middle[i] * middle[j] / std::abs(centre), 1e-12)
                    << "centre " << centre << " cell " << i << j;
        // Only the middle row edits.
        EXPECT_FALSE(octest::Enabled(f, Cell(1, 1)));
        EXPECT_TRUE(octest::Enabled(f, Cell(2, 0)));
    }
}

TEST_F(StepPanels, SharpenKernelFromItsStrength)
{
    m_doc.m_FilterType = FilterKernel3x3;
    m_doc.m_Kernel[2][2] = 0;
    m_doc.m_Generator = 0.125;  // loads as 12: halves to even
    F* f = Open<ocFilterImage, F>();
    EXPECT_EQ(f->m_Generator, 12);
    octest::Select(f, F::ID_SHARPEN);  // centre 0 stands for strength -1: nothing changes
    EXPECT_EQ(f->m_Type, FilterSharpen);
    EXPECT_EQ(f->m_Generator, 12);
    EXPECT_EQ(f->m_Kernel[1][2], m_doc.m_Kernel[1][2]);
    EXPECT_TRUE(f->m_Normalize);
    EXPECT_TRUE(f->m_CircularlySymmetric);
    EXPECT_FALSE(octest::Enabled(f, Cell(2, 2)));
    EXPECT_TRUE(octest::Enabled(f, F::ID_GENERATOR));

    // The count is taken after the type was selected, so that only previews caused by the slider
    // are measured.
    const int previews = m_window->previews;
    Scroll(f, F::ID_GENERATOR, wxEVT_SCROLL_THUMBTRACK, 150);
    // The slider counts hundredths, so 150 is a strength of 1.5 and the centre is 1 + 1.5. The
    // neighbours share -1.5 between them: the divisors are 4 + 2√2 for the sides and 4 + 4√2 for
    // the corners, giving about -0.2197 and -0.1553. Four of each add up to -1.5, so the whole
    // kernel sums to 1 and keeps the overall brightness.
    EXPECT_DOUBLE_EQ(f->m_Kernel[2][2], 2.5);
    EXPECT_DOUBLE_EQ(f->m_Kernel[1][2], -1.5 / 6.82842712474619);
    EXPECT_DOUBLE_EQ(f->m_Kernel[1][1], -1.5 / 9.65685424949238);
    EXPECT_EQ(f->m_Generator, 150);
    double sum = 0;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            sum += f->m_Kernel[i][j];
    EXPECT_NEAR(sum, 1, 1e-12);
    EXPECT_EQ(m_window->previews, previews + 1);
    Scroll(f, F::ID_GENERATOR, wxEVT_SCROLL_THUMBTRACK, 150);  // the same value: no recompute
    Scroll(f, F::ID_GENERATOR, wxEVT_SCROLL_CHANGED, 150);
    EXPECT_EQ(m_window->previews, previews + 1);
    ocFilterImage* stage = static_cast<ocFilterImage*>(m_stage.get());
    EXPECT_DOUBLE_EQ(stage->m_Kernel[2][2], 2.5);
    EXPECT_DOUBLE_EQ(stage->m_FilterGeneration, 1.5);

    // OK stores into the document and approves; the profile keys match the document's.
    octest::Press(f, wxID_OK);
    // The call returns how many events it removed, so it both checks that OK approved once and
    // clears the queue.
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_APPROVE), 1);
    EXPECT_DOUBLE_EQ(m_doc.m_Generator, 1.5);
    EXPECT_EQ(m_doc.m_FilterType, FilterSharpen);
    f->SaveToProfile("Profiles/Crisp");
    // The profile holds the slider's whole number, 150, while the document holds the strength,
    // 1.5. The default of -1 makes a missing key fail the test.
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/Crisp/Filter control/generator", -1), 150);
    ocPanoramaDoc other;
    other.ProfileLoad("Profiles/Crisp");
    EXPECT_DOUBLE_EQ(other.m_Kernel[2][2], 2.5);
    EXPECT_TRUE(other.m_CircularlySymmetric);
}

TEST_F(StepPanels, SharpenSliderScales)
{
    struct Case
    {
        int amount, amountSlider;
    };
    // Above 100 a slider step is worth two units of amount at first, so 103 lies at 101.5 and
    // rounds to 102, which reads back as 104. The trip is not exact. Near the top a step is worth
    // ten: 160 is 250 and 185 is 500.
    for (const Case& c : {Case{150, 125}, Case{100, 100}, Case{250, 160}, Case{500, 185}, Case{103, 102}})
        EXPECT_EQ(AmountToSlider(c.amount), c.amountSlider) << c.amount;
    EXPECT_EQ(SliderToAmount(160), 250);
    EXPECT_EQ(SliderToAmount(185), 500);
    EXPECT_EQ(SliderToAmount(102), 104);
    EXPECT_EQ(RadiusToSlider(1.0), 10);
    EXPECT_EQ(RadiusToSlider(15), 125);
    EXPECT_EQ(RadiusToSlider(50), 185);
    // The radius scale starts in tenths, so position 1 is 0.1, and ends in steps of 2: position
    // 183 is two steps below 185, hence 50 - 4 = 46.
    EXPECT_DOUBLE_EQ(SliderToRadius(183), 46);
    EXPECT_DOUBLE_EQ(SliderToRadius(1), 0.1);
    EXPECT_EQ(ThresholdToSlider(180), 165);
    EXPECT_EQ(SliderToThreshold(176), 205);
    EXPECT_EQ(SliderToThreshold(186), 255);
}

TEST_F(StepPanels, SharpenPreviewsAndCancelRestores)
{
    // These values go into the document before the panel opens, because the panel starts from them
    // and Cancel must bring them back.
    m_doc.m_SharpenAmount = 80;
    m_doc.m_SharpenRadius = 1.5;
    m_doc.m_SharpenThreshold = 3;
    U* u = Open<ocUnsharpImage, U>();
    ocUnsharpImage* stage = static_cast<ocUnsharpImage*>(m_stage.get());
    EXPECT_EQ(octest::Text(u, U::ID_AMOUNT), "80");
    EXPECT_TRUE(u->ShowsPreviewRect());

    // Return in a field without an edit does nothing; a typed amount snaps the slider.
    octest::PressEnter(u, U::ID_AMOUNT);
    EXPECT_EQ(m_window->previews, 0);
    octest::TypeAndEnter(u, U::ID_AMOUNT, "103");
    EXPECT_EQ(u->m_Amount, 103);
    // The field keeps the exact 103 although the slider can only stand at 102, which would read as
    // 104. The stage must get the typed value, not the slider's.
    EXPECT_EQ(u->m_AmountSlider, 102);
    EXPECT_EQ(stage->m_Amount, 103);
    EXPECT_EQ(m_window->previews, 1);
    Scroll(u, U::ID_RADIUS_SLIDER, wxEVT_SCROLL_THUMBTRACK, 125);
    EXPECT_DOUBLE_EQ(u->m_Radius, 15);
    EXPECT_EQ(octest::Text(u, U::ID_RADIUS), "15");
    EXPECT_DOUBLE_EQ(stage->m_Radius, 15);
    Scroll(u, U::ID_THRESHOLD_SLIDER, wxEVT_SCROLL_THUMBRELEASE, 176);
    EXPECT_EQ(stage->m_Threshold, 205);
    // One preview came from the typed amount, one from dragging the radius and one from releasing
    // the threshold.
    EXPECT_EQ(m_window->previews, 3);

    // Refused: the value, the slider and the preview stay.
    const std::string refusal = octest::Messages([&] { octest::TypeAndEnter(u, U::ID_RADIUS, "60"); });
    EXPECT_EQ(refusal, "Please enter a number between 0.1 and 50");
    EXPECT_DOUBLE_EQ(stage->m_Radius, 15);
    EXPECT_EQ(m_window->previews, 3);
    // While a field holds something invalid, the sliders change nothing.
    Scroll(u, U::ID_AMOUNT_SLIDER, wxEVT_SCROLL_THUMBRELEASE, 50);
    // The refused 60 is still in the radius field, so moving the amount slider to 50 must not
    // reach the stage.
    EXPECT_EQ(stage->m_Amount, 103);

    octest::Press(u, wxID_CANCEL);
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_CANCEL), 1);
    // Cancel has to undo previews that already changed the stage, so the stage and the fields are
    // both compared with the document's starting values.
    EXPECT_EQ(stage->m_Amount, 80);
    EXPECT_DOUBLE_EQ(stage->m_Radius, 1.5);
    EXPECT_EQ(stage->m_Threshold, 3);
    EXPECT_EQ(octest::Text(u, U::ID_RADIUS), "1.5");
}

TEST_F(StepPanels, SharpenProfileModeWritesTheProfileAndTheDocument)
{
    // In this mode there is no source image and no stage; the editor works on the named profile.
    // It lives on the stack and m_panel stays null, so TearDown doesn't try to destroy it.
    U editor(&m_doc, nullptr, m_frame, "Profiles/Soft", wxDefaultPosition);
    editor.LoadFromDocument(&m_doc);
    editor.LoadFromProfile("Profiles/Soft");
    // The flag is cleared after loading, so that finding it set at the end shows that OK changed
    // the document.
    m_doc.Modify(false);
    EXPECT_EQ(octest::RunModal(editor, [&] {
                  octest::TypeAndEnter(&editor, U::ID_THRESHOLD, "12");
                  octest::Press(&editor, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/Soft/Sharpen image/threshold", -1), 12);
    EXPECT_EQ(m_doc.m_SharpenThreshold, 12);
    EXPECT_TRUE(m_doc.IsModified());
    ocPanoramaDoc other;
    other.ProfileLoad("Profiles/Soft");
    EXPECT_EQ(other.m_SharpenThreshold, 12);
    // The radius was not edited, yet a document loaded from the profile must agree with the edited
    // one on it too.
    EXPECT_DOUBLE_EQ(other.m_SharpenRadius, m_doc.m_SharpenRadius);
}
