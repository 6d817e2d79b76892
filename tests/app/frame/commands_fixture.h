// The frame's commands driven as the user drives them: the main frame shown on the test display
// with a new project, images made from known pixels, menu commands and update-UI queries sent to
// the frame, and the message boxes and tips the commands show answered in their place.
#pragma once

#include "app/views/views_fixture.h"
#include "support/app/octest_app.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class ocFrame;
class ocImage;
class ocPanoramaDoc;
class ocThumbWindow;
class wxDialog;

namespace frametest
{
// The text of a message box or tip.
wxString TextOf(wxDialog* dialog);

// Records the text of every message box and tip shown while it lives and answers them: with
// `answer` of the text when given, else wxID_OK.
class Messages
{
public:
    explicit Messages(std::function<int(const wxString&)> answer = nullptr);
    ~Messages();

    std::vector<wxString> texts;

private:
    std::unique_ptr<octest::AnswerDialogs> m_hook;
    bool m_wasInteractive;
};

class CommandFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An imported image of one colour; in the order of the calls.
    ocImage* Import(int width = 60, int height = 40);
    // The imported images as their indices in `images`, in list order.
    std::vector<int> ImportedOrder(const std::vector<ocImage*>& images) const;

    // Sends a menu command to the frame.
    void Command(int id);
    // Runs the frame's update handler of a command: enabled or not; `checked` takes the check
    // mark when the handler set one.
    bool Enabled(int id, bool* checked = nullptr);

    ocThumbWindow* UpperStrip() const;
    ocThumbWindow* LowerStrip() const;
    // Selects `images` in `strip` and makes it the active window.
    void Select(ocThumbWindow* strip, const std::vector<ocImage*>& images);

    std::unique_ptr<octest::MainFrame> holder;
    ocFrame* frame = nullptr;
    ocPanoramaDoc* doc = nullptr;

private:
    bool m_autoRecovery = false;
};
}  // namespace frametest
