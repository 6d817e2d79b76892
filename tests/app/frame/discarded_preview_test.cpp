// A tool that previews its settings on a kept stage, closed without keeping them: the project,
// the stage's pixels and everything made from them while the preview showed are as before.
#include "commands_fixture.h"
#include "app/dialogs/tool_driver.h"
#include "dialogs/dialog_driver.h"

#include "dialogs/ocColorTool.h"
#include "dialogs/ocFilter.h"
#include "dialogs/ocUnsharpDialog.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "views/ocThumbWindow.h"

#include "document/ocPanoramaDoc.h"
#include "stages/ocColorCorrection.h"
#include "support/octest.h"

#include <wx/config.h>

#include <functional>
#include <string>

namespace
{
using frametest::CommandFixture;

// The image's pixels as the screen gets them, computed in full.
std::string Pixels(ocImage* image)
{
    image->ComputeRaster();
    if (!image->m_Raster)
        return "no pixels";
    return std::string(reinterpret_cast<const char*>(image->m_Raster),
                       static_cast<size_t>(image->m_Width) * image->m_Height * 4);
}

class DiscardedPreviews : public CommandFixture
{
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        wxConfigBase::Get()->DeleteGroup("/Settings/Tips");
        frame->SetImportRotation(0);
        // Pixels go out to temporary files in the program's own time, and a save names the files.
        doc->m_SwapOutImages = false;
        frametest::Messages shown;
        wxArrayString paths(1, octest::DataPath("hill/1Hill.JPG"));
        frame->DoImportFiles(paths, -1);
        ASSERT_EQ(doc->m_ImportedImages.GetCount(), 1u);
        m_photo = doc->m_ImportedImages.GetFirst()->GetData();
        m_project = octest::MakeTempDir("discarded") + "/hill.ocp";
    }

    void Show(ocImage* image)
    {
        ASSERT_TRUE(frame->SetMode(PanoramaModeSingleImage, ChoiceKeep));
        frame->SetCurrentImage(image, nullptr);
        viewstest::Flush();
    }

    // A stage of `source` as the user keeps one: its preview approved.
    ocImage* Kept(int command, ocImage* source)
    {
        Show(source);
        Command(command);
        viewstest::Flush();
        Command(ocID_APPROVE);
        viewstest::Flush();
        ocImage* stage = frame->GetCurrentImage();
        EXPECT_TRUE(stage && stage->m_Source == source) << "no stage of command " << command;
        return stage;
    }

    // The stage's tool opened again on it through Show source.
    wxWindow* EditAgain(ocImage* stage)
    {
        Show(stage);
        Command(ocID_SHOW_SOURCE);
        // The tool opens once the image shows, at the next idle time.
        octest::Idle();
        return frame->m_StepPanel;
    }

    wxWindow* ColourTool(ocImage* stage)
    {
        Show(stage);
        Command(ocID_COLOR_PANEL);
        viewstest::Flush();
        return frame->m_ColorTool;
    }

    // A thumbnail as the upper strip makes it when it paints.
    ocImage* Thumbnail(ocImage* image)
    {
        ocThumbWindow* strip = frame->UpperStrip();
        return image->Thumbnail(strip->ThumbWidth(), strip->ThumbHeight(), strip->Fit());
    }

    // What the user can see of the stage and of what is made from it.
    struct Seen
    {
        std::string stage, later, stageThumbnail, laterThumbnail;
    };

    Seen Look(ocImage* stage, ocImage* later)
    {
        return Seen{Pixels(stage), Pixels(later), Pixels(Thumbnail(stage)), Pixels(Thumbnail(later))};
    }

    std::string ProjectBytes()
    {
        EXPECT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(m_project)));
        return octest::ReadFile(m_project + "/OCP.ocp");
    }

    ocImage* m_photo = nullptr;
    std::string m_project;
};

TEST_F(DiscardedPreviews, CancelOrTheCloseBoxAfterAPreviewLeavesTheStageAndWhatIsMadeFromItAsItWas)
{
    const int filterCell = ocFilter::ID_FIRST_CELL + 5 * 2 + 1;
    const struct
    {
        const char* tool;
        int stageCommand;  // the kept stage the tool previews on
        int laterCommand;  // a stage kept on top of it
        std::function<wxWindow*(ocImage*)> open;
        int field;
        const char* value;
    } tools[] = {
        {"sharpen", ocID_SHARPEN, ocID_ENHANCE, [&](ocImage* s) { return EditAgain(s); },
         ocUnsharpDialog::ID_AMOUNT, "500"},
        {"filter", ocID_ENHANCE, ocID_SHARPEN, [&](ocImage* s) { return EditAgain(s); }, filterCell, "1"},
        {"colour tool", ocID_SHARPEN, ocID_ENHANCE, [&](ocImage* s) { return ColourTool(s); },
         ocColorTool::ID_SATURATION, "0.8"},
    };
    const struct
    {
        const char* way;
        std::function<void(wxWindow*)> discard;
    } ways[] = {
        {"Cancel", [](wxWindow* tool) { octest::Press(tool, wxID_CANCEL); }},
        {"close box, not kept",
         [](wxWindow* tool) {
             frametest::Messages no([](const wxString&) { return static_cast<int>(wxID_NO); });
             tool->Close();
         }},
    };
    for (const auto& t : tools)
        for (const auto& w : ways)
        {
            SCOPED_TRACE(std::string(t.tool) + ", " + w.way);
            ocImage* stage = Kept(t.stageCommand, m_photo);
            ocImage* later = Kept(t.laterCommand, stage);
            ASSERT_TRUE(stage && later);
            const Seen before = Look(stage, later);
            const std::string bytes = ProjectBytes();
            ocColorCorrection colour;
            colour.LoadFrom(&doc->m_ColorCorrection);
            // What is made from the stage is made again only when shown next, as after the
            // program let go of its pixels.
            for (ocImage* made : {Thumbnail(stage), later, Thumbnail(later)})
                made->FreeImages(true);

            wxWindow* tool = t.open(stage);
            ASSERT_NE(tool, nullptr);
            octest::TypeAndEnter(tool, t.field, t.value);
            viewstest::Flush();
            // While the preview shows, the strip and the views make what they show of it.
            const Seen previewed = Look(stage, later);
            EXPECT_TRUE(previewed.stage != before.stage || !doc->m_ColorCorrection.Equals(&colour))
                << "the preview shows on the stage or in the project's colour";
            w.discard(tool);
            viewstest::Flush();

            const Seen after = Look(stage, later);
            EXPECT_TRUE(after.stage == before.stage) << "the stage's pixels";
            EXPECT_TRUE(after.later == before.later) << "the pixels of the stage kept on it";
            EXPECT_TRUE(after.stageThumbnail == before.stageThumbnail) << "the stage's thumbnail";
            EXPECT_TRUE(after.laterThumbnail == before.laterThumbnail) << "the later stage's thumbnail";
            EXPECT_TRUE(doc->m_ColorCorrection.Equals(&colour)) << "the project's colour";
            EXPECT_TRUE(ProjectBytes() == bytes) << "the saved project";
        }
}
}  // namespace
