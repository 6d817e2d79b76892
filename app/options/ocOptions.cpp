/*
 * Builds the modal options dialog and turns its buttons into calls on the pages. CreateControls
 * fills m_Pages and m_Labels in step with the list-book, so one index names the same page in all
 * three, and validation, help and relabelling go straight from a selection to a page. OK validates
 * every page and then takes the same path as Apply; the first page that refuses ends the run and
 * comes to the front. The static m_Page carries the last page over to the next dialog object, and
 * m_Building keeps insertions from overwriting it.
 */
#include "options/ocOptions.h"

#include "options/ocOptionsPage.h"
#include "options/ocOptionsPages.h"
#include "options/ocToolBarOptions.h"

#include "dialogs/ocDialogLayout.h"
#include "services/Cor_Trace.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbook.h>
#include <wx/sizer.h>

namespace
{
const int kTraceOptions = 2;
const long kPageStyle = wxNO_BORDER | wxTAB_TRAVERSAL;
}  // namespace

int ocOptions::m_Page = -1;

wxIMPLEMENT_DYNAMIC_CLASS(ocOptions, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocOptions, ocLocalizedDialog)
    EVT_LISTBOOK_PAGE_CHANGED(ID_LISTBOOK, ocOptions::OnCNotebookPageChanged)
    EVT_LISTBOOK_PAGE_CHANGING(ID_LISTBOOK, ocOptions::OnPageChanging)
    EVT_BUTTON(wxID_OK, ocOptions::OnOk)
    EVT_BUTTON(wxID_CANCEL, ocOptions::OnCancel)
    EVT_BUTTON(wxID_APPLY, ocOptions::OnApply)
    EVT_UPDATE_UI(wxID_APPLY, ocOptions::OnApplyUpdate)
    EVT_BUTTON(wxID_HELP, ocOptions::OnHelp)
wxEND_EVENT_TABLE()

ocOptions::ocOptions(wxWindow* parent)
    : ocLocalizedDialog(ID_OPTIONS),
      m_Doc(nullptr),
      m_Listbook(nullptr),
      m_LanguageOptions(nullptr),
      m_TipOptions(nullptr),
      m_ToolBarOptions(nullptr),
      m_ColorOptions(nullptr),
      m_SoundOptions(nullptr),
      m_FolderOptions(nullptr),
      m_RecoveryOptions(nullptr),
      m_ThumbnailOptions(nullptr),
      m_CompatibilityOptions(nullptr),
      m_OkButton(nullptr),
      m_CancelButton(nullptr),
      m_ApplyButton(nullptr),
      m_HelpButton(nullptr)
{
    Create(parent, ID_OPTIONS, wxTRANSLATE("Options"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ocDialogLayout::BlockEvents(this);
}

bool ocOptions::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style)
{
    ocDialogLayout::BlockEvents(this);
    // The order matters: the window must exist before controls can become its children, the sizer
    // must be set before the dialog is fitted to it, and centring needs the final size.
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    ocDialogLayout::FitToSizer(this);
    Centre(wxBOTH);
    return true;
}

void ocOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    // Sized from its pages: a fixed size would cut a page wider than it.
    m_Listbook = new wxListbook(this, ID_LISTBOOK, wxDefaultPosition, wxDefaultSize, wxBK_DEFAULT);
    top->Add(m_Listbook, 1, wxEXPAND | wxALL, 5);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    m_OkButton = new wxButton(this, wxID_OK, _("&OK"));
    m_OkButton->SetDefault();
    m_CancelButton = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    m_ApplyButton = new wxButton(this, wxID_APPLY, _("&Apply"));
    m_HelpButton = new wxButton(this, wxID_HELP, _("&Help"));
    for (wxButton* button : {m_OkButton, m_CancelButton, m_ApplyButton, m_HelpButton})
        buttons->AddButton(button);
    // Realize puts the added buttons in the platform's usual order, so it has to follow the last
    // AddButton.
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);

    // The list order; each page's window id is its help id.
    m_Building = true;
    // Moving a line here changes the index of the pages after it, and with it the meaning of a
    // remembered m_Page.
    MakePage(&m_LanguageOptions, wxTRANSLATE("Language"));
    MakePage(&m_TipOptions, wxTRANSLATE("Popup tips"));
    MakePage(&m_ToolBarOptions, wxTRANSLATE("Toolbars"));
    MakePage(&m_ColorOptions, wxTRANSLATE("Colors"));
    MakePage(&m_SoundOptions, wxTRANSLATE("Sounds"));
    MakePage(&m_FolderOptions, wxTRANSLATE("Folders"));
    MakePage(&m_RecoveryOptions, wxTRANSLATE("Automatic recovery"));
    MakePage(&m_ThumbnailOptions, wxTRANSLATE("Thumbnails"));
    MakePage(&m_CompatibilityOptions, wxTRANSLATE("Compatibility"));
    m_Building = false;
}

// The lists are extended before AddPage, so an event sent during the insertion already finds the
// page at its index. Only the label's pointer is kept, which is enough for a string literal, and
// it stays English so that LoadDialogStrings can translate it again.
template <class T>
void ocOptions::MakePage(T** member, const char* label)
{
    *member = new T(m_Listbook, T::ID, wxDefaultPosition, wxDefaultSize, kPageStyle);
    m_Pages.push_back(*member);
    m_Labels.push_back(label);
    m_Listbook->AddPage(*member, wxGetTranslation(label), false);
}

// SetSelection, unlike ChangeSelection, sends the page events when the selection moves, so the
// page being left is validated and the tips list is loaded here too.
void ocOptions::SelectPage(int index)
{
    m_Listbook->SetSelection(index);
    m_Page = index;
}

int ocOptions::ShowModal()
{
    // The initial -1 becomes 0, the first page; a remembered 3 reopens the dialog on "Colors".
    m_Page = std::max(m_Page, 0);
    SelectPage(m_Page);
    return wxDialog::ShowModal();
}

void ocOptions::InitDialog()
{
    Cor_Trace(kTraceOptions, "1");
    for (ocOptionsPage* page : m_Pages)
    {
        // Tracing the help id before and after each page shows which page was being initialised if
        // the second line is absent.
        Cor_Trace(kTraceOptions, "1.0", L"%d", int(page->GetHelpId()));
        page->InitDialog();
        Cor_Trace(kTraceOptions, "1.1", L"%d", int(page->GetHelpId()));
    }
    Cor_Trace(kTraceOptions, "1.99");
}

// The current page goes first, so a problem the user can see is reported without a jump. With page
// 4 current the order is 4, 0, 1, 2, 3, 5 and so on.
bool ocOptions::Validate()
{
    const int current = m_Listbook->GetSelection();
    if (current >= 0 && !m_Pages[current]->Validate())
        return false;
    for (int i = 0; i < GetPageCount(); ++i)
        if (i != current && !m_Pages[i]->Validate())
        {
            SelectPage(i);
            return false;
        }
    return true;
}

bool ocOptions::ApplyPage(ocOptionsPage* page)
{
    if (!page->IsModified())
        return true;
    if (!page->Apply())
        return false;
    // The mark is cleared only after Apply succeeds, so a page that refused keeps the Apply button
    // enabled and is tried again.
    page->SetModified(false);
    return true;
}

// Pages applied before a refusal stay applied; their marks are clear, so the next attempt passes
// over them.
void ocOptions::OnApply(wxCommandEvent& event)
{
    const int current = m_Listbook->GetSelection();
    if (current >= 0 && !ApplyPage(m_Pages[current]))
        return;
    for (int i = 0; i < GetPageCount(); ++i)
        if (i != current && !ApplyPage(m_Pages[i]))
        {
            SelectPage(i);
            return;
        }
    // Skipping passes the button on to the base class, whose handling of OK closes the dialog. The
    // early returns above do not skip, which keeps it open after a refusal.
    event.Skip();
}

// OnApply receives the OK event itself, so its Skip continues the handling of OK, not of Apply.
void ocOptions::OnOk(wxCommandEvent& event)
{
    if (Validate())
        OnApply(event);
}

void ocOptions::OnCancel(wxCommandEvent& event)
{
    for (ocOptionsPage* page : m_Pages)
        page->Cancel();
    event.Skip();
}

void ocOptions::OnApplyUpdate(wxUpdateUIEvent& event)
{
    bool modified = false;
    for (ocOptionsPage* page : m_Pages)
        modified |= page && page->IsModified();
    event.Enable(modified);
}

void ocOptions::OnHelp(wxCommandEvent&)
{
    const int current = m_Listbook->GetSelection();
    // A help id of 0 stands for no page help and falls back to the dialog's own; the "Colors" page
    // gives 12226.
    const unsigned int page = current >= 0 ? m_Pages[current]->GetHelpId() : 0;
    app->Help(int(page != 0 ? page : m_helpId));
}

void ocOptions::OnCNotebookPageChanged(wxBookCtrlEvent& event)
{
    if (m_Building)
        return;
    m_Page = event.GetSelection();
    // The selection can be -1, which must not index m_Pages. The tips list is reloaded at each
    // such change to its page.
    if (m_Page >= 0 && m_Pages[m_Page] == m_TipOptions)
        m_TipOptions->LoadTipsCtrl();
}

// A veto keeps the user on a page whose values are refused. The old selection is -1 when no page
// was current, and then there is nothing to check.
void ocOptions::OnPageChanging(wxBookCtrlEvent& event)
{
    const int old = event.GetOldSelection();
    if (old >= 0 && !m_Pages[old]->Validate())
        event.Veto();
}

// Relabels the live dialog in the current language. Control texts are translated when the controls
// are made, so each page's controls are destroyed and created anew, then refilled from the values
// the page object still holds.
bool ocOptions::LoadDialogStrings()
{
    Freeze();
    m_Building = true;
    SetTitle(wxGetTranslation(m_englishTitle));
    // RemovePage only detaches the window, where DeletePage would destroy the object m_Pages
    // points to. Index 0 is used throughout because the remaining pages move down.
    while (m_Listbook->GetPageCount() > 0)
        m_Listbook->RemovePage(0);
    m_OkButton->SetLabel(_("&OK"));
    m_CancelButton->SetLabel(_("&Cancel"));
    m_ApplyButton->SetLabel(_("&Apply"));
    m_HelpButton->SetLabel(_("&Help"));
    for (int i = 0; i < GetPageCount(); ++i)
    {
        ocOptionsPage* page = m_Pages[i];
        // The list items carry codes that must be freed while the list still exists, hence before
        // DestroyChildren.
        if (page == m_LanguageOptions)
            m_LanguageOptions->ClearLanguageControl();
        page->DestroyChildren();
        page->SetSizer(nullptr);
        page->CreateControls();
        if (page->GetSizer())
            page->GetSizer()->Fit(page);
        m_Listbook->AddPage(page, wxGetTranslation(m_Labels[i]), false);
        page->TransferDataToWindow(true);
    }
    m_Building = false;
    // ChangeSelection sends no page events, so going back to the remembered page neither validates
    // nor vetoes.
    if (m_Page >= 0 && m_Page < GetPageCount())
        m_Listbook->ChangeSelection(m_Page);
    Thaw();
    ocDialogLayout::FitToSizer(this);
    Layout();
    ocLocalizedDialog::TransferDataToWindow(true);
    return true;
}
