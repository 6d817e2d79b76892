// The "Toolbars" page of the options dialog: the editor of the main window's customisable
// toolbars. Unlike the other pages it works live: every edit reaches the toolbar states and the
// frame's toolbars at once; Apply only stores them, and Cancel reloads what was stored.
#pragma once

#include "options/ocOptionsPage.h"

#include <wx/dynarray.h>

class ocFieldBox;
class ocToolBarState;
class wxCheckListBox;
class wxChoice;
class wxStaticBitmap;

class ocToolBarOptions : public ocOptionsPage
{
    wxDECLARE_DYNAMIC_CLASS(ocToolBarOptions);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID = 12225,
        ID_SMALL = 12209,
        ID_MEDIUM = 12210,
        ID_LARGE = 12211,
        ID_TOOLBARS = 12212,
        ID_NEW = 12213,
        ID_RENAME = 12214,
        ID_DELETE = 12215,
        ID_RESET = 12216,
        ID_RESET_ALL = 12217,
        ID_ADD = 12218,
        ID_REMOVE = 12219,
        ID_UP = 12220,
        ID_DOWN = 12221,
        ID_CATEGORY = 12222,
        ID_CONTENTS = 12410,
        ID_COMMANDS = 12234
    };

    ocToolBarOptions();
    ocToolBarOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    void CreateControls() override;
    void InitDialog() override;
    bool Validate() override;
    bool Apply() override;
    void Cancel() override;
    static bool ShowToolTips() { return true; }

    // Asks for a toolbar's name until one is acceptable; empty when the user cancels. With an
    // empty `initial` (a new toolbar) a name in use, in any letter case, is refused.
    wxString ToolbarName(wxString title, wxString initial);
    // The toolbar state of the selected row of the toolbar list, or null.
    ocToolBarState* SelectedToolbar() const;

    int m_IconSize;
    wxStaticBitmap* m_SizePictures[3];
    wxCheckListBox* m_ToolBarList;
    ocFieldBox* m_Contents;
    wxChoice* m_Category;
    ocFieldBox* m_Commands;

protected:
    void OnIconSize(wxCommandEvent& event);
    void OnToolbarDoubleClicked(wxCommandEvent& event);
    void OnToolbarSelected(wxCommandEvent& event);
    void OnToolbarToggled(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnRename(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnResetAll(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnMove(wxCommandEvent& event);
    void OnCategory(wxCommandEvent& event);
    void OnUserToolbarUpdate(wxUpdateUIEvent& event);
    void OnResetUpdate(wxUpdateUIEvent& event);
    void OnAddUpdate(wxUpdateUIEvent& event);
    void OnContentsRowUpdate(wxUpdateUIEvent& event);

private:
    // A command's row goes into `list` at `position`; with `commands` its id goes into that list
    // at the same position.
    static void InsertCommandRow(ocFieldBox* list, int position, int id, wxArrayInt* commands);
    // Shows command `id` in an existing row: its text, picture and id.
    static void DescribeRow(ocFieldBox* list, int row, int id);
    static int RowCommand(const ocFieldBox* list, int row);
    static void SetUpCommandList(ocFieldBox* list);
    // The contents list shows the selected toolbar's commands, or nothing.
    void FillContents();
    void FillCommands();
    // Whether the frame shows the toolbar; without a frame, whether its state says so.
    static bool IsShown(ocToolBarState* state);
    // The frame's toolbar for `state` made again from it, where there is a frame.
    static void RebuildToolbar(ocToolBarState* state);
    static void ShowToolbar(ocToolBarState* state, int show);
    static void UpdateLayout();
    static void RemakeToolbarMenu();
};
