// The "Profile organizer": lists the named settings profiles, loads a whole profile into the
// document or saves every tool's settings from the document into one, deletes a profile, and per
// tool shows whether the selected profile holds its settings, deletes them, or edits them in the
// tool's own dialog. The two built-in profiles cannot be deleted; the factory one not changed.
#pragma once

#include "dialogs/ocProfile.h"

#include <vector>

class ocPanoramaDoc;
class ocTextCtrl;
class wxListBox;

class ocProfileOrganizer : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocProfileOrganizer);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12276,
        ID_NAME = 30,
        ID_LIST = 31,
        ID_LOAD = 12274,
        ID_SAVE = 25,
        ID_DELETE = 12275,
        ID_TOOLS = 12281,
        ID_MARK = 9000,    // + row
        ID_TOOL = 9100,    // + row
        ID_DELETE_TOOL = 9200,
        ID_EDIT_TOOL = 9300
    };

    struct Tool
    {
        wxString name;  // English: also the tool's group in a profile
        int id;         // a built-in dialog's help id, or an extension's index
    };

    ocProfileOrganizer();
    ocProfileOrganizer(ocPanoramaDoc* doc, wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    void InitDialog() override;
    bool TransferDataFromWindow() override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    static bool ShowToolTips() { return true; }
    static wxBitmap GetBitmapResource(const wxString& name);

    // The list of stored profiles, with the displayed name selected when it is there.
    void LoadProfileList();
    // Enables the controls for the profile of this English name.
    void EnableFor(const wxString& name);

    static bool CompareTools(const Tool& a, const Tool& b);

    std::vector<Tool> m_Tools;
    wxString m_ProfileName;
    wxString m_EnglishName;
    ocTextCtrl* m_NameField;
    wxListBox* m_List;

protected:
    void OnDeleteSettings(wxCommandEvent& event);
    void OnEditSettings(wxCommandEvent& event);
    void OnProfileTextUpdated(wxCommandEvent& event);
    void OnProfileTextEnter(wxCommandEvent& event);
    void OnProfileListSelected(wxCommandEvent& event);
    void OnLoadprofile(wxCommandEvent& event);
    void OnSaveprofile(wxCommandEvent& event);
    void OnDeleteprofile(wxCommandEvent& event);

private:
    wxString ProfilePath() const { return "Profiles/" + m_EnglishName; }
    // False, after telling the user, when the typed name cannot become a settings group.
    bool NameUsable();
    void SelectDisplayedName();
    // The tool's dialog in profile mode, or null when the tool has none.
    ocProfile* MakeToolDialog(const Tool& tool, const wxString& path, const wxPoint& position);
};
