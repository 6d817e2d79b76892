/*
 * Adds up the time spent in numbered stages and shows the sums in a window or prints them as a
 * tab-separated report. Code brackets its work with Start and Stop through pTiming; a Stop also
 * refreshes the window if one is showing. The window registers itself with the timers when created
 * and withdraws when destroyed. The wizard remainder is derived, not measured, so it is computed
 * again before being shown or printed.
 */
#include "dialogs/ocTiming.h"

#include "dialogs/ocScreenFit.h"
#include "dialogs/ocScrollRoom.h"
#include "dialogs/ocTextCtrl.h"
#include "services/Cor_MemUsage.h"
#include "services/Cor_Text.h"
#include "services/ocWorkerPool.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace
{
long long SystemMilliseconds()
{
    return wxDateTime::UNow().GetValue().GetValue();
}

bool IsStage(int stage)
{
    return stage >= 0 && stage < ocStageTimers::StageCount;
}

struct TimingRow
{
    // Not the same as the row: stages 8, 16 and 18 have no row, so row 8 shows stage 9.
    int stage;
    const char* label;  // catalogue key of the window's label, perhaps with a context
};

// Row 2's label is assembled from the pieces of its formula when the controls are made.
const TimingRow kRows[ocTiming::RowCount] = {
    {0, wxTRANSLATE("Wizard")},
    {1, nullptr},
    {2, wxTRANSLATE("Stitch")},
    {3, wxTRANSLATE("Read")},
    {4, wxTRANSLATE("Crop")},
    {5, wxTRANSLATE("Warp")},
    {6, wxTRANSLATE("Resample")},
    {7, wxTRANSLATE("Decimate")},
    {9, wxTRANSLATE("Align")},
    {10, wxTRANSLATE("Final align")},
    {11, wxTRANSLATE("timer~Fine tune")},
    {12, wxTRANSLATE("Render")},
    {13, wxTRANSLATE("Render blend")},
    {14, wxTRANSLATE("Refine focal length")},
    {15, wxTRANSLATE("Refine barrel correction")},
    {17, wxTRANSLATE("Resize")},
    {19, wxTRANSLATE("Enhance")},
    {20, wxTRANSLATE("Improve quality")},
    {21, wxTRANSLATE("Write")},
};

// What PrintResults writes for stages 2 to 21.
const char* const kPrintedLabels[] = {
    wxTRANSLATE("Stitch"), wxTRANSLATE("Read"), wxTRANSLATE("Crop"), wxTRANSLATE("Warp"),
    wxTRANSLATE("Resample"), wxTRANSLATE("Decimate"), wxTRANSLATE("Align stage 1"),
    wxTRANSLATE("Align stage 2"), wxTRANSLATE("Align stage 3"), wxTRANSLATE("Fine tune"),
    wxTRANSLATE("Render"), wxTRANSLATE("Render blend"), wxTRANSLATE("Refine focal length"),
    wxTRANSLATE("Refine barrel correction"), wxTRANSLATE("Refine falloff correction"), wxTRANSLATE("Resize"),
    wxTRANSLATE("Thumbnail"), wxTRANSLATE("Enhance"), wxTRANSLATE("Improve quality"), wxTRANSLATE("Write"),
};

ocStageTimers g_stageTimers;
}  // namespace

ocStageTimers* pTiming = &g_stageTimers;

ocStageTimers::ocStageTimers() : m_clock(&SystemMilliseconds), m_window(nullptr)
{
    for (int i = 0; i < StageCount; ++i)
    {
        // The depth decides whether a stage is running; the start mark has no meaning while the
        // depth is 0.
        m_start[i] = -1;
        m_depth[i] = 0;
        m_seconds[i] = 0;
    }
}

void ocStageTimers::SetClock(Clock clock)
{
    // A null clock brings back the system one. A replacement must count milliseconds, since Stop
    // divides by 1000.
    m_clock = clock ? clock : &SystemMilliseconds;
}

// Work measured inside a worker band is timed by the loop around it, on the calling thread.
void ocStageTimers::Start(int stage)
{
    if (!IsStage(stage) || ocWorkerPool::InBand())
        return;
    // Only the outermost Start sets the mark; nested ones just raise the depth, and each needs its
    // own Stop.
    if (m_depth[stage] == 0)
        m_start[stage] = m_clock();
    ++m_depth[stage];
}

void ocStageTimers::Stop(int stage)
{
    if (!IsStage(stage) || m_depth[stage] <= 0 || ocWorkerPool::InBand())
        return;
    const long long now = m_clock();
    // An inner Stop adds the time so far and moves the mark, so nested spans are not counted
    // twice. Starts at 0 and 1000 with stops at 3000 and 4000 add 3 s and then 1 s, 4 s in total.
    m_seconds[stage] += (now - m_start[stage]) / 1000.0;
    m_start[stage] = now;
    --m_depth[stage];
    if (m_window && m_window->IsInitialised() && m_window->IsShown())
    {
        m_window->TransferDataToWindow(true);
        // Paints at once, because the measured work may keep this thread from its event loop for a
        // while.
        m_window->Update();
    }
}

double ocStageTimers::Time(int stage) const
{
    return IsStage(stage) ? m_seconds[stage] : 0.0;
}

void ocStageTimers::DoTimingReset()
{
    // Only the sums are cleared. Marks and depths stay, so a stage still running keeps its pairing
    // with the coming Stop.
    for (double& seconds : m_seconds)
        seconds = 0;
    // Menu and Alt held down while Reset is pressed ask for the memory usage report as well.
    if (m_window && m_window->IsInitialised() && m_window->TransferDataToWindow(true) &&
        wxGetKeyState(WXK_MENU) && wxGetKeyState(WXK_ALT))
        Cor_MemUsageReport(nullptr, nullptr, false, false);
}

void ocStageTimers::ComputeWizardRest()
{
    // With 10 s for the wizard, 3 s reading and 2 s writing, 5 s remain. Reading and writing can
    // exceed the wizard's time, and the result is then held at 0.
    const double rest = m_seconds[StageWizard] - m_seconds[StageRead] - m_seconds[StageWrite];
    m_seconds[StageWizardRest] = rest < 0 ? 0 : rest;
}

// Returns what fputs gives, which is negative when writing fails.
int ocStageTimers::PrintResults(FILE* file, const wchar_t* title)
{
    ComputeWizardRest();
    wxString report = "\n";
    report << wxString::Format("%s\t%4.2f\n", title, m_seconds[StageWizard]);
    report << wxString::Format("%s -(%s + %s)\t%4.2f\n", title, _("Read"), _("Write"),
                               m_seconds[StageWizardRest]);
    // The label table begins at stage 2, hence the offset: stage 21 takes entry 19, the last.
    for (int stage = 2; stage <= StageWrite; ++stage)
        report << wxString::Format("%s\t%4.2f\n", wxGetTranslation(kPrintedLabels[stage - 2]),
                                   m_seconds[stage]);
    // The additional timers are numbered from 0 and listed only if they gathered time.
    for (int i = 0; i < StageCount - StageFirstTimer; ++i)
        if (m_seconds[StageFirstTimer + i] > 0)
            report << wxString::Format("%s %d\t%4.2f\n", _("Timer"), i,
                                       m_seconds[StageFirstTimer + i]);
    report << "\n";
    // UTF-8 bytes: the caller's stream may already be byte-oriented.
    return fputs(report.utf8_str(), file);
}

wxIMPLEMENT_DYNAMIC_CLASS(ocTiming, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocTiming, ocLocalizedDialog)
    EVT_BUTTON(ocTiming::ID_RESET, ocTiming::OnResetTiming)
    EVT_BUTTON(wxID_OK, ocTiming::OnOkClick)
wxEND_EVENT_TABLE()

ocTiming::ocTiming(wxWindow*) : ocLocalizedDialog(ID_TIMING), m_wizardLabel(nullptr), m_initialised(false), m_fields()
{
}

ocTiming::~ocTiming()
{
    // Another window may have registered since, and its registration must survive this one's end.
    if (pTiming->GetWindow() == this)
        pTiming->SetWindow(nullptr);
}

bool ocTiming::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style)
{
    m_wizardLabel = nullptr;
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    // Needs the body made by CreateControls, as it fits it at once. The lambda reads m_body anew
    // on later calls because the controls may have been replaced. Centring follows, once the size
    // is known.
    ocScreenFit::KeepBodyOnScreen(this, [this] { return m_body; });
    Centre(wxBOTH);
    // Registered last, so the timers never reach a window without fields.
    pTiming->SetWindow(this);
    return true;
}

void ocTiming::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // The timers scroll where the screen is too low for all of them.
    m_body = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    // A zero horizontal rate leaves vertical scrolling only, in steps of 10 pixels.
    m_body->SetScrollRate(0, 10);
    ocKeepScrollBarsInRoom(m_body);
    wxFlexGridSizer* grid = new wxFlexGridSizer(0, 2, 0, 0);
    grid->AddGrowableCol(0);
    wxBoxSizer* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(grid, 0, wxEXPAND | wxALL, 5);
    m_body->SetSizer(inner);
    top->Add(m_body, 1, wxEXPAND);
    for (int row = 0; row < RowCount; ++row)
    {
        wxStaticText* label = new wxStaticText(
            m_body, wxID_STATIC, kRows[row].label ? Cor_ContextTranslation(kRows[row].label) : wxString());
        grid->Add(label, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, 5);
        m_fields[row] = new ocTextCtrl(m_body, ID_FIRST_FIELD + row, wxString(), wxDefaultPosition,
                                       wxDefaultSize, wxTE_READONLY);
        grid->Add(m_fields[row], 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP, 5);
        // Found by stage and not by row number, so reordering the table does not break it; the
        // table must keep a row for this stage.
        if (kRows[row].stage == ocStageTimers::StageWizardRest)
            m_wizardLabel = label;
    }

    top->Add(new wxButton(this, ID_RESET, _("Reset")), 0, wxEXPAND | wxALL, 5);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    buttons->Realize();

    m_wizardLabel->SetLabel(_("Wizard") + " - (" + _("Read") + " + " + _("Write") + " )");
}

int ocTiming::StageOfRow(int row)
{
    return kRows[row].stage;
}

bool ocTiming::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

// The window only shows the timers: nothing typed or rounded here ever flows back into them.
bool ocTiming::TransferDataToWindow(bool)
{
    // Transfers before InitDialog succeed without doing anything.
    if (!m_initialised)
        return true;
    pTiming->ComputeWizardRest();
    // Four significant digits: 12.3456 shows as 12.35, and 12345.6 as 1.235e+04.
    for (int row = 0; row < RowCount; ++row)
        m_fields[row]->SetValue(wxString::Format("%.4g", pTiming->Time(kRows[row].stage)));
    return true;
}

void ocTiming::InitDialog()
{
    // Set before the base call, so that a transfer made during initialisation already fills the
    // fields.
    m_initialised = true;
    ocLocalizedDialog::InitDialog();
}

bool ocTiming::LoadDialogStrings()
{
    const bool loaded = ocLocalizedDialog::LoadDialogStrings();
    // Controls made again for another language bring a body with no minimum height, so it must be
    // fitted afresh.
    ocScreenFit::FitToScreen(this, m_body);
    return loaded;
}

void ocTiming::OnResetTiming(wxCommandEvent&)
{
    // The reset refreshes this window itself.
    pTiming->DoTimingReset();
}

void ocTiming::OnOkClick(wxCommandEvent& event)
{
    // Nothing is stored; skipping leaves the closing to the standard handling.
    event.Skip();
}

wxBitmap ocTiming::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon ocTiming::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
