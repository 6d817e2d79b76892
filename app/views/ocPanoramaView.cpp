/*
 * Binds a project document to the application's main frame when the view is created and resets
 * that frame when the view is destroyed. In between, updates go straight to the activated windows,
 * OnDraw stays empty, and a change of filename rebuilds the frame's title. Both accessors cast and
 * give null on a mismatch, so their results are tested before use.
 */
#include "views/ocPanoramaView.h"

#include "views/ocHistogram.h"
#include "dialogs/ocColorTool.h"
#include "frame/ocFrame.h"

#include "decorations/ocActivatedWindow.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocPanoramaView, wxView);

ocPanoramaView::~ocPanoramaView()
{
    if (ocFrame* frame = Frame())
        frame->Reset();
}

ocPanoramaDoc* ocPanoramaView::Doc()
{
    return dynamic_cast<ocPanoramaDoc*>(GetDocument());
}

ocFrame* ocPanoramaView::Frame()
{
    return dynamic_cast<ocFrame*>(GetFrame());
}

bool ocPanoramaView::OnCreate(wxDocument* doc, long)
{
    ocFrame* frame = dynamic_cast<ocFrame*>(app->m_mainFrame);
    SetFrame(frame);
    if (frame)
    {
        ocPanoramaDoc* document = dynamic_cast<ocPanoramaDoc*>(doc);
        frame->m_Doc = document;
        if (frame->m_ColorTool)
            frame->m_ColorTool->SetDoc(document);
        if (frame->m_Histogram)
            frame->m_Histogram->SetDoc(document);
        frame->SetMode(PanoramaModeThumbnails, ChoiceKeep);
    }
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
    ocPanoramaDoc* doc = Doc();
    wxWindow* frame = GetFrame();
    if (!doc || !frame)
        return;
    wxString name;
    doc->GetPrintableName(name);
    if (!doc->m_NotesTitle.empty())
    {
        wxString title = doc->m_NotesTitle;
        // Puts a title of several lines on one: "A\r\nB" becomes "A\r - B" here, and dropping the
        // "\r" leaves "A - B".
        title.Replace("\n", " - ");
        title.Replace("\r", "");
        name += " - " + title;
    }
    frame->SetLabel(app->GetAppDisplayName() + " - " + name);
}
