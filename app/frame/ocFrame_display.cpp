// What the frame shows: the share of the centre splitter that the thumbnail strips get, the image
// made current in the image window and the zoom that fits its height, the colour tool put away
// before another image is shown, and the web preview page.
#include "frame/ocFrame.h"

#include "dialogs/ocColorTool.h"
#include "views/ocPanoramaWindow.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizard.h"

#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "image/ocImage.h"
#include "services/CoreGlobals.h"
#include "services/ocApp.h"

#include <wx/sizer.h>
#include <wx/splitter.h>

void ocFrame::DockContentPane()
{
    // The centre splitter goes from the frame's own sizer into the docking manager's centre.
    GetSizer()->Detach(m_Splitter);
    wxPaneInfo content;
    content.CenterPane();
    content.name = "content";
    m_Manager.AddPane(m_Splitter, content);
    m_Manager.Update();
}

void ocFrame::ShowComputedThumbnails()
{
    if (m_Splitter && m_Splitter->IsSplit())
        m_Splitter->SetSashPosition(ComputedThumbnailHeight + 61);
}

void ocFrame::HideComputedThumbnails()
{
    if (m_Splitter && m_Splitter->IsSplit())
        m_Splitter->SetSashPosition(1);
}

void ocFrame::HideImportedThumbnails()
{
    if (m_Splitter && m_Splitter->IsSplit())
        m_Splitter->SetSashPosition(m_Splitter->GetClientSize().GetHeight());
}

void ocFrame::ZoomHeight(bool atMostActual)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    ocImage* image = window ? window->GetCurrentImage() : nullptr;
    if (!image || image->m_Height <= 0)
        return;
    const double fit = static_cast<double>(window->GetClientSize().GetHeight()) / image->m_Height;
    int index = static_cast<int>(WXSIZEOF(m_ZoomTable)) - 1;
    for (int i = 0; i < static_cast<int>(WXSIZEOF(m_ZoomTable)); ++i)
        if (m_ZoomTable[i] <= fit && (!atMostActual || m_ZoomTable[i] <= 1))
        {
            index = i;
            break;
        }
    m_ZoomIndex = index;
    window->SetScale(m_ZoomTable[index]);
    window->SetScaleNormal(m_ZoomTable[index]);
}

bool ocFrame::ActivateImage(ocImage* image, ocImage* result)
{
    if (!image)
        return false;
    // These pages own the image window while they are shown.
    if (ocWiz* page = m_Wizard ? m_Wizard->GetActivePage() : nullptr)
    {
        const int id = page->GetId();
        if (id == ocWiz::StitchPage || id == ocWiz::PreviewPage || id == ocWiz::FinishPage)
            return false;
    }
    if (!DeactivateResultImage(-1))
        return false;
    const PanoramaMode mode =
        dynamic_cast<ocPanoramaImage*>(image) ? PanoramaModePanorama : PanoramaModeSingleImage;
    if (!SetMode(mode, ChoiceKeep))
        return false;
    SetCurrentImage(image, result);
    return true;
}

void ocFrame::SetCurrentImage(ocImage* image, ocImage* result)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (!m_Doc || !image || !window)
        return;
    window->SetCurrentImage(image);
    m_ResultImage = result;
}

bool ocFrame::HideColorTool()
{
    if (m_ColorTool && m_ColorTool->IsShown())
        m_ColorTool->Show(false);
    return true;
}

void ocFrame::DoPreview()
{
    if (!m_HtmlPreviewFile.empty())
        app->OpenWebPage(m_HtmlPreviewFile);
}
