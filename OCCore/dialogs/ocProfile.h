// The base of the tool dialogs: a dialog that edits the settings of one tool, loads them from and
// stores them into the document, and saves and loads them as named settings profiles in the
// configuration store ("/Profiles/<profile>/<tool>/<key>"). Each tool's dialog reopens where the
// user last left it while the program runs.
#pragma once

#include "dialogs/ocLocalizedDialog.h"
#include "image/ocImage.h"
#include "services/ocCoreApi.h"

#include <wx/list.h>
#include <wx/timer.h>

class ocActivatedWindow;
class ocPanoramaDoc;
class wxComboBox;
class wxStaticBoxSizer;

struct ProfilePosition
{
    wxString key;
    int x;
    int y;
};
WX_DECLARE_LIST_WITH_DECL(ProfilePosition, ListOfProfilePositions, class OCCORE_API);

class OCCORE_API ocProfile : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocProfile);
    wxDECLARE_EVENT_TABLE();

public:
    // Ids of the profile box's controls in every derived dialog's layout.
    enum
    {
        ID_PROFILE_COMBO = 24,
        ID_SAVE_PROFILE = 25
    };

    ocProfile();
    // `profile` is empty in normal use; otherwise the path ("Profiles/<name>") of the profile the
    // dialog edits instead of the document.
    ocProfile(unsigned int helpId, wxString tool, wxString profile);

    void InitDialog() override;
    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    // Called by the derived dialog once it has built its profile box.
    void CreateControls(wxStaticBoxSizer* box, wxComboBox* combo);

    // The document contract: derived dialogs move their settings and then call these.
    virtual void LoadFromDocument(ocPanoramaDoc* doc);
    virtual void LoadFromProfile(wxString profile);
    virtual void SaveToDocument(ocPanoramaDoc* doc);
    virtual void SaveToProfile(wxString profile);
    virtual void DeleteFromProfile(wxString profile);

    virtual void SetDoc(ocPanoramaDoc* doc);
    virtual ocPanoramaDoc* GetDoc();
    virtual void SetProfile(wxString profile);
    virtual wxString GetProfile();
    virtual void SetSource(ocImage* source);
    virtual ocImage* GetSource();
    virtual void SetSources(const ListOfImages* sources);
    virtual const ListOfImages* GetSources();
    virtual void SetWindow(ocActivatedWindow* window);
    virtual ocActivatedWindow* GetWindow();

    // Built-in profiles are stored under their English names and shown translated.
    static wxString GetEnglishProfileName(wxString name);
    static wxString GetLocalizedProfileName(wxString name);
    static wxString GetLocalizedTool(wxString tool);
    wxString GetLocalizedTool();
    static bool ProfileHasSettingsForTool(wxString profile, wxString tool);
    static void DeleteToolFromProfile(wxString profile, wxString tool);

    // Whether an English profile name can name a group under "/Profiles": not empty, without "/"
    // or "\", not beginning with "." and without control characters.
    static bool IsSafeProfileName(const wxString& name);
    // Shows why `name` cannot be used as a profile name.
    static void RefuseProfileName(wxWindow* parent, const wxString& name);

    // The remembered position of this dialog's tool (or title), for the life of the program.
    void SetPosition(int x, int y);
    ProfilePosition* GetPosition();

    bool GetProfileBool(wxString section, wxString key, bool def);
    int GetProfileInt(wxString section, wxString key, int def);
    double GetProfileFloat(wxString section, wxString key, double def);
    wxString GetProfileString(wxString section, wxString key, wxString def);
    void WriteProfileBool(wxString section, wxString key, bool value);
    void WriteProfileInt(wxString section, wxString key, int value);
    void WriteProfileFloat(wxString section, wxString key, double value);
    void WriteProfileString(wxString section, wxString key, wxString value);

    static const wxString FactoryProfile;
    static const wxString NewProjectProfile;
    static ListOfProfilePositions Position;

    ocPanoramaDoc* m_doc;
    ocImage* m_source;
    const ListOfImages* m_sources;
    ocActivatedWindow* m_window;
    wxString m_profile;
    bool m_initialised;
    wxTimer m_timer;
    wxStaticBoxSizer* m_profileBox;
    wxComboBox* m_profileCombo;
    wxString m_tool;
    wxString m_positionKey;

protected:
    void OnSelectProfile(wxCommandEvent& event);
    void OnSaveprofile(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnMove(wxMoveEvent& event);

    // What OK does first: validates and takes the controls' values, then stores them into the
    // document and, when editing one, the profile. False when validation failed.
    bool StoreSettings();

private:
    ProfilePosition* FindPosition();
};
