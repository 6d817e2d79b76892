#include "startup/ocApplication.h"

#include "services/Cor_Trace.h"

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

extern "C" const char* const Oculith_BuildString = "{Oculith.2009.01.06.5.2.02760}";

bool ocApplication::OnInit()
{
    Cor_TraceStart();
    if (strCoreVersion != "5.2")
        return false;
    ocApp::OnInit(wxString(Oculith_BuildString));
    m_soundEnabled = GetProfileBool("Settings/Sounds", "play completion sound", true);
    m_soundDelay = GetProfileInt("Settings/Sounds", "after seconds", 30);
    m_soundFile = GetProfileString("Settings/Sounds", "sound file", wxString());
    // Files named on the command line arrive as open requests, like the desktop's.
    for (int i = 1; i < argc; ++i)
        MacOpenFile(argv[i]);
    // Without a main window there is nothing to run: end cleanly instead of waiting for the hang
    // watchdog.
    if (!m_mainFrame)
        CallAfter([this] { ExitMainLoop(); });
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
