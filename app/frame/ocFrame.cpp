// The main frame's construction, closing and command table.
#include "frame/ocFrame.h"

#include "frame/ocCommandIds.h"
#include "frame/ocToolBar.h"
#include "dialogs/ocColorTool.h"
#include "views/ocHistogram.h"
#include "startup/ocApplication.h"

#include "dialogs/ocLocalizedDialog.h"
#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Trace.h"

#include <wx/config.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/sysopt.h>

#include <cmath>

wxIMPLEMENT_CLASS(ocFrame, wxDocParentFrame);

wxBEGIN_EVENT_TABLE(ocFrame, wxDocParentFrame)
    EVT_UPDATE_UI(wxID_EXIT, ocFrame::OnUpdateOculithMenuItems)
    EVT_MENU(ocID_RESET_TO_ENGLISH, ocFrame::OnEnglish)
    EVT_MENU(ocID_TIMERS, ocFrame::OnTimers)
    EVT_UPDATE_UI(wxID_PREFERENCES, ocFrame::OnUpdateOculithMenuItems)
    EVT_UPDATE_UI(wxID_ABOUT, ocFrame::OnUpdateOculithMenuItems)
    EVT_MAXIMIZE(ocFrame::OnMaximize)
    EVT_MOVE(ocFrame::OnMove)
    EVT_SIZE(ocFrame::OnSize)
    // The stitching wizard.
    EVT_OC(ocEVT_OC_WIZARDDONE, ocFrame::OnOC_WizardDone)
    EVT_OC(ocEVT_OC_WIZARDSTEP, ocFrame::OnOC_WizardStep)
    EVT_OC(ocEVT_OC_WIZARDSHOW, ocFrame::OnOC_WizardShow)
    EVT_MENU(ocID_STITCH_WIZARD, ocFrame::OnStitchWizard)
    EVT_MENU_RANGE(ocID_WIZARD_IMPORT, ocID_WIZARD_PREVIEW, ocFrame::OnRestartWizard)
    EVT_UPDATE_UI_RANGE(ocID_WIZARD_IMPORT, ocID_WIZARD_PREVIEW, ocFrame::OnUpdateRestartWizard)
    EVT_UPDATE_UI(ocID_RESTART_WIZARD, ocFrame::OnUpdateRestartWizard)
    EVT_IDLE(ocFrame::OnIdle)
    // Toolbar layout.
    EVT_MENU_RANGE(ocID_FIRST_TOOLBAR, ocID_LAST_TOOLBAR, ocFrame::OnViewToolbar)
    EVT_UPDATE_UI_RANGE(ocID_FIRST_TOOLBAR, ocID_LAST_TOOLBAR, ocFrame::OnUpdateViewToolbar)
    EVT_MENU(ocID_STATUS_BAR, ocFrame::OnViewStatusbar)
    EVT_UPDATE_UI(ocID_STATUS_BAR, ocFrame::OnUpdateViewStatusbar)
    EVT_AUI_PERSPECTIVE(ocFrame::OnPerspective)
wxEND_EVENT_TABLE()

const double ocFrame::m_ZoomTable[34] = {
    30, 25, 20, 17, 15, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1.0 / 2,
    1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7, 1.0 / 8, 1.0 / 9, 1.0 / 10, 1.0 / 11, 1.0 / 12, 1.0 / 14,
    1.0 / 17, 1.0 / 20, 1.0 / 25, 1.0 / 33, 1.0 / 50, 1.0 / 100,
};

const ImageRotation ocFrame::m_aImportRotationDropdown[4] = {0, 1, 3, 2};

namespace
{
const unsigned int kManagerFlags = 25;
}  // namespace

ocFrame::ocFrame(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                 const wxSize& size, long style, const wxString& name)
    : wxDocParentFrame(manager, parent, id, title, pos, size, style | wxTAB_TRAVERSAL, name),
      m_Manager(nullptr, kManagerFlags)
{
    m_Constructing = true;
    m_Manager.SetFrame(this);
    // Bound after the document frame's own close handler, so this one runs first and may refuse.
    Bind(wxEVT_CLOSE_WINDOW, &ocFrame::OnCloseWindow, this);
    wxSystemOptions::SetOption("msw.remap", 1);
    Create(manager, parent, id, title, pos, size, style);
    m_Constructing = false;
}

bool ocFrame::Create(wxDocManager*, wxFrame*, wxWindowID, const wxString&, const wxPoint& pos, const wxSize&,
                     long)
{
    const bool constructing = m_Constructing;
    m_Constructing = true;
    m_Splitter = nullptr;
    m_StatusBar = nullptr;
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);

    CreateControls();
    SetIcon(GetIconResource("toolbar_bitmaps/approve.xpm"));

    Centre(wxBOTH);
    if (pos != wxDefaultPosition)
        Move(pos);

    AddExtensionMenuItems();
    m_ColorTool = new ocColorTool(nullptr, this, wxString(), wxDefaultPosition);
    m_Histogram = new ocHistogram(this);
    m_MouseMode = 0;
    m_ZoomIndex = ClosestZoomIndex(1.0);

    TransferDataToWindow();
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    m_Constructing = constructing;
    return true;
}

void ocFrame::CreateControls()
{
    const bool constructing = m_Constructing;
    m_Constructing = true;

    SetMenuBar(CreateMenuBar());

    m_Splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_3DSASH | wxSP_3DBORDER | wxSP_NO_XP_THEME | wxBORDER_NONE, "splitter");
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_Splitter, 1, wxEXPAND);
    SetSizer(sizer);

    m_StatusBar = new wxStatusBar(this, ocID_STATUS_BAR_WINDOW, wxSTB_SIZEGRIP | wxBORDER_NONE, wxPanelNameStr);
    m_StatusBar->SetFieldsCount(2);
    SetStatusBar(m_StatusBar);

    m_Splitter->SetMinimumPaneSize(1);
    m_Splitter->SetSashPosition(100, true);

    SetHotkeyLabels();
    AddOptionalHelpItems();
    ocToolBar::SetupToolBarIcons();
    ReadImportRotation();
    SetImportToolIcon(m_ImportRotation);
    m_ZoomIndex = 0;
    LoadRecentFiles();
    LoadToolbarsFromRegistry();
    LoadToolbars();

    m_Constructing = constructing;
}

ocFrame::~ocFrame()
{
    if (m_Wizard)
        WizardDone();
    // The toolbar windows go with the frame; their states outlive it.
    for (ocToolBarState* state : ocToolBar::ToolBars)
        state->m_window = nullptr;
    if (app)
        app->DestroyingFrame(this);
    m_Manager.UnInit();
    // The image windows, destroyed after the frame, must not find the tool windows any more.
    delete m_Histogram;
    m_Histogram = nullptr;
    delete m_ColorTool;
    m_ColorTool = nullptr;
    m_ResultImage = nullptr;
    m_AdviceImageA = nullptr;
    m_AdviceImageB = nullptr;
    m_AdvicePanorama = nullptr;
    m_StepPanel = nullptr;
    m_WizardPreview = nullptr;
    m_WizardRestarted = false;
    m_WizardSharpened = nullptr;
    m_WizardResized = nullptr;
    m_WizardCropped = nullptr;
    if (ocTiming* timing = pTiming->GetWindow())
        delete timing;
    pTiming->SetWindow(nullptr);
}

int ocFrame::ClosestZoomIndex(double scale)
{
    int closest = 0;
    double distance = 1000;
    for (int i = 0; i < static_cast<int>(WXSIZEOF(m_ZoomTable)); ++i)
        if (std::fabs(m_ZoomTable[i] - scale) < distance)
        {
            distance = std::fabs(m_ZoomTable[i] - scale);
            closest = i;
        }
    return closest;
}

void ocFrame::ReadImportRotation()
{
    m_ImportRotation = app->GetProfileInt("Settings/Import", "rotation", 0);
    // A rotation outside the four selects the first entry.
    m_ImportRotationIndex = 0;
    for (int i = 0; i < 4; ++i)
        if (m_aImportRotationDropdown[i] == m_ImportRotation)
        {
            m_ImportRotationIndex = i;
            break;
        }
    m_LockRotation = app->GetProfileBool("Settings/Import", "lock rotation", false);
}

void ocFrame::LoadRecentFiles()
{
    wxDocManager* manager = GetDocumentManager();
    const int file = GetMenuBar()->FindMenu(_("&File"));
    wxConfigBase* config = wxConfigBase::Get();
    if (!manager || file == wxNOT_FOUND || !config)
        return;
    manager->FileHistoryUseMenu(GetMenuBar()->GetMenu(static_cast<size_t>(file)));
    config->SetPath("/Recent File List");
    manager->FileHistoryLoad(*config);
    config->SetPath("/");
}

wxWindow* ocFrame::GetDefaultItem() const
{
    return m_DefaultItem;
}

wxWindow* ocFrame::SetDefaultItem(wxWindow* item)
{
    wxWindow* previous = m_DefaultItem;
    m_DefaultItem = item;
    return previous;
}

bool ocFrame::ShowToolTips()
{
    return true;
}

void ocFrame::Reset()
{
    if (m_Doc)
        m_Doc->Modify(false);
    m_Doc = nullptr;
    if (m_Histogram)
    {
        m_Histogram->SetDoc(nullptr);
        m_Histogram->SetWindow(nullptr);
        m_Histogram->Show(false);
    }
    if (m_ColorTool)
    {
        m_ColorTool->SetDoc(nullptr);
        m_ColorTool->SetWindow(nullptr);
        m_ColorTool->Show(false);
    }
    m_IdleChecked = false;
    m_ZoomIndex = ClosestZoomIndex(1.0);
}

void ocFrame::OnCloseWindow(wxCloseEvent& event)
{
    // Closing would lose changes a dialog still holds, or cut a running operation short.
    if (ocLocalizedDialog::UnappliedChangesExcept(nullptr) || app->Progressing())
    {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    Cor_TraceOff(false);
    event.Skip();
}

void ocFrame::OnUpdateOculithMenuItems(wxUpdateUIEvent& event)
{
    event.Enable(!ocLocalizedDialog::UnappliedChangesExcept(nullptr) && !app->Progressing());
}

void ocFrame::OnEnglish(wxCommandEvent&)
{
    if (ocApplication* application = ocApplication::Get())
        application->SetLanguage("en_US", nullptr);
}

void ocFrame::OnTimers(wxCommandEvent&)
{
    if (ocTiming* timing = pTiming->GetWindow())
    {
        timing->Show(true);
        timing->Raise();
    }
}
