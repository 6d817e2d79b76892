// Crops of the stitched hill panorama made as the user makes them, in the crop panel and with the
// real pointer, approved, saved in a project and opened again: each comes back as it was made, its
// rectangle number for number and its picture pixel for pixel, however far past the panorama it
// reaches.
#include "views_fixture.h"

#include "app/dialogs/tool_driver.h"
#include "support/image_bytes.h"

#include "dialogs/ocCropCompletion.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"

#include <functional>
#include <memory>
#include <string>

using namespace viewstest;
using namespace ocCropVector;

namespace
{
class CropReopen : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        wxArrayString paths;
        for (const char* name : {"3Hill.JPG", "1Hill.JPG", "2Hill.JPG"})
            paths.Add(octest::DataPath(std::string("hill/") + name));
        // Unattended, as the program runs a script: the questions take their defaults and the
        // first-use tips are closed.
        const bool interactive = app->IsInteractive();
        app->SetInteractive(false);
        {
            const octest::AnswerDialogs tips([](wxDialog*) { return static_cast<int>(wxID_OK); });
            octest::Messages([&] {
                (*frame)->DoImportFiles(paths, -1);
                (*frame)->Stitch(false);
            });
        }
        app->SetInteractive(interactive);
        panorama = dynamic_cast<ocPanoramaImage*>((*frame)->GetCurrentImage());
        ASSERT_NE(panorama, nullptr);
        folder = octest::MakeTempDir("cropreopen");
    }

    // Crop mode on the panorama, the window showing it at `scale` with the crop panel beside it.
    ocCropCompletion* StartCrop(double scale)
    {
        (*frame)->ActivateImage(panorama, nullptr);
        wxCommandEvent crop(wxEVT_MENU, ocID_CROP);
        crop.SetEventObject(frame->get());
        (*frame)->ProcessWindowEvent(crop);
        Flush();
        // The crop mode shows the panorama in a window of its own.
        window = (*frame)->GetPanoramaWindow();
        if (!window)
            return nullptr;
        window->SetScale(scale);
        window->ScrollTo(ocPoint(0, 0));
        Flush();
        return dynamic_cast<ocCropCompletion*>((*frame)->m_StepPanel);
    }

    static ocCropRect* CropRectIn(ocPanoramaWindow* shown)
    {
        auto* crop = dynamic_cast<ocCropImage*>(shown->GetResultImage());
        return crop ? crop->GetCropRect(shown) : nullptr;
    }

    ocPanoramaImage* panorama = nullptr;
    std::string folder;
};

// The crop images of a project, in their list's order.
std::vector<ocCropImage*> Crops(ocPanoramaDoc& project)
{
    std::vector<ocCropImage*> crops;
    for (ocImage* image : project.m_ResultImages)
        if (auto* crop = dynamic_cast<ocCropImage*>(image))
            crops.push_back(crop);
    return crops;
}

ocCropRect* RectOf(ocCropImage* crop)
{
    return crop ? crop->GetCropRect(nullptr) : nullptr;
}
}  // namespace

TEST_F(CropReopen, CropsThePanelAndTheDragMakeComeBackFromTheProjectAsMade)
{
    const struct
    {
        const char* name;
        double scale;
        std::function<void(ocCropCompletion*)> make;
    } cases[] = {
        {"a width four times the panorama's, typed", 1.0,
         [](ocCropCompletion* panel) { octest::TypeAndEnter(panel, ocCropCompletion::ID_WIDTH, "3000"); }},
        {"a perspective view dragged past its limit", 0.25,
         [this](ocCropCompletion* panel) {
             octest::Select(panel, ocCropCompletion::ID_PERSPECTIVE);
             ocCropRect* rect = CropRectIn(window);
             ASSERT_NE(rect, nullptr);
             const ocPoint end(static_cast<int>(rect->m_End.x), static_cast<int>(rect->m_End.y));
             Drag(end, ocPoint(static_cast<int>(3.5 * panorama->m_Width), end.y));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ocCropCompletion* panel = StartCrop(c.scale);
        ASSERT_NE(panel, nullptr);
        c.make(panel);
        const ocCropRect made(*CropRectIn(window));
        // The crop reaches past the panorama by more than its width, as far as the program let it.
        const double past = std::max(-std::min(made.m_Start.x, made.m_End.x),
                                     std::max(made.m_Start.x, made.m_End.x) - panorama->m_Width);
        EXPECT_GT(past, panorama->m_Width);
        octest::Press(panel, wxID_OK);
        Flush();
        ASSERT_EQ((*frame)->m_Mode, PanoramaModeSingleImage);
        ocCropImage* crop = dynamic_cast<ocCropImage*>((*frame)->GetCurrentImage());
        ASSERT_NE(crop, nullptr);
        const std::vector<unsigned char> pixels = octest::WholeImage(crop);
        const std::vector<ocCropImage*> crops = Crops(*doc);

        const wxString path = wxString::FromUTF8(folder + "/" + std::to_string(crops.size()) + ".ocp");
        ASSERT_TRUE(doc->OnSaveDocument(path));
        auto back = std::make_unique<ocPanoramaDoc>();
        back->SetFilename(path, false);
        ASSERT_TRUE(back->OnOpenDocument(path));
        const std::vector<ocCropImage*> reopened = Crops(*back);
        ASSERT_EQ(reopened.size(), crops.size());
        ocCropImage* again = reopened.back();
        const ocCropRect* rect = RectOf(again);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->m_Style, made.m_Style);
        for (const auto& [read, was] :
             {std::pair{rect->m_Start, made.m_Start}, {rect->m_End, made.m_End}, {rect->m_Centre, made.m_Centre}})
        {
            EXPECT_EQ(read.x, was.x);
            EXPECT_EQ(read.y, was.y);
        }
        EXPECT_EQ(rect->m_Above, made.m_Above);
        EXPECT_EQ(rect->m_Below, made.m_Below);
        EXPECT_EQ(again->m_Width, crop->m_Width);
        EXPECT_EQ(again->m_Height, crop->m_Height);
        EXPECT_EQ(octest::Differing(octest::WholeImage(again), pixels), 0u);
    }
}
