/*
 * Holds a list of pages in one panel, shows the active one and rebuilds the separator and buttons
 * around it when the docking side calls for another arrangement. AddPage collects the pages
 * hidden, LayoutPages measures them in the three arrangements, and SetActivePage then brings one
 * up; LayoutAtSize works from the sizes measured there. Next and Back both go through Move, which
 * asks the active page where to go and ends in SetActivePage. Whether a button is enabled is
 * decided in the update handlers, from m_BackEnabled, m_NextEnabled and the page's own answers.
 */
#include "wizard/ocWizard.h"

#include "frame/ocFrame.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocLocalizedDialog.h"
#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocTiming.h"
#include "services/ocApp.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

wxIMPLEMENT_CLASS(ocWizard, wxPanel);

// Back, Next, Cancel and Help share one update handler, which tells them apart by id. With
// wxID_ANY, OnHelp also receives help requests that propagate up from child controls.
wxBEGIN_EVENT_TABLE(ocWizard, wxPanel)
    EVT_INIT_DIALOG(ocWizard::OnInitDialog)
    EVT_AUI_LAYOUT(ocWizard::OnLayout)
    EVT_AUI_CLOSE(ocWizard::OnClose)
    EVT_BUTTON(ocWizard::TipButtonId, ocWizard::OnTip)
    EVT_UPDATE_UI(ocWizard::TipButtonId, ocWizard::OnUpdateTip)
    EVT_BUTTON(wxID_BACKWARD, ocWizard::OnBack)
    EVT_UPDATE_UI(wxID_BACKWARD, ocWizard::OnUpdateWizard)
    EVT_BUTTON(wxID_FORWARD, ocWizard::OnNext)
    EVT_UPDATE_UI(wxID_FORWARD, ocWizard::OnUpdateWizard)
    EVT_BUTTON(wxID_CANCEL, ocWizard::OnCancel)
    EVT_UPDATE_UI(wxID_CANCEL, ocWizard::OnUpdateWizard)
    EVT_BUTTON(wxID_HELP, ocWizard::OnHelpButton)
    EVT_UPDATE_UI(wxID_HELP, ocWizard::OnUpdateWizard)
    EVT_HELP(wxID_ANY, ocWizard::OnHelp)
    EVT_SIZE(ocWizard::OnSize)
wxEND_EVENT_TABLE()

namespace
{
// The style the container is created with; on a panel only the tab traversal counts.
const long ContainerStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | 0x0004;

wxButton* NewButton(wxWindow* parent, int id, const wxString& label)
{
    return new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                        wxButtonNameStr);
}

// The arrangement of a docking side: top and bottom give the wide one, left and right the tall one.
WizardLayout LayoutForSide(int side)
{
    switch (side)
    {
    case wxPaneInfo::DockTop:
    case wxPaneInfo::DockBottom:
        return WizardLayoutHorizontal;
    case wxPaneInfo::DockRight:
    case wxPaneInfo::DockLeft:
        return WizardLayoutVertical;
    // A direction that is none of the four sides, such as that of a floating pane, still gives a
    // valid index into m_Size.
    default:
        return WizardLayoutFloating;
    }
}
}  // namespace

// The base is default constructed and the window is made by Create in the body. The members must
// have their values by then, because Create runs CreateControls, which reads m_Layout and
// m_Parent.
ocWizard::ocWizard(wxWindow* parent)
    : m_TipsShown(100),
      m_Parent(parent),
      m_OldDefaultItem(nullptr),
      m_ActivePage(nullptr),
      m_Layout(WizardLayoutFloating),
      m_BackEnabled(false),
      m_NextEnabled(false)
{
    // A size of -1 means not measured yet; LayoutAtSize then takes the client size instead.
    for (wxSize& size : m_Size)
        size = wxSize(-1, -1);
    for (wxSize& size : m_Least)
        size = wxSize(-1, -1);
    // Read before Create, because CreateControls clears the frame's default item.
    if (ocFrame* frame = dynamic_cast<ocFrame*>(parent))
        m_OldDefaultItem = frame->GetDefaultItem();
    ocApp::AllDialogsAdd(this);
    // Hiding before Create makes wxWidgets create the window hidden, so it does not flash up
    // unarranged.
    Hide();
    Create(parent, PanelId, wxDefaultPosition, wxDefaultSize, ContainerStyle);
}

ocWizard::~ocWizard()
{
    // The frame may still point at the Next button, which is destroyed with this panel.
    SetFrameDefaultItem(m_OldDefaultItem);
    ocApp::AllDialogsRemove(this);
}

bool ocWizard::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    wxPanel::Create(parent, id, pos, size, style, wxPanelNameStr);
    CreateControls();
    if (GetSizer())
        ocDialogLayout::FitToSizer(this);
    Centre(wxBOTH);
    return true;
}

void ocWizard::SetFrameDefaultItem(wxWindow* item)
{
    if (ocFrame* frame = dynamic_cast<ocFrame*>(m_Parent))
        frame->SetDefaultItem(item);
}

wxBitmap ocWizard::GetBitmapResource(const wxString& name)
{
    if (name == wxS("button_bitmaps/tip_button.xpm"))
        return ocNamedBitmap::GetByName(L"tip_button");
    return wxNullBitmap;
}

wxIcon ocWizard::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

bool ocWizard::ShowToolTips()
{
    return true;
}

ocWiz* ocWizard::FindPage(int id) const
{
    for (ocWiz* page : m_Pages)
        if (page->GetId() == id)
            return page;
    return nullptr;
}

void ocWizard::AddPage(ocWiz* page)
{
    // The page joins the sizer with the next InsertPages, not here.
    m_Pages.Add(page);
    page->Hide();
}

void ocWizard::SetWizardButtons(bool back, bool next, wxString label)
{
    // The two flags show on the buttons at the next update event, while the Cancel label changes
    // at once. The label lives in the button alone, so a rebuild by CreateControls starts again
    // from the default one.
    m_BackEnabled = back;
    m_NextEnabled = next;
    if (wxWindow* cancel = FindWindow(wxID_CANCEL))
        cancel->SetLabel(label);
}

// ---- controls and arrangements ----

void ocWizard::CreateControls()
{
    // The frame must never point at a button about to go.
    SetFrameDefaultItem(nullptr);
    // A copy, because deleting a child takes it out of the panel's own list while the loop runs.
    wxWindowList children = GetChildren();
    for (wxWindow* child : children)
        if (!dynamic_cast<ocWiz*>(child))
            delete child;

    const bool horizontal = m_Layout == WizardLayoutHorizontal;
    // The column belongs to the old sizer, and OnSize uses it whenever it is not null.
    m_ButtonColumn = nullptr;
    wxBoxSizer* top = new wxBoxSizer(horizontal ? wxHORIZONTAL : wxVERTICAL);
    // Deleting the old sizer lets go of the pages without destroying them, so InsertPages can put
    // them into the new one.
    SetSizer(top, true);
    top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize,
                              horizontal ? wxLI_VERTICAL : wxLI_HORIZONTAL),
             0, wxEXPAND | wxALL, 5);

    // Stays null when floating; the default case below does not use it.
    wxBitmapButton* tipButton = nullptr;
    if (m_Layout != WizardLayoutFloating)
        tipButton = new wxBitmapButton(this, TipButtonId, GetBitmapResource("button_bitmaps/tip_button.xpm"),
                                       wxDefaultPosition, wxSize(60, 40), wxBU_AUTODRAW, wxDefaultValidator,
                                       wxButtonNameStr);
    wxButton* back = NewButton(this, wxID_BACKWARD, _("< &Back"));
    wxButton* next = NewButton(this, wxID_FORWARD, _("&Next >"));
    next->SetDefault();
    wxButton* cancel = NewButton(this, wxID_CANCEL, _("&Cancel"));
    wxButton* help = NewButton(this, wxID_HELP, _("&Help"));

    switch (m_Layout)
    {
    case WizardLayoutHorizontal:
    {
        // One column, which wraps into more where the wizard across the window is not that high.
        m_ButtonColumn = new wxFlexGridSizer(1);
        top->Add(m_ButtonColumn, 0, wxALIGN_BOTTOM);
        // Top to bottom in one column. The sizer fills row by row, so with two columns the tip
        // button and Next share the first row, Back and Cancel the second, and Help stands alone.
        for (wxWindow* button : {static_cast<wxWindow*>(tipButton), static_cast<wxWindow*>(next),
                                 static_cast<wxWindow*>(back), static_cast<wxWindow*>(cancel),
                                 static_cast<wxWindow*>(help)})
            m_ButtonColumn->Add(button, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        break;
    }
    case WizardLayoutVertical:
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxALIGN_RIGHT);
        // Proportions 1 and 2 make the tip column as wide as one of the two button columns in the
        // grid.
        wxBoxSizer* tipColumn = new wxBoxSizer(wxVERTICAL);
        row->Add(tipColumn, 1, wxALIGN_CENTER_VERTICAL);
        tipColumn->Add(tipButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        wxGridSizer* grid = new wxGridSizer(2, 2, 0, 0);
        row->Add(grid, 2, wxALIGN_CENTER_VERTICAL);
        for (wxWindow* button : {static_cast<wxWindow*>(back), static_cast<wxWindow*>(next),
                                 static_cast<wxWindow*>(cancel), static_cast<wxWindow*>(help)})
            grid->Add(button, 0, wxALIGN_CENTER | wxALL, 5);
        break;
    }
    default:
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxALIGN_RIGHT);
        for (wxWindow* button : {static_cast<wxWindow*>(back), static_cast<wxWindow*>(next),
                                 static_cast<wxWindow*>(cancel), static_cast<wxWindow*>(help)})
            row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        break;
    }
    }
    // Runs the update handlers now, so the new buttons do not appear enabled until the next idle
    // time.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void ocWizard::InsertPages()
{
    wxSizer* top = GetSizer();
    // Inserting at 0 from the last page to the first keeps the list's order: for pages A and B, B
    // goes in first and A before it, giving A, B, separator, buttons. Hidden pages take no room.
    for (size_t i = m_Pages.GetCount(); i-- > 0;)
        top->Insert(0, m_Pages[i], 1, wxEXPAND);
}

void ocWizard::LayoutAtSize()
{
    // The pages were measured at their full height; shown, the page yields what the panel lacks
    // and scrolls, so that the buttons below it stay on the screen.
    if (m_ActivePage)
        m_ActivePage->SetMinSize(wxSize(m_ActivePage->GetMinSize().x, -1));
    // Across, the page takes the panel's width beside the buttons, more or less than measured: a
    // panel docked across the window spans it.
    const wxSize size = m_Size[m_Layout];
    const wxSize client = GetClientSize();
    // The measured height is an upper limit: measured at 600, a panel 450 high gives 450 and one
    // 800 high gives 600. A panel without a height yet gets the measured one.
    const int height = size.y < 0 ? client.y : client.y > 0 ? std::min(size.y, client.y) : size.y;
    // Measured at 300, a panel 1200 wide gives 1200; the 300 counts only while the client width is
    // still 0.
    const int width = size.x < 0 || client.x > 0 ? client.x : size.x;
    GetSizer()->SetDimension(wxPoint(0, 0), wxSize(width, height));
    if (m_ActivePage)
        m_ActivePage->FitInside();
}

// Adds up the tallest button of each row. With one button 50 high and four of 35, one column needs
// 190, two need 50 + 35 + 35 = 120, and five need 50. Needs m_ButtonColumn set and at least one
// column.
int ocWizard::ButtonRowsHeight(int columns) const
{
    int height = 0, row = 0;
    const wxSizerItemList& items = m_ButtonColumn->GetChildren();
    int i = 0;
    for (wxSizerItem* item : items)
    {
        // Refreshes the item's minimum, which may date from before the last change to the button.
        item->CalcMin();
        row = std::max(row, item->GetMinSizeWithBorder().y);
        // The second test closes a last row that is not full.
        if (++i % columns == 0 || i == static_cast<int>(items.size()))
        {
            height += row;
            row = 0;
        }
    }
    return height;
}

void ocWizard::OnSize(wxSizeEvent& event)
{
    // The default size handling runs after this handler returns, and so finds the new column
    // count.
    event.Skip();
    if (!m_ButtonColumn)
        return;
    const int count = static_cast<int>(m_ButtonColumn->GetItemCount());
    int columns = 1;
    // Takes the fewest columns that fit: needing 190 in one column and 120 in two, a panel 130
    // high gets two. It stops at a single row even if that is still too high.
    while (columns < count && ButtonRowsHeight(columns) > GetClientSize().y)
        ++columns;
    if (columns != m_ButtonColumn->GetCols())
        m_ButtonColumn->SetCols(columns);
}

void ocWizard::SetLayout(WizardLayout layout)
{
    if (layout == m_Layout)
        return;
    m_Layout = layout;
    // The other pages keep their old arrangement until SetActivePage passes them m_Layout.
    if (m_ActivePage)
        m_ActivePage->SetLayout(layout);
    CreateControls();
    InsertPages();
    // Looked up after CreateControls, which has replaced the button.
    wxWindow* next = FindWindow(wxID_FORWARD);
    if (m_ActivePage)
        m_ActivePage->Show();
    // The focused button may have just been deleted, and CreateControls has cleared the frame's
    // default item, so the new Next takes both roles.
    if (next)
    {
        next->SetFocus();
        SetFrameDefaultItem(next);
    }
    // Comes before UpdateTips, so that the tips are updated with the page at its new width.
    LayoutAtSize();
    if (m_ActivePage)
    {
        m_ActivePage->UpdateTips();
        m_ActivePage->Layout();
    }
    GetSizer()->Layout();
}

void ocWizard::RebuildFor(WizardLayout layout, bool force)
{
    for (ocWiz* page : m_Pages)
    {
        // The arrangements run from 0 to 2, so 3 can never equal the one asked for and the page
        // sees a change.
        if (force)
            page->m_Layout = static_cast<WizardLayout>(3);
        page->SetLayout(layout);
    }
    // Must be set before CreateControls, which builds for m_Layout.
    m_Layout = layout;
    CreateControls();
    InsertPages();
}

void ocWizard::LayoutPages()
{
    Freeze();
    for (wxSize& size : m_Size)
        size = wxSize(-1, -1);

    // The first pass finds the width alone, that of the widest page in each arrangement. Heights
    // have to wait, since wrapped tips grow or shrink with the width.
    for (int layout = 0; layout < 3; ++layout)
    {
        pTiming->Start(25);
        RebuildFor(static_cast<WizardLayout>(layout), true);
        pTiming->Stop(25);
        pTiming->Start(26);
        for (ocWiz* page : m_Pages)
        {
            page->Show();
            page->GetSizer()->SetSizeHints(page);
            GetSizer()->SetSizeHints(this);
            m_Size[layout].x = std::max(m_Size[layout].x, GetMinSize().x);
            page->Hide();
        }
        pTiming->Stop(26);
    }

    // The second pass finds the heights at the widths of the first. Each page is measured twice,
    // because updating the tips after the layout can change its size again.
    for (int layout = 0; layout < 3; ++layout)
    {
        pTiming->Start(25);
        // No force needed: the first pass ended at 2, so 0, 1 and 2 each differ from the
        // arrangement before.
        RebuildFor(static_cast<WizardLayout>(layout), false);
        pTiming->Stop(25);
        pTiming->Start(26);
        // With no page shown the sizer holds the buttons alone.
        const wxSize controls = GetSizer()->CalcMin();
        // The height in m_Size is still -1 here, so this fixes the width alone.
        GetSizer()->SetMinSize(m_Size[layout]);
        for (ocWiz* page : m_Pages)
        {
            page->Show();
            page->UpdateTips();
            page->GetSizer()->SetSizeHints(page);
            GetSizer()->SetSizeHints(this);
            GetSizer()->Layout();
            page->UpdateTips();
            page->GetSizer()->SetSizeHints(page);
            GetSizer()->SetSizeHints(this);
            GetSizer()->Fit(this);
            m_Size[layout].x = std::max(m_Size[layout].x, GetMinSize().x);
            m_Size[layout].y = std::max(m_Size[layout].y, GetMinSize().y);
            if (layout == WizardLayoutFloating)
                wxLogDebug("ocWizard::LayoutPages page %d: %d %d", page->GetId(), GetMinSize().x, GetMinSize().y);
            page->Hide();
        }
        pTiming->Stop(26);
        // A page scrolls, down to a line or two of it and the least length of its scroll bar;
        // across the window the buttons go into one row where they must.
        const int page = 2 * FindWindow(wxID_FORWARD)->GetBestSize().y;
        // Beside the page the buttons need the greater of the two heights, above one another the
        // sum: with controls of 80 and Next 25 high, page is 50 and the least height 130. Passing
        // the item count as columns gives the height of a single row.
        m_Least[layout] = wxSize(m_Size[layout].x, layout == WizardLayoutHorizontal
                                                       ? std::max(ButtonRowsHeight(m_ButtonColumn->GetItemCount()), page)
                                                       : controls.y + page);
        if (layout == WizardLayoutFloating)
        {
            wxLogDebug("ocWizard::LayoutPages m_Size %d %d", m_Size[layout].x, m_Size[layout].y);
            wxLogDebug("ocWizard::LayoutPages layout %d", layout);
        }
    }
    // The panel is left in arrangement 2 with the pages hidden; a call to SetActivePage shows one
    // again.
    GetSizer()->Fit(this);
    Thaw();
}

// ---- activation ----

void ocWizard::SetActivePage(ocWiz* page)
{
    Freeze();
    if (m_ActivePage)
        m_ActivePage->Hide();
    m_ActivePage = page;
    // Set before OnSetActive, so that a page's own call to SetWizardButtons from there is not
    // overwritten.
    SetWizardButtons(true, true, _("&Cancel"));
    if (page)
    {
        page->Show();
        // Catches up on arrangement changes made while this page was not active.
        page->SetLayout(m_Layout);
        page->UpdateTips();
        page->OnSetActive();
        page->Update();
    }
    LayoutAtSize();
    if (page)
    {
        // Again after LayoutAtSize, which may have changed the page's width.
        page->UpdateTips();
        page->Layout();
        // By default InitDialog also transfers the data to the controls, so a later visit has to
        // do that step itself.
        if (!page->m_Initialized)
        {
            page->InitDialog();
            page->m_Initialized = true;
        }
        else
        {
            page->TransferDataToWindow();
            UpdateWindowUI(wxUPDATE_UI_RECURSE);
        }
    }
    if (wxWindow* next = FindWindow(wxID_FORWARD))
        SetFrameDefaultItem(next);
    // Only after the data transfer, so that SelectAll covers the text just filled in.
    if (page)
        FocusFirstField(page);
    GetSizer()->Layout();
    // The tips were wrapped and the fields filled: the page scrolls over what it holds now, from
    // its top.
    if (page)
    {
        page->FitInside();
        page->Scroll(0, 0);
    }
    Thaw();
}

void ocWizard::FocusFirstField(ocWiz* page)
{
    wxWindow* best = nullptr;
    int bestScore = 0;
    for (wxWindow* child : page->GetChildren())
    {
        int score = 0;
        if (wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(child))
            score = text->IsEditable() ? 3 : 2;
        else if (wxComboBox* combo = dynamic_cast<wxComboBox*>(child))
            score = combo->IsEditable() ? 3 : 2;
        // Strictly greater, so the first of equals wins: a read-only text field followed by two
        // editable combo boxes scores 2, 3, 3, and the first combo box gets the focus. Only direct
        // children are considered.
        if (score > bestScore)
        {
            best = child;
            bestScore = score;
        }
    }
    if (!best)
        return;
    page->m_OpenedFocus = best;
    best->SetFocus();
    // Only these two types score above 0, so what is not a text control here must be a combo box.
    if (wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(best))
        text->SelectAll();
    else
        static_cast<wxComboBox*>(best)->SelectAll();
}

// ---- moving ----

void ocWizard::Move(bool forward)
{
    ocWiz* page = m_ActivePage;
    // A page that fails validation holds back Back as well as Next.
    if (!page || !page->Validate())
        return;
    // The page answers -1 to stay, 0 for its neighbour in the list, or the window id of the page
    // to go to.
    const int answer = forward ? page->OnWizardNext() : page->OnWizardBack();
    if (answer == -1)
        return;
    const int count = static_cast<int>(m_Pages.GetCount());
    const int step = forward ? 1 : -1;
    // Scans in the direction of travel. An id that matches no page leaves the wizard where it is.
    for (int i = forward ? 0 : count - 1; i >= 0 && i < count; i += step)
    {
        if (answer != 0 && m_Pages[i]->GetId() == answer)
        {
            SetActivePage(m_Pages[i]);
            return;
        }
        if (answer == 0 && m_Pages[i] == page)
        {
            // Going back from index 2 gives 1; past either end of the list nothing happens.
            const int neighbour = i + step;
            if (neighbour >= 0 && neighbour < count)
                SetActivePage(m_Pages[neighbour]);
            return;
        }
    }
}

void ocWizard::OnNext(wxCommandEvent&)
{
    Move(true);
}

void ocWizard::OnBack(wxCommandEvent&)
{
    Move(false);
}

void ocWizard::OnCancel(wxCommandEvent&)
{
    // The wizard itself does nothing on Cancel; what follows is up to the page.
    if (m_ActivePage)
        m_ActivePage->OnWizardCancel();
}

void ocWizard::OnHelpButton(wxCommandEvent&)
{
    // The page's window id doubles as its help topic, so changing an id changes the help shown.
    if (m_ActivePage)
        app->Help(m_ActivePage->GetId());
}

void ocWizard::OnHelp(wxHelpEvent& event)
{
    if (!m_ActivePage)
    {
        // Without a page there is no topic, so the request travels on to the parent.
        event.Skip();
        return;
    }
    app->Help(m_ActivePage->GetId());
}

void ocWizard::OnUpdateWizard(wxUpdateUIEvent& event)
{
    // This turns off Cancel and Help too, not just the moves between pages.
    if (ocLocalizedDialog::UnappliedChangesExcept(nullptr) || ocLocalizedDialog::ModalDialogShown())
    {
        event.Enable(false);
        return;
    }
    switch (event.GetId())
    {
    case wxID_FORWARD:
        // The flag can only hold Next back; the page must also report itself complete.
        event.Enable(m_NextEnabled && m_ActivePage && m_ActivePage->IsPageComplete());
        break;
    case wxID_BACKWARD:
        event.Enable(m_BackEnabled && m_ActivePage && !m_ActivePage->IsFirstPage());
        break;
    default:
        event.Enable(true);
        break;
    }
}

// ---- the pane ----

void ocWizard::OnInitDialog(wxInitDialogEvent&)
{
}

void ocWizard::OnLayout(wxFrameManagerEvent& event)
{
    // Returns early when the arrangement stays the same, so the page is refreshed below in either
    // case.
    SetLayout(LayoutForSide(event.direction));
    if (m_ActivePage)
    {
        m_ActivePage->UpdateTips();
        m_ActivePage->Layout();
        m_ActivePage->Refresh();
        m_ActivePage->TransferDataToWindow(true);
    }
    Update();
    Refresh(true);
    // Layout events that come before a page is active are not saved.
    if (m_ActivePage)
        if (ocFrame* frame = dynamic_cast<ocFrame*>(m_Parent))
            frame->SaveWizardBarStateToRegistry();
}

void ocWizard::OnClose(wxFrameManagerEvent& event)
{
    // The close button only moves the wizard between floating and docked.
    if (!event.pane)
        return;
    event.pane->state ^= wxPaneInfo::PaneFloating;
    // Keeps the pane on the screen whichever way the state was flipped.
    event.pane->state &= ~wxPaneInfo::PaneHidden;
}

// ---- quick tips ----

void ocWizard::ShowTip(ocWiz* page, wxWindow* parent)
{
    const ArrayOfTipItem* tip = page->Tip();
    ArrayOfTipItem shown;
    // Starts at 1 because item 0 is the tip's key. A missing tip, or one with a key alone, leaves
    // the list empty, and the dialog still opens.
    if (tip)
        for (size_t i = 1; i < tip->GetCount(); ++i)
            shown.Add(tip->Item(i));
    ocTip dialog(&shown, wxString(), parent, page->GetId(), wxOK, wxID_CANCEL);
    dialog.ShowModal();
}

void ocWizard::OnTip(wxCommandEvent&)
{
    if (m_ActivePage)
        ShowTip(m_ActivePage, this);
}

void ocWizard::OnUpdateTip(wxUpdateUIEvent& event)
{
    event.Enable(m_Layout != WizardLayoutFloating && !ocLocalizedDialog::UnappliedChangesExcept(nullptr));
}
