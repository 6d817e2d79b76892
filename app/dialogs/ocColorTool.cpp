#include "dialogs/ocColorTool.h"

#include "decorations/ocActivatedWindow.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocColorTool, ocProfile);

wxBEGIN_EVENT_TABLE(ocColorTool, ocProfile)
    EVT_TIMER(ocColorTool::ID_FINAL_TIMER, ocColorTool::SendFinalUpdate)
wxEND_EVENT_TABLE()

ocColorTool::ocColorTool() : ocProfile(ID_COLOR_TOOL, "Color tool", wxString())
{
    m_FinalTimer.SetOwner(this, ID_FINAL_TIMER);
}

ocColorTool::ocColorTool(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& pos)
    : ocProfile(ID_COLOR_TOOL, "Color tool", profile)
{
    m_FinalTimer.SetOwner(this, ID_FINAL_TIMER);
    m_doc = doc;
    Create(parent, ID_COLOR_TOOL, "Color tool", pos);
    if (doc)
        LoadFromDocument(doc);
}

bool ocColorTool::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                         long style)
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    ocProfile::Create(parent, id, title, pos, size, style);
    return true;
}

void ocColorTool::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_Color.LoadFrom(&doc->m_ColorCorrection);
    if (!IsShown())
        m_Revert.LoadFrom(&doc->m_ColorCorrection);
    ocProfile::LoadFromDocument(doc);
}

void ocColorTool::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_ColorCorrection.LoadFrom(&m_Color);
    ocProfile::SaveToDocument(doc);
}

void ocColorTool::SetColor(const ocColorCorrection* correction, bool final)
{
    if (m_Color.Equals(correction) && !final)
        return;
    m_Color.LoadFrom(correction);
    m_unappliedChanges = true;
    if (!DocumentMode())
        return;
    ocColorCorrection& documentColor = m_doc->m_ColorCorrection;
    if (!documentColor.Equals(&m_Color))
    {
        documentColor.LoadFrom(&m_Color);
        documentColor.Compute();
        m_doc->Modify(true);
        m_doc->ColorPreview();
    }
    if (final)
        StartFinalTimer();
}

void ocColorTool::StartFinalTimer()
{
    if (!m_FinalTimer.Start(2000, wxTIMER_ONE_SHOT))
        SendFinal();
}

void ocColorTool::SendFinal()
{
    if (DocumentMode())
        m_doc->ColorFinal();
}

void ocColorTool::SendFinalUpdate(wxTimerEvent&)
{
    SendFinal();
    m_FinalTimer.Stop();
}

void ocColorTool::AcceptChanges()
{
    m_FinalTimer.Stop();
    m_unappliedChanges = false;
    if (m_doc)
        m_doc->ColorFinal();
}

void ocColorTool::RevertDocument()
{
    ocColorCorrection& documentColor = m_doc->m_ColorCorrection;
    documentColor.LoadFrom(&m_Revert);
    documentColor.Compute();
    m_doc->ColorFinal();
}

bool ocColorTool::Show(bool show)
{
    if (!show && IsShown() && m_unappliedChanges && m_doc)
    {
        m_FinalTimer.Stop();
        SendFinal();
        const wxString question = ApplyQ();
        const int answer = question.empty() ? wxID_YES
                                            : app->MessageBox(Cor_Message(question), wxYES_NO | wxCANCEL | wxICON_QUESTION,
                                                              wxID_YES);
        if (answer == wxID_YES)
            SendFinal();
        else if (answer == wxID_NO)
            RevertDocument();
        else
            return false;
        m_unappliedChanges = false;
    }
    if (show && !IsShown() && m_doc)
        m_Revert.LoadFrom(&m_doc->m_ColorCorrection);
    const bool was = IsShown();
    ocProfile::Show(show);
    if (was != show && m_window)
        m_window->DoOnActivate();
    return true;
}
