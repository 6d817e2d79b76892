// The frame's modeless colour tool ("Color tool"): it holds the correction the user is working on
// and applies it to the document: every change at once as a preview of the image windows, and, two
// seconds after the last change, as the document's final colour.
#pragma once

#include "dialogs/ocProfile.h"
#include <wx/frame.h>
#include "stages/ocColorCorrection.h"

class ocColorTool : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocColorTool);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_COLOR_TOOL = 12001,
        ID_FINAL_TIMER = 1017
    };

    ocColorTool();
    // Created hidden; `profile` is empty in document mode.
    ocColorTool(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& pos);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | wxFRAME_TOOL_WINDOW) override;
    // Hiding with unapplied changes sends the final colour and asks whether to keep them; false
    // when the user cancels.
    bool Show(bool show = true) override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;

    // Takes the correction (a copy) and previews it in the document; `final` has the document's
    // final colour follow two seconds later.
    virtual void SetColor(const ocColorCorrection* correction, bool final);
    virtual ocColorCorrection* GetColor() { return &m_Color; }
    // Applies what is pending at once.
    void AcceptChanges();

private:
    bool DocumentMode() const { return m_doc && m_profile.empty(); }
    void StartFinalTimer();
    void SendFinalUpdate(wxTimerEvent& event);
    void SendFinal();
    // Puts the document's correction back to the one it had when the tool was shown.
    void RevertDocument();

    ocColorCorrection m_Color;
    ocColorCorrection m_Revert;
    wxTimer m_FinalTimer;
};
