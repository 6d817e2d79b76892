// Every property and tool dialog of a project, opened as the program opens it and closed with OK
// without a change: the project saved afterwards is byte for byte the project saved before.
#include "commands_fixture.h"
#include "small_screen.h"
#include "dialogs/dialog_driver.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"

#include "dialogs/ocColorTool.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "support/octest.h"

#include <wx/config.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using frametest::CommandFixture;

// The project's stream as File > Save writes it into the project folder `project`.
std::string SavedStream(ocPanoramaDoc* doc, const std::string& project)
{
    EXPECT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(project)));
    return octest::ReadFile(project + "/OCP.ocp");
}

// Where two saves first differ, with the bytes around it; empty when they are the same.
std::string Difference(const std::string& before, const std::string& after)
{
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    if (at == before.size() && at == after.size())
        return std::string();
    auto around = [at](const std::string& bytes) {
        std::string shown;
        for (size_t i = at < 24 ? 0 : at - 24; i < std::min(bytes.size(), at + 24); ++i)
            shown += wxString::Format("%s%02x", i == at ? "|" : " ", static_cast<unsigned char>(bytes[i])).ToStdString();
        return shown;
    };
    return "at byte " + std::to_string(at) + " of " + std::to_string(before.size()) + "/" +
           std::to_string(after.size()) + "\nbefore:" + around(before) + "\nafter: " + around(after);
}

// Closes every dialog that opens with its OK button once it is shown, framed and at rest, as the
// user sees it, and answers the message boxes and tips a command shows on the way with No, the
// answer that keeps everything as it is.
class EveryDialogOk
{
public:
    EveryDialogOk()
        : m_hook([this](wxDialog* dialog) {
              if (ocTip* tip = dynamic_cast<ocTip*>(dialog))
              {
                  texts.push_back(frametest::TextOf(tip));
                  return static_cast<int>(wxID_NO);
              }
              wxTheApp->CallAfter([dialog] {
                  EXPECT_TRUE(frametest::ShownAndAtRest(dialog)) << dialog->GetTitle();
                  octest::Press(dialog, wxID_OK);
                  if (!dialog->IsModal())
                      return;
                  ADD_FAILURE() << "OK refused in " << dialog->GetTitle();
                  dialog->EndModal(wxID_CANCEL);
              });
              return static_cast<int>(wxID_NONE);
          })
    {
    }

    // The questions and tips, in order.
    std::vector<wxString> texts;

private:
    octest::Interactive m_interactive;
    octest::AnswerDialogs m_hook;
};

class UnchangedDialogs : public CommandFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frametest::WindowManagerRuns()) << "no window manager on the test's screen";
        CommandFixture::SetUp();
        wxConfigBase::Get()->DeleteGroup("/Settings/Tips");
        frame->SetImportRotation(0);
        // Pixels go out to temporary files in the program's own time, and a save names the files
        // they are in: no change of the user's.
        doc->m_SwapOutImages = false;
        wxArrayString paths;
        // The first photograph carries no colour profile, as most cameras' JPEG files.
        for (const char* name : {"1Hill.JPG", "2Hill.JPG", "3Hill.JPG"})
            paths.Add(octest::DataPath(std::string("hill/") + name));
        frametest::Messages shown;
        frame->DoImportFiles(paths, -1);
        frame->Stitch(false);
        m_panorama = dynamic_cast<ocPanoramaImage*>(frame->GetCurrentImage());
        m_project = octest::MakeTempDir("unchanged") + "/hill.ocp";
    }

    std::string ProjectBytes() { return SavedStream(doc, m_project); }

    // Approves the stage shown, once its panel is on the screen as the user sees it.
    void ApproveAsSeen()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (window != frame && window->IsShown())
                if (wxTopLevelWindow* panel = dynamic_cast<wxTopLevelWindow*>(window))
                {
                    EXPECT_TRUE(frametest::ShownAndAtRest(panel)) << panel->GetTitle();
                }
        Command(ocID_APPROVE);
    }

    // The panorama made the current image again, in the panorama view.
    void ShowPanorama()
    {
        ASSERT_TRUE(frame->SetMode(PanoramaModePanorama, ChoiceKeep));
        frame->SetCurrentImage(m_panorama, nullptr);
        viewstest::Flush();
    }

    // Resizing and changing the projection ask in a dialog; the other stages show a preview.
    static bool AsksInADialog(int command) { return command == ocID_RESIZE || command == ocID_CONVERT_PANORAMA; }

    // A stage's result made of the panorama as the user makes it: a preview is approved, a dialog
    // closed with OK.
    ocImage* Result(int command)
    {
        ShowPanorama();
        EveryDialogOk ok;
        Command(command);
        viewstest::Flush();
        if (!AsksInADialog(command))
            ApproveAsSeen();
        viewstest::Flush();
        ocImage* result = frame->GetCurrentImage();
        EXPECT_NE(result, m_panorama) << "no result of command " << command;
        return result;
    }

    // The stage of a result opened again through Show source, as the user edits it, and its OK.
    void EditAgainAndOk(int command, ocImage* result)
    {
        ASSERT_TRUE(frame->SetMode(PanoramaModeSingleImage, ChoiceKeep));
        frame->SetCurrentImage(result, nullptr);
        viewstest::Flush();
        Command(ocID_SHOW_SOURCE);
        // A dialog opens once the image shows, at the next idle time.
        octest::Idle();
        if (!AsksInADialog(command))
            ApproveAsSeen();
    }

    // The images whose pixels are computed whole: a save stores those and names the others to be
    // computed again.
    std::vector<ocImage*> ComputedWhole() const
    {
        std::vector<ocImage*> whole;
        for (ocImage* image : doc->m_AllImages)
            if (image->IsWholeAtFullResolution())
                whole.push_back(image);
        return whole;
    }

    ocImage* m_panorama = nullptr;
    std::string m_project;
};

TEST_F(UnchangedDialogs, OkWithoutAChangeLeavesTheSavedProjectAsItWas)
{
    ASSERT_NE(m_panorama, nullptr) << "the hills stitched";
    std::map<int, ocImage*> results;
    for (int stage : {ocID_CROP, ocID_RESIZE, ocID_SHARPEN, ocID_CONVERT_PANORAMA, ocID_ENHANCE})
        results[stage] = Result(stage);
    // The thumbnails, pixels and all, as the upper strip makes them when it paints, which happens
    // in the X server's own time (on a busy machine, the last one well into the rows below):
    // painting one between two saves changes nothing the user did.
    ocThumbWindow* strip = frame->UpperStrip();
    ASSERT_NE(strip, nullptr);
    for (const auto& made : results)
        made.second->Thumbnail(strip->ThumbWidth(), strip->ThumbHeight(), strip->Fit())->LoadRaw(QualityNormal);
    ShowPanorama();
    const struct
    {
        const char* dialog;
        std::function<void()> openAndOk;
    } rows[] = {
        {"camera", [&] { Command(ocID_CAMERA_PROPERTIES); }},
        {"alignment", [&] { Command(ocID_ALIGNMENT_PROPERTIES); }},
        {"fine tuning", [&] { Command(ocID_FINE_TUNING_PROPERTIES); }},
        {"blending", [&] { Command(ocID_BLENDING_PROPERTIES); }},
        {"colour management", [&] { Command(ocID_COLOR_MANAGEMENT); }},
        {"trimming", [&] { Command(ocID_TRIMMING_PROPERTIES); }},
        {"project properties", [&] { Command(ocID_PROJECT_PROPERTIES); }},
        {"project notes", [&] { Command(ocID_PROJECT_NOTES); }},
        {"image notes", [&] { Command(ocID_IMAGE_NOTES); }},
        {"image properties", [&] { Command(ocID_IMAGE_PROPERTIES); }},
        {"panoramic properties", [&] { Command(ocID_PANORAMIC_PROPERTIES); }},
        {"colour tool",
         [&] {
             Command(ocID_COLOR_PANEL);
             ASSERT_NE(frame->m_ColorTool, nullptr);
             octest::Press(frame->m_ColorTool, wxID_OK);
         }},
        {"crop", [&] { EditAgainAndOk(ocID_CROP, results[ocID_CROP]); }},
        {"resizing", [&] { EditAgainAndOk(ocID_RESIZE, results[ocID_RESIZE]); }},
        {"sharpening", [&] { EditAgainAndOk(ocID_SHARPEN, results[ocID_SHARPEN]); }},
        {"projection", [&] { EditAgainAndOk(ocID_CONVERT_PANORAMA, results[ocID_CONVERT_PANORAMA]); }},
        {"filter", [&] { EditAgainAndOk(ocID_ENHANCE, results[ocID_ENHANCE]); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.dialog);
        viewstest::Flush();
        const std::string before = ProjectBytes();
        ASSERT_EQ(Difference(before, ProjectBytes()), "") << "a save alone changes the project";
        const std::vector<ocImage*> computed = ComputedWhole();
        wxString asked;
        {
            EveryDialogOk questions;
            row.openAndOk();
            // Looked at before the window paints: a paint computes the shown image again, in the
            // X server's own time, and would hide pixels thrown away only from the next save.
            const std::vector<ocImage*> now = ComputedWhole();
            for (ocImage* image : computed)
                EXPECT_NE(std::find(now.begin(), now.end(), image), now.end())
                    << "the " << image->m_Type << " image to be computed again";
            viewstest::Flush();
            for (const wxString& text : questions.texts)
                asked += "\n" + text;
        }
        // Settings as they were leave nothing to make again, so nothing to ask about.
        EXPECT_FALSE(asked.Contains(_("Restitch"))) << asked;
        // Saved as the program saves when nobody watches, so no recent-project entry is left.
        EXPECT_EQ(Difference(before, ProjectBytes()), "") << "after the questions:" << asked;
    }
}
}  // namespace
