// Where the frame's centre splitter is docked, and the web preview page.
#include "frame/ocFrame.h"

#include "services/ocApp.h"

#include <wx/sizer.h>

void ocFrame::DockContentPane()
{
    // The centre splitter goes from the frame's own sizer into the docking manager's centre.
    GetSizer()->Detach(m_Splitter);
    wxPaneInfo content;
    content.CenterPane();
    content.name = "content";
    // The picture keeps its third of the window below the strip of computed images: the strip
    // yields down to its least height, and the sash stays.
    content.min_size = wxSize(1, m_Splitter->Overhead());
    m_Manager.AddPane(m_Splitter, content);
    m_Manager.Update();
}

void ocFrame::DoPreview()
{
    if (!m_HtmlPreviewFile.empty())
        app->OpenWebPage(m_HtmlPreviewFile);
}
