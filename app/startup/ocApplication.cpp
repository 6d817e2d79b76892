#include "startup/ocApplication.h"

#include <wx/docview.h>
#include <wx/menu.h>

ocApplication::ocApplication()
{
    m_interactive = true;
    m_docManager = nullptr;
    m_adviceMenu = nullptr;
    m_imageMenu = nullptr;
    m_stitchMenu = nullptr;
    m_thumbImageMenu = nullptr;
}

ocApplication::~ocApplication()
{
    delete m_docManager;
    m_docManager = nullptr;
    delete m_adviceMenu;
    delete m_imageMenu;
    delete m_stitchMenu;
    delete m_thumbImageMenu;
    m_adviceMenu = m_imageMenu = m_stitchMenu = m_thumbImageMenu = nullptr;
}

bool ocApplication::OnInit()
{
    if (strCoreVersion != "5.2")
        return false;
    // Files named on the command line arrive as open requests, like the desktop's.
    for (int i = 1; i < argc; ++i)
        MacOpenFile(argv[i]);
    return true;
}

void ocApplication::ProcessingComplete()
{
    m_runStart = wxDefaultDateTime;
    m_previousCall = wxDefaultDateTime;
    m_bellOn = false;
    m_bellClicked = false;
}

void ocApplication::DestroyingFrame(wxDocParentFrame* frame)
{
    ocApp::DestroyingFrame(frame);
}
