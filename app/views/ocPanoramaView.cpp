#include "views/ocPanoramaView.h"

#include "frame/ocFrame.h"

#include "decorations/ocActivatedWindow.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocPanoramaView, wxView);

ocPanoramaView::~ocPanoramaView()
{
    if (ocFrame* frame = dynamic_cast<ocFrame*>(GetFrame()))
        frame->Reset();
}

bool ocPanoramaView::OnCreate(wxDocument* doc, long)
{
    ocFrame* frame = dynamic_cast<ocFrame*>(app->m_mainFrame);
    SetFrame(frame);
    if (frame)
        frame->m_Doc = dynamic_cast<ocPanoramaDoc*>(doc);
    doc->UpdateAllViews(nullptr, nullptr);
    return true;
}

void ocPanoramaView::OnDraw(wxDC*)
{
}

void ocPanoramaView::OnUpdate(wxView* sender, wxObject* hint)
{
    ocActivatedWindow::UpdateAllWindows(sender, hint);
}

void ocPanoramaView::OnChangeFilename()
{
    ocPanoramaDoc* doc = dynamic_cast<ocPanoramaDoc*>(GetDocument());
    wxWindow* frame = GetFrame();
    if (!doc || !frame)
        return;
    wxString name;
    doc->GetPrintableName(name);
    if (!doc->m_NotesTitle.empty())
    {
        wxString title = doc->m_NotesTitle;
        title.Replace("\n", " - ");
        title.Replace("\r", "");
        name += " - " + title;
    }
    frame->SetLabel(wxTheApp->GetAppDisplayName() + " - " + name);
}
