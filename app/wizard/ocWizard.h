// The stitching wizard's container: the panel the main frame docks as its "settings" pane. It
// shows one page at a time with Back, Next, Cancel and Help (and, docked, the quick-tip button),
// moves between pages as the pages answer, takes one of three arrangements from the pane's docking
// side, and remembers which quick tips this wizard run has shown.
#pragma once

#include "wizard/ocWiz.h"

#include "frame/docking/wxDockRecords.h"

#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/panel.h>

class wxFlexGridSizer;

WX_DEFINE_ARRAY_PTR(ocWiz*, ArrayOfWiz);
WX_DECLARE_STRING_HASH_MAP(int, MapStringToInt);

class ocWizard : public wxPanel
{
    wxDECLARE_CLASS(ocWizard);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int PanelId = 12341;
    static constexpr int TipButtonId = 12340;

    explicit ocWizard(wxWindow* parent);
    ~ocWizard() override;

    bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    void AddPage(ocWiz* page);
    // Measures every page in every arrangement and keeps the largest size of each.
    void LayoutPages();
    void SetLayout(WizardLayout layout);
    // Shows `page`; null only hides the page shown.
    void SetActivePage(ocWiz* page);
    void SetWizardButtons(bool back, bool next, wxString label);
    // Builds the separator and the buttons of the current arrangement; the caller puts the pages
    // back into the new sizer.
    void CreateControls();
    static wxBitmap GetBitmapResource(const wxString& name);
    static wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips();

    // The page with this window id, or null.
    ocWiz* FindPage(int id) const;
    ocWiz* GetActivePage() const { return m_ActivePage; }

    MapStringToInt m_TipsShown;
    wxWindow* m_Parent;          // the main frame; not owned
    wxWindow* m_OldDefaultItem;  // given back to the frame at the end
    ArrayOfWiz m_Pages;          // child windows; not owned
    ocWiz* m_ActivePage;
    WizardLayout m_Layout;
    wxSize m_Size[3];
    wxSize m_Least[3];  // what each arrangement cannot do without: its buttons and a scrolling page
    bool m_BackEnabled;
    bool m_NextEnabled;

private:
    wxFlexGridSizer* m_ButtonColumn = nullptr;  // the buttons across the window; null in the other arrangements

    // Puts every page into the top sizer, first, each taking the free room.
    void InsertPages();
    // Gives the top sizer the arrangement's size at the panel's origin and lays it out.
    void LayoutAtSize();
    // Rebuilds the pages' controls and the buttons for `layout`, `force` even when unchanged.
    void RebuildFor(WizardLayout layout, bool force);
    // Focuses the page's first editable text field or combo box, else its first read-only one.
    void FocusFirstField(ocWiz* page);
    void SetFrameDefaultItem(wxWindow* item);
    // The page's quick tip without its key.
    static void ShowTip(ocWiz* page, wxWindow* parent);

    // The height of the buttons across the window in `columns` columns, their borders included.
    int ButtonRowsHeight(int columns) const;
    void OnSize(wxSizeEvent& event);
    void OnInitDialog(wxInitDialogEvent& event);
    void OnLayout(wxFrameManagerEvent& event);
    void OnClose(wxFrameManagerEvent& event);
    void OnTip(wxCommandEvent& event);
    void OnUpdateTip(wxUpdateUIEvent& event);
    void OnBack(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnHelpButton(wxCommandEvent& event);
    void OnUpdateWizard(wxUpdateUIEvent& event);
    void OnHelp(wxHelpEvent& event);
    // Moves as the active page answers; `forward` for Next.
    void Move(bool forward);
};
