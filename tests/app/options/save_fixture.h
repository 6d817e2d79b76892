// The save-image dialog's fixture: the main frame with a new project holding one picture of known
// pixels, the frame's save-image dialog, a private folder as the save folder, and the dialog run
// modally with the test's steps taken inside its loop, message boxes and file choosers answered
// from scripts.
#pragma once

#include "app/dialogs/tool_driver.h"
#include "app/views/views_fixture.h"
#include "dialogs/chooser_driver.h"
#include "support/app/octest_app.h"

#include "frame/ocFrame.h"
#include "options/ocSaveImageDialog.h"

#include "dialogs/ocTip.h"

#include <gtest/gtest.h>
#include <wx/modalhook.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ocFrame;
class ocImage;
class ocPanoramaDoc;

namespace savetest
{
// Answers the message boxes in turn from a script, recording what each said. A box with no answer
// left gets the safe one: Cancel where offered, else No, else OK.
class Boxes : public wxModalDialogHook
{
public:
    Boxes() { Register(); }
    ~Boxes() override { Unregister(); }

    Boxes& Answer(int answer)
    {
        m_answers.push_back([answer] { return answer; });
        return *this;
    }
    // The next box is answered by what `act` returns.
    Boxes& Then(std::function<int()> act)
    {
        m_answers.push_back(std::move(act));
        return *this;
    }
    // Every text shown, flattened.
    std::string All() const;

    std::vector<std::string> m_texts;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::deque<std::function<int()>> m_answers;
};

class SaveDialogTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the frame's save-image dialog for the picture; `inside` runs in its modal loop, after
    // which a dialog still open is cancelled. The modal answer.
    int Run(const std::function<void(ocSaveImageDialog*)>& inside);
    // Presses Save, the file chooser answered with `name` in the save folder (nothing chosen when
    // `name` is empty).
    void Save(ocSaveImageDialog* dialog, const std::string& name);
    // Picks the file type whose description is `description` in the type list.
    void ChooseType(ocSaveImageDialog* dialog, const wxString& description);
    // The row of the type list that offers the file type of that description; -1 when none does.
    static int TypeRow(ocSaveImageDialog* dialog, const wxString& description);
    // The filter index of a description of the export list.
    static int Filter(const wxString& description);

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    std::unique_ptr<octest::MainFrame> frame;
    ocPanoramaDoc* doc = nullptr;
    ocImage* image = nullptr;
    std::string m_folder;
    octest::ChooserScript<wxFileDialog> m_chooser;
};

// The format and size ImageMagick's identify reads from a file: "PNG 90x60".
std::string Identify(const std::string& path);
// Whether a file exists.
bool Exists(const std::string& path);
}  // namespace savetest
