/*
 * Plays the user's part for the save-image dialog, so that tests can step through a modal dialog
 * from ordinary code. Run queues the test's steps and then blocks in the dialog; the steps use
 * ChooseType and Save to work its controls. Answers to choosers and message boxes must be scripted
 * before the press that opens them, because that press does not return until they close.
 */
#include "app/options/save_fixture.h"

#include "frame/ocFrame.h"
#include "startup/ocApplication.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/docview.h>

#include <filesystem>

namespace savetest
{
// Each text is followed by the separator, the last one too: "a" and "b" give "a | b | ", and no
// boxes give an empty string.
std::string Boxes::All() const
{
    std::string all;
    for (const std::string& text : m_texts)
        all += text + " | ";
    return all;
}

int Boxes::Enter(wxDialog* dialog)
{
    ocTip* tip = dynamic_cast<ocTip*>(dialog);
    // wxID_NONE lets a dialog of another kind open as usual; another value answers it without
    // showing it.
    if (!tip)
        return wxID_NONE;
    wxString text;
    for (size_t i = 0; i < tip->m_items->GetCount(); ++i)
        text += tip->m_items->Item(i).m_text + " ";
    m_texts.push_back(octest::Flat(text.utf8_string()));
    if (!m_answers.empty())
    {
        // Copied and removed before the call, so a box opened by the answer itself takes the next
        // one in the script.
        const std::function<int()> act = m_answers.front();
        m_answers.pop_front();
        return act();
    }
    if (tip->m_style & wxCANCEL)
        return wxID_CANCEL;
    return tip->m_style & wxNO ? wxID_NO : wxID_OK;
}

void SaveDialogTest::SetUp()
{
    // Choices stored by an earlier test would otherwise carry over into this one.
    wxConfigBase::Get()->DeleteGroup("/Wizard");
    wxConfigBase::Get()->DeleteGroup("/Settings/Export");
    frame = std::make_unique<octest::MainFrame>();
    doc = dynamic_cast<ocPanoramaDoc*>(octest::Application().m_docManager->CreateDocument(wxString(), wxDOC_NEW));
    ASSERT_NE(doc, nullptr);
    doc->m_Use45BitPixels = 1;
    // Colour bands across, a ramp down: every region of the picture tells where it came from.
    image = viewstest::MakeImage(doc, 90, 60, [](int x, int y) {
        // Pixel (40, 10) becomes 0, 60000, 10000; the last row reaches 59000, still within 16
        // bits.
        return viewstest::Rgb16{static_cast<unsigned short>(x < 30 ? 60000 : 0),
                                 static_cast<unsigned short>(x >= 30 && x < 60 ? 60000 : 0),
                                 static_cast<unsigned short>(y * 1000)};
    });
    m_folder = octest::MakeTempDir("save");
    app->m_saveImageFolder = wxString::FromUTF8(m_folder + "/");
}

void SaveDialogTest::TearDown()
{
    // An unmodified document closes without asking to be saved. It is null when SetUp stopped
    // early.
    if (doc)
        doc->Modify(false);
    frame.reset();
    viewstest::Flush();
}

int SaveDialogTest::Run(const std::function<void(ocSaveImageDialog*)>& inside)
{
    ocSaveImageDialog* dialog = (*frame)->GetFileSaveDialog();
    octest::Interactive interactive;
    // Queued before ShowModal, which returns only once the dialog has closed.
    wxTheApp->CallAfter([dialog, inside] {
        inside(dialog);
        // A failed ASSERT leaves only `inside`, so the dialog is still closed here; a completed
        // save has closed it already.
        if (dialog->IsModal())
            octest::Press(dialog, wxID_CANCEL);
    });
    return dialog->ShowModal(image, nullptr);
}

void SaveDialogTest::Save(ocSaveImageDialog* dialog, const std::string& name)
{
    const wxString path = wxString::FromUTF8(Path(name));
    if (name.empty())
        m_chooser.Then([](wxFileDialog* shown) { octest::Respond(shown, octest::ChooserCancel); });
    else
        m_chooser.Then([path](wxFileDialog* shown) { octest::AcceptPath(shown, path); });
    octest::Press(dialog, wxID_SAVE);
}

void SaveDialogTest::ChooseType(ocSaveImageDialog* dialog, const wxString& description)
{
    const int row = TypeRow(dialog, description);
    ASSERT_GE(row, 0) << description.utf8_string() << " is not offered";
    wxComboBox* list = dynamic_cast<wxComboBox*>(dialog->FindWindow(ocSaveImageDialog::ID_TYPE));
    list->SetSelection(row);
    // SetSelection sends no event, so the dialog's handler is reached with one made by hand.
    wxCommandEvent selected(wxEVT_COMBOBOX, ocSaveImageDialog::ID_TYPE);
    selected.SetEventObject(list);
    selected.SetInt(row);
    list->GetEventHandler()->ProcessEvent(selected);
}

int SaveDialogTest::TypeRow(ocSaveImageDialog* dialog, const wxString& description)
{
    wxComboBox* list = dynamic_cast<wxComboBox*>(dialog->FindWindow(ocSaveImageDialog::ID_TYPE));
    // The added " (" makes the whole description count: "TIFF" finds "TIFF (*.tif;*.tiff)".
    for (unsigned int row = 0; list && row < list->GetCount(); ++row)
        if (list->GetString(row).StartsWith(description + " ("))
            return static_cast<int>(row);
    return -1;
}

int SaveDialogTest::Filter(const wxString& description)
{
    // Case matters, and an unknown description gives wxNOT_FOUND. The index counts the layered
    // types even where the dialog's list leaves them out, so it can differ from TypeRow.
    return app->m_exportList.m_descriptions.Index(description, true);
}

std::string Identify(const std::string& path)
{
    std::string out, err;
    // A failure comes back as text, so a comparison that fails shows the tool's own message.
    if (octest::Run({"identify", "-format", "%m %wx%h", path}, &out, &err) != 0)
        return "unreadable: " + err;
    return out;
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}
}  // namespace savetest
