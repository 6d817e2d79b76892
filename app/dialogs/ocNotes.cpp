#include "dialogs/ocNotes.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"

#include <wx/intl.h>
#include <wx/mousestate.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/valgen.h>

#include <algorithm>

wxIMPLEMENT_CLASS(ocNotes, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocNotes, ocLocalizedDialog)
    EVT_CLOSE(ocNotes::OnClose)
    EVT_SIZE(ocNotes::OnSize)
    EVT_BUTTON(wxID_OK, ocNotes::OnOk)
wxEND_EVENT_TABLE()

ocNotes::ocNotes(wxString caption, wxString title, wxString description, int width, int height, wxWindow* parent)
    : ocLocalizedDialog(ID_DIALOG),
      m_Caption(caption),
      m_Description(description),
      m_Title(title),
      m_Width(width),
      m_Height(height)
{
    Create(parent, ID_DIALOG, caption, wxDefaultPosition, wxSize(width, height),
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
}

bool ocNotes::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style)
{
    ocDialogLayout::BlockEvents(this);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    ocDialogLayout::FitToSizer(this);
    // The size the editor had last time, where it is not smaller than the controls need.
    const wxSize least = GetMinSize();
    if (size.x > 0 && size.y > 0)
        SetSize(wxSize(std::max(size.x, least.x), std::max(size.y, least.y)));
    Centre(wxBOTH);
    return true;
}

void ocNotes::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Title")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    top->Add(new ocTextCtrl(this, ID_TITLE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            wxGenericValidator(&m_Title)),
             0, wxEXPAND | wxALL, 5);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Description")), 0, wxLEFT | wxRIGHT, 5);
    top->Add(new ocTextCtrl(this, ID_DESCRIPTION, wxEmptyString, wxDefaultPosition, wxSize(300, 200),
                            wxTE_MULTILINE, wxGenericValidator(&m_Description)),
             1, wxEXPAND | wxALL, 5);
    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void ocNotes::OnClose(wxCloseEvent& event)
{
    if (Validate() && TransferDataFromWindow())
        event.Skip();
    else if (event.CanVeto())
        event.Veto();
}

void ocNotes::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetSize();
    m_Width = size.x;
    m_Height = size.y;
    // The window manager sizes the editor too as it frames and places it, in its own time after
    // the editor shows, and the toolkit keeps it to what its controls need: only a size that comes
    // while the user holds a button, dragging the border, is the user's.
    if (IsShown() && wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY))
        m_ResizedByUser = true;
    event.Skip();
}

void ocNotes::OnOk(wxCommandEvent& event)
{
    if (Validate() && TransferDataFromWindow())
        event.Skip();
}

namespace
{
// Runs the editor on notes kept elsewhere and stores them back after OK.
bool EditNotes(const wxString& caption, wxString& title, wxString& description, int& width, int& height,
               wxWindow* parent)
{
    ocNotes notes(caption, title, description, width, height, parent);
    if (notes.ShowModal() != wxID_OK)
        return false;
    title = notes.m_Title;
    description = notes.m_Description;
    if (notes.m_ResizedByUser)
    {
        width = notes.m_Width;
        height = notes.m_Height;
    }
    return true;
}
}  // namespace

bool ocNotes::EditImageNotes(ocImage* image, wxWindow* parent)
{
    return EditNotes(Cor_String(_("Notes for %1 image"), image->GetLocalizedType()), image->m_NotesTitle,
                     image->m_NotesText, image->m_NotesWidth, image->m_NotesHeight, parent);
}

bool ocNotes::EditProjectNotes(ocPanoramaDoc* doc, wxWindow* parent)
{
    return EditNotes(wxTRANSLATE("Project notes"), doc->m_NotesTitle, doc->m_NotesDescription, doc->m_NotesWidth,
                     doc->m_NotesHeight, parent);
}
