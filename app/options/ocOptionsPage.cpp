/*
 * Supplies what the option pages share: building, filling and checking their controls, and
 * tracking edits. A derived constructor calls CreatePage, InitDialog later shows the page's
 * values, and the handler helpers TakeChoice and FieldEdited set the modified mark that the dialog
 * reads to decide what to apply. The remaining helpers choose and check folders for pages that
 * edit paths.
 */
#include "options/ocOptionsPage.h"

#include "options/ocOptions.h"

#include "frame/ocFrame.h"
#include "startup/ocApplication.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <unistd.h>

wxIMPLEMENT_CLASS(ocOptionsPage, wxPanel);

ocOptionsPage::ocOptionsPage(unsigned int helpId) : m_helpId(helpId), m_modified(false)
{
}

// Meant for the derived class's constructor: there the virtual CreateControls already reaches the
// derived version, while a call from the base constructor would run the empty one.
void ocOptionsPage::CreatePage(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    wxPanel::Create(parent, id, pos, size, style);
    CreateControls();
    if (GetSizer())
        GetSizer()->Fit(this);
}

void ocOptionsPage::CreateControls()
{
}

bool ocOptionsPage::Apply()
{
    return true;
}

void ocOptionsPage::Cancel()
{
}

void ocOptionsPage::SetModified(bool modified)
{
    m_modified = modified;
}

// The page's direct parent is the list-book, so the search climbs until it meets the dialog.
ocOptions* ocOptionsPage::GetOptions() const
{
    for (wxWindow* w = GetParent(); w; w = w->GetParent())
        if (ocOptions* options = dynamic_cast<ocOptions*>(w))
            return options;
    return nullptr;
}

bool ocOptionsPage::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

bool ocOptionsPage::TransferDataToWindow(bool force)
{
    const bool recursive = (GetExtraStyle() & wxWS_EX_VALIDATE_RECURSIVELY) != 0;
    for (wxWindow* child : GetChildren())
    {
        wxValidator* validator = child->GetValidator();
        if (!validator)
            continue;
        // An entry the user is still correcting stays as typed until the page is forced.
        ocNumberValidator* number = dynamic_cast<ocNumberValidator*>(validator);
        if (!force && number && !number->ValidateMessage().empty())
            continue;
        if (!validator->TransferToWindow())
        {
            wxLogWarning(_("Could not transfer data to window"));
            // Shows the warning now instead of at the next idle time.
            wxLog::FlushActive();
            return false;
        }
        if (recursive && !child->TransferDataToWindow())
            return false;
    }
    return true;
}

bool ocOptionsPage::Validate()
{
    // The page holds the typed values before its validators judge them.
    return ocDialogLayout::EnterTypedFields(this);
}

void ocOptionsPage::InitDialog()
{
    TransferDataToWindow(true);
    // Sets the enabled states at once, so controls do not first appear in a stale state.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

// When the transfer is refused, the page is neither marked nor redrawn. A refresh suits choices on
// which other controls depend.
bool ocOptionsPage::TakeChoice(bool refresh)
{
    if (!TransferDataFromWindow())
        return false;
    SetModified(true);
    if (refresh)
        TransferDataToWindow(true);
    return true;
}

// Text events also come when the program sets the text, so the field's own modified flag decides.
// Clearing it afterwards makes the next event count only if the user types again.
void ocOptionsPage::FieldEdited(int id)
{
    ocTextCtrl* field = dynamic_cast<ocTextCtrl*>(FindWindow(id));
    if (!field || !field->IsModified())
        return;
    SetModified(true);
    field->MarkClean();
}

void ocOptionsPage::OnTransferFromWindow(wxCommandEvent&)
{
    TransferDataFromWindow();
}

ocFrame* ocOptionsPage::MainFrame()
{
    const ocApplication* application = ocApplication::Get();
    return application ? application->GetFrame() : nullptr;
}

// "/tmp" becomes "/tmp/", "/tmp/" stays as it is, and an empty name becomes a lone separator.
wxString ocOptionsPage::WithSeparator(wxString folder)
{
    if (folder.empty() || !wxFileName::IsPathSeparator(folder.Last()))
        folder += wxFileName::GetPathSeparator();
    return folder;
}

wxString ocOptionsPage::BrowseFor(wxString what, wxString current)
{
    wxDirDialog chooser(this, Cor_String(_("Select the folder you want to use for %1"), what), current,
                        wxDD_DEFAULT_STYLE);
    if (chooser.ShowModal() != wxID_OK)
        return current;
    return WithSeparator(chooser.GetPath());
}

bool ocOptionsPage::CheckExistence(wxString what, wxString folder, bool writable)
{
    // `folder` is a copy, so removing the separator ("/data/" to "/data") leaves the caller's
    // string alone.
    if (!folder.empty() && wxFileName::IsPathSeparator(folder.Last()))
        folder.RemoveLast();
    wxString problem;
    // Tested first, because a plain file also fails DirExists and would be reported as not
    // existing.
    if (wxFileName::FileExists(folder))
        problem = _("The name you specified for %1 is not a folder.");
    else if (!wxFileName::DirExists(folder))
        problem = _("The folder you specified for %1 doesn't exist.");
    // What this user may do decides, not the owner's bits: the program writes there as this user.
    else if (writable && access(folder.fn_str(), W_OK | X_OK) != 0)
        problem = _("The folder you specified for %1 is read-only.");
    if (problem.empty())
        return true;
    app->MessageBox(Cor_Message(problem, what), wxOK, 0);
    return false;
}
