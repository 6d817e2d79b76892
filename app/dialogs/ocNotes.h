// The notes editor: a title and a free-text description, in a resizable dialog that remembers
// its size. It edits copies; its openers store the results after OK, through the two helpers
// below for an image's notes and the project's.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

class ocImage;
class ocPanoramaDoc;
class wxSizeEvent;

class ocNotes : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocNotes);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12168,
        ID_TITLE = 12169,
        ID_DESCRIPTION = 12170,
    };

    ocNotes(wxString caption, wxString title, wxString description, int width, int height, wxWindow* parent);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    static bool ShowToolTips() { return true; }

    // Edit the notes of an image ("Notes for %1 image") or of the project ("Project notes"); after
    // OK the title, the description and the editor's size are stored back. True after OK; the
    // caller then marks the document modified.
    static bool EditImageNotes(ocImage* image, wxWindow* parent);
    static bool EditProjectNotes(ocPanoramaDoc* doc, wxWindow* parent);

    wxString m_Caption;
    wxString m_Description;
    wxString m_Title;
    int m_Width;
    int m_Height;
    // Whether the user resized the editor: only then is its size a choice to remember.
    bool m_ResizedByUser = false;

protected:
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnOk(wxCommandEvent& event);
};
