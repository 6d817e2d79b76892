#include "dialogs/ocLocalizedDialog.h"

#include "decorations/ocActivatedWindow.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

wxIMPLEMENT_CLASS(ocLocalizedDialog, wxDialog);

wxBEGIN_EVENT_TABLE(ocLocalizedDialog, wxDialog)
    EVT_INIT_DIALOG(ocLocalizedDialog::OnInitDialog)
    EVT_CHAR(ocLocalizedDialog::OnChar)
    EVT_BUTTON(wxID_HELP, ocLocalizedDialog::OnHelpCommand)
    EVT_HELP(wxID_ANY, ocLocalizedDialog::OnHelp)
    EVT_BUTTON(wxID_OK, ocLocalizedDialog::OnOk)
    EVT_UPDATE_UI(wxID_OK, ocLocalizedDialog::OnOkUpdate)
    EVT_UPDATE_UI(wxID_APPLY, ocLocalizedDialog::OnApplyUpdate)
    EVT_CLOSE(ocLocalizedDialog::OnCloseWindow)
wxEND_EVENT_TABLE()

ocLocalizedDialog::ocLocalizedDialog(unsigned int helpId)
    : m_helpId(helpId), m_transferring(false), m_unappliedChanges(false)
{
    ocApp::AllDialogsAdd(this);
}

ocLocalizedDialog::~ocLocalizedDialog()
{
    ocApp::AllDialogsRemove(this);
}

bool ocLocalizedDialog::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
{
    m_englishTitle = title;
    wxDialog::Create(parent, id, wxGetTranslation(title), pos, size, style, wxDialogNameStr);
    m_frame = GetSize() - GetClientSize();
    Bind(wxEVT_SIZE, &ocLocalizedDialog::KeepClientAreaWhenFramed, this);
    return true;
}

// The toolkit learns the height of the window manager's frame only once the first window of a
// kind has been framed, and meanwhile shows that window at the outer size it was given: the
// frame's height comes off the client area, cutting it below what the controls need, so that
// they are squeezed (the bell button of a progress dialog down to a sliver). The client area
// takes back what the frame took, no more than the controls need.
void ocLocalizedDialog::KeepClientAreaWhenFramed(wxSizeEvent& event)
{
    event.Skip();
    const wxSize frame = GetSize() - GetClientSize();
    const wxSize grown = frame - m_frame;
    m_frame = frame;
    wxSizer* sizer = GetSizer();
    if (!sizer || (grown.x <= 0 && grown.y <= 0))
        return;
    const wxSize need = sizer->GetMinSize();
    const wxSize have = GetClientSize();
    const auto taken = [](int have, int need, int grown) {
        return grown > 0 && have < need ? std::min(need, have + grown) : have;
    };
    const wxSize want(taken(have.x, need.x, grown.x), taken(have.y, need.y, grown.y));
    if (want != have)
        SetClientSize(want);
}

void ocLocalizedDialog::CreateControls()
{
}

bool ocLocalizedDialog::LoadDialogStrings()
{
    SetTitle(wxGetTranslation(m_englishTitle));
    DestroyChildren();
    CreateControls();
    if (wxSizer* sizer = GetSizer())
    {
        sizer->Fit(this);
        sizer->SetSizeHints(this);
    }
    Layout();
    // The controls are new and hold no typed text to keep: every field gets its value.
    return TransferDataToWindow(true);
}

void ocLocalizedDialog::LoadAllDialogStrings()
{
    for (wxListOfDialogsNode* node = ocApp::AllDialogsGetFirst(); node; node = node->GetNext())
    {
        ocLocalizedDialog* dialog = dynamic_cast<ocLocalizedDialog*>(node->GetData());
        if (!dialog)
            continue;
        dialog->LoadDialogStrings();
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    }
}

bool ocLocalizedDialog::UnappliedChangesExcept(wxWindow* except)
{
    for (wxListOfDialogsNode* node = ocApp::AllDialogsGetFirst(); node; node = node->GetNext())
    {
        wxWindow* w = node->GetData();
        if (!w || w == except || !w->IsShown())
            continue;
        ocLocalizedDialog* dialog = dynamic_cast<ocLocalizedDialog*>(w);
        if (dialog && dialog->m_unappliedChanges)
            return true;
    }
    return false;
}

bool ocLocalizedDialog::HasUnappliedChanges()
{
    return m_unappliedChanges;
}

wxString ocLocalizedDialog::ApplyQ()
{
    return wxString();
}

bool ocLocalizedDialog::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

bool ocLocalizedDialog::TransferDataToWindow(bool force)
{
    m_transferring = true;
    const bool ok = TransferToChildren(this, force);
    m_transferring = false;
    return ok;
}

bool ocLocalizedDialog::TransferToChildren(wxWindow* window, bool force)
{
    const bool recursive = (window->GetExtraStyle() & wxWS_EX_VALIDATE_RECURSIVELY) != 0;
    bool ok = true;
    for (wxWindow* child : window->GetChildren())
    {
        wxValidator* validator = child->GetValidator();
        if (!validator)
            continue;
        // A number the user is still typing stays as typed until the field is forced.
        ocNumberValidator* number = dynamic_cast<ocNumberValidator*>(validator);
        if (!force && number && !number->ValidateMessage().empty())
            continue;
        if (!validator->TransferToWindow())
        {
            wxLogWarning(_("Could not transfer data to window"));
            wxLog::FlushActive();
            ok = false;
            break;
        }
        if (recursive && !child->TransferDataToWindow())
        {
            ok = false;
            break;
        }
    }
    return ok;
}

void ocLocalizedDialog::InitDialog()
{
    TransferDataToWindow(true);
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    FocusFirstEditable();
}

void ocLocalizedDialog::FocusFirstEditable()
{
    wxWindow* candidate = nullptr;
    int best = 0;
    for (wxWindow* child : GetChildren())
    {
        int rank = 0;
        if (wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(child))
            rank = text->IsEditable() ? 3 : 0;
        else if (wxComboBox* combo = dynamic_cast<wxComboBox*>(child))
            rank = combo->IsEditable() ? 3 : 2;
        if (rank > best)
        {
            candidate = child;
            best = rank;
        }
    }
    if (!candidate)
        return;
    candidate->SetFocus();
    if (wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(candidate))
        text->SetSelection(-1, -1);
    else
        wxStaticCast(candidate, wxComboBox)->SetSelection(-1, -1);
}

bool ocLocalizedDialog::Validate()
{
    if (m_validationDepth++ == 0)
        m_enteredFields.clear();
    const bool result = ApplyTypedFields() && wxDialog::Validate();
    --m_validationDepth;
    return result;
}

// Gives each modified text field the Enter its user may not have pressed, so the dialog applies
// what was typed before it validates. False when a nested validation failed.
bool ocLocalizedDialog::ApplyTypedFields()
{
    for (wxWindow* child : GetChildren())
    {
        wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(child);
        if (!text || !text->IsModified())
            continue;
        if (std::find(m_enteredFields.begin(), m_enteredFields.end(), text) != m_enteredFields.end())
            continue;
        m_enteredFields.push_back(text);
        if (ocTextCtrl::Enter(text) == ocTextCtrl::EnteredRefused && !Validate())
            return false;
    }
    return true;
}

bool ocLocalizedDialog::Show(bool show)
{
    bool moved = false;
    if (show && !IsShown() && app && app->m_mainFrame)
    {
        const wxPoint pos = GetPosition();
        const wxSize size = GetSize();
        const wxPoint target = app->UncoverImage(ocRect(pos.x, pos.x + size.x, pos.y, pos.y + size.y));
        if (target != pos)
        {
            Move(target, wxSIZE_ALLOW_MINUS_ONE);
            moved = true;
        }
    }
    if (!wxDialog::Show(show))
        return false;
    if (moved)
    {
        wxMoveEvent event(GetPosition(), GetId());
        event.SetEventObject(this);
        GetEventHandler()->ProcessEvent(event);
    }
    return true;
}

int ocLocalizedDialog::ShowModal()
{
    ocActivatedWindow::ResetLButton();
    m_unappliedChanges = true;
    wxDocParentFrame* frame = app ? app->m_mainFrame : nullptr;
    wxWindow* previousDefault = frame ? frame->SetDefaultItem(GetDefaultItem()) : nullptr;
    // A window manager that keeps new windows from taking the focus before the user has done
    // anything stacks them below the focused one: once shown, the dialog asks to come up.
    CallAfter([this] {
        // Raised late, the dialog would cover a dialog it opened meanwhile, such as a file dialog.
        // Answered before this ran, it is hidden: raising shows it again, and, its loop still
        // running under a dialog opened since, it takes the toolkit's input from that one.
        if (IsModal() && !ModalDialogShown(this))
            Raise();
    });
    const int result = wxDialog::ShowModal();
    if (frame && app && app->m_mainFrame == frame)
        frame->SetDefaultItem(previousDefault);
    m_unappliedChanges = false;
    return result;
}

namespace
{
// Every modal dialog's time on the screen, as the toolkit opens and closes it.
class ModalDialogCount : public wxModalDialogHook
{
public:
    int Enter(wxDialog*) override
    {
        ++m_open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --m_open; }
    int Open() const { return m_open; }

private:
    int m_open = 0;
};

ModalDialogCount& ModalDialogs()
{
    static ModalDialogCount count;
    return count;
}
}  // namespace

void ocLocalizedDialog::CountModalDialogs()
{
    static bool registered = false;
    if (!registered)
        ModalDialogs().Register();
    registered = true;
}

bool ocLocalizedDialog::ModalDialogShown(const wxWindow* owner)
{
    if (!owner && ModalDialogs().Open() > 0)
        return true;
    for (wxWindow* top : wxTopLevelWindows)
    {
        const wxDialog* dialog = dynamic_cast<const wxDialog*>(top);
        if (!dialog || dialog == owner || !dialog->IsShown() || !dialog->IsModal())
            continue;
        if (!owner)
            return true;
        for (const wxWindow* up = dialog->GetParent(); up; up = up->GetParent())
            if (up == owner)
                return true;
    }
    return false;
}

wxDocParentFrame* ocLocalizedDialog::GetDocParentFrame()
{
    for (wxWindow* w = GetParent(); w; w = w->GetParent())
        if (wxDocParentFrame* frame = dynamic_cast<wxDocParentFrame*>(w))
            return frame;
    return nullptr;
}

void ocLocalizedDialog::EnableSizer(wxSizer* sizer, bool enable)
{
    if (!sizer)
        return;
    for (wxSizerItem* item : sizer->GetChildren())
    {
        if (item->IsWindow())
            item->GetWindow()->Enable(enable);
        else if (item->IsSizer())
            EnableSizer(item->GetSizer(), enable);
    }
}

wxBitmap ocLocalizedDialog::MakeSelectedBitmap(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    unsigned char r = 0, g = 0, b = 0;
    image.GetOrFindMaskColour(&r, &g, &b);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    image.Replace(r, g, b, highlight.Red(), highlight.Green(), highlight.Blue());
    image.SetMask(false);
    return wxBitmap(image);
}

void ocLocalizedDialog::OnInitDialog(wxInitDialogEvent&)
{
    InitDialog();
}

void ocLocalizedDialog::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    wxButton* button = dynamic_cast<wxButton*>(GetDefaultItem());
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || !button || !button->IsEnabled())
    {
        event.Skip();
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->Command(click);
}

void ocLocalizedDialog::OnHelpCommand(wxCommandEvent&)
{
    app->Help(m_helpId);
}

void ocLocalizedDialog::OnHelp(wxHelpEvent&)
{
    app->Help(m_helpId);
}

void ocLocalizedDialog::OnOk(wxCommandEvent& event)
{
    if (Validate() && TransferDataFromWindow())
        event.Skip();
}

void ocLocalizedDialog::OnOkUpdate(wxUpdateUIEvent& event)
{
    event.Skip();
}

void ocLocalizedDialog::OnApplyUpdate(wxUpdateUIEvent& event)
{
    event.Skip();
}

void ocLocalizedDialog::SendCommand(int id)
{
    wxCommandEvent command(wxEVT_BUTTON, id);
    command.SetEventObject(this);
    GetEventHandler()->ProcessEvent(command);
}

void ocLocalizedDialog::OnCloseWindow(wxCloseEvent& event)
{
    if (m_unappliedChanges)
    {
        const wxString question = ApplyQ();
        int answer = wxID_NO;
        if (event.CanVeto() && !question.empty())
            answer = app->MessageBox(this, Cor_Message(question),
                                     wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, 0);
        if (answer == wxID_YES)
        {
            SendCommand(wxID_OK);
            return;
        }
        if (answer != wxID_NO)
        {
            if (event.CanVeto())
                event.Veto();
            return;
        }
    }
    SendCommand(wxID_CANCEL);
}
