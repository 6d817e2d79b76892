/*
 * Shows the progress of long work and keeps the user from using other windows meanwhile. The
 * constructors set the state and then build the whole window through Create; steps can be added
 * afterwards, followed by Realize to fit them. Show(true) disables the other top-level windows and
 * records them in m_disabledWindows, which also serves as the sign that the dialog is active.
 * Update then moves the gauge and lets pending events run, which is how a click on Cancel or the
 * bell gets handled. Show(false) or the destructor enables the recorded windows again.
 */
#include "dialogs/ocProgress.h"

#include "dialogs/ocMouseCapture.h"
#include "services/ocApp.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
// The first string of an XPM gives width, height, number of colours and characters per pixel: 15
// by 16 pixels, 6 colours, 1 character each. So 6 colour lines and 16 rows of 15 characters must
// follow.
const char* const bell_xpm[] = {
    "15 16 6 1",
    "  c None",
    ". c #000000",
    "o c #808000",
    "X c #C0C0C0",
    "y c #FFFF00",
    "g c #808080",
    "       .       ",
    "      .y.      ",
    "     .yyyo     ",
    "    .yyyyyo    ",
    "    .yXyyyo    ",
    "   .yXyyyyyo   ",
    "   .yXyyyyyo   ",
    "   .yXyyyyyo   ",
    "   .yXyyyyyo   ",
    "  .yXyyyyyyyo  ",
    "  .yXyyyyyyyo  ",
    " .yXyyyyyyyyyo ",
    " .ooooooooooooo",
    "  gggggggggggg ",
    "      .o.      ",
    "       .       ",
};

// Both step marks are 13 by 13, the size AddStep gives the bitmap control, so ticking a step does
// not shift the layout.
const char* const stepDone_xpm[] = {
    "13 13 2 1",
    "  c None",
    ". c #000000",
    "             ",
    "           . ",
    "          .. ",
    "         ... ",
    "        ...  ",
    " .     ...   ",
    " ..   ...    ",
    " ... ...     ",
    "  .....      ",
    "   ...       ",
    "    .        ",
    "             ",
    "             ",
};

const char* const stepToDo_xpm[] = {
    "13 13 1 1",
    "  c None",
    "             ",
    "             ",
    "             ",
    "             ",
    "             ",
    "             ",
    "             ",
    "             ",
    "             ",
    "             ",
    "             ",
    "             ",
    "             ",
};

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ocProgress, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocProgress, ocLocalizedDialog)
    EVT_BUTTON(ocProgress::ID_BELL, ocProgress::OnAnnunciator)
    EVT_BUTTON(wxID_CANCEL, ocProgress::OnCancel)
wxEND_EVENT_TABLE()

ocProgress::ocProgress() : ocLocalizedDialog(ID_PROGRESS)
{
    Construct(100, nullptr, false);
}

ocProgress::ocProgress(int range, wxWindow* parent, bool hasCancel) : ocLocalizedDialog(ID_PROGRESS)
{
    Construct(range, parent, hasCancel);
}

void ocProgress::Construct(int range, wxWindow* parent, bool hasCancel)
{
    // The members are set before Create, because CreateControls reads m_range and m_hasCancel to
    // decide what to hide.
    m_range = range;
    m_hasCancel = hasCancel;
    m_cancelled = false;
    m_annunciator = false;
    m_annunciatorClicked = false;
    m_disabledWindows = nullptr;
    Create(parent, ID_PROGRESS, app ? app->m_productName : wxString(), wxDefaultPosition,
           wxDefaultSize, wxCAPTION | wxTAB_TRAVERSAL | wxFRAME_TOOL_WINDOW);
    if (range >= 1)
        m_gauge->SetRange(range);
}

ocProgress::~ocProgress()
{
    // Done first, so that the other windows do not stay disabled when the dialog is destroyed
    // without a Show(false).
    EnableDisabledWindows();
    // A dialog destroyed with its parent window is no longer the application's.
    if (app && app->m_progress == this)
        app->m_progress = nullptr;
}

bool ocProgress::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style)
{
    m_taskText = nullptr;
    m_gauge = nullptr;
    m_bellButton = nullptr;
    m_stepsSizer = nullptr;
    m_buttonSizer = nullptr;
    m_cancelButton = nullptr;
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    Realize();
    return true;
}

void ocProgress::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    m_taskText = new wxStaticText(this, wxID_STATIC, _("$Task name"));
    top->Add(m_taskText, 0, wxLEFT | wxRIGHT | wxTOP, 5);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(400, -1), wxGA_HORIZONTAL);
    m_gauge->SetValue(1);
    row->Add(m_gauge, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_bellButton = new wxBitmapButton(this, ID_BELL, GetBitmapResource("icons/bell.xpm"),
                                      wxDefaultPosition, wxDefaultSize,
                                      wxBU_AUTODRAW | wxBU_EXACTFIT);
    if (ShowToolTips())
        m_bellButton->SetToolTip(_("Play a sound when the work is complete"));
    row->Add(m_bellButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_stepsSizer = new wxFlexGridSizer(0, 2, 0, 0);
    m_stepsSizer->AddGrowableCol(1);
    top->Add(m_stepsSizer, 0, wxEXPAND | wxALL, 5);

    m_buttonSizer = new wxStdDialogButtonSizer;
    top->Add(m_buttonSizer, 0, wxEXPAND | wxALL, 5);
    m_cancelButton = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    m_buttonSizer->AddButton(m_cancelButton);
    m_buttonSizer->Realize();

    // A range below 1 means the work has no measurable length: the gauge is hidden but keeps its
    // range of 100, and the bell beside it remains.
    if (m_range < 1)
        top->Hide(row->GetItem(m_gauge)->GetWindow(), true);
    else
        m_gauge->SetRange(m_range);
    if (!m_hasCancel)
        top->Hide(m_buttonSizer, true);

    // The owner's first Update fills the task line.
    m_taskText->SetLabel(wxString());
}

// Appends one row, mark first and label second; SetStep relies on this order. The window is not
// refitted here, so Realize is needed after the last step.
void ocProgress::AddStep(wxString name)
{
    wxStaticBitmap* mark = new wxStaticBitmap(this, wxID_STATIC,
                                              GetBitmapResource("icons/unchecked.xpm"),
                                              wxDefaultPosition, wxSize(13, 13));
    m_stepsSizer->Add(mark, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 5);
    wxStaticText* label = new wxStaticText(this, wxID_STATIC, wxString());
    // SetLabelText escapes "&", so a name such as "Load & align" shows as written and GetLabelText
    // in SetStep returns the same text.
    label->SetLabelText(name);
    m_stepsSizer->Add(label, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
}

// Fits the window to its current contents, makes that its minimum size and centres it again.
void ocProgress::Realize()
{
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

// Walks the sizer's children in order, holding the latest mark until a label matches. With
// duplicate names only the first row changes; an unknown name changes nothing.
void ocProgress::SetStep(wxString name, bool done)
{
    wxStaticBitmap* mark = nullptr;
    bool found = false;
    for (wxSizerItem* item : m_stepsSizer->GetChildren())
    {
        wxWindow* window = item->GetWindow();
        if (wxStaticBitmap* picture = dynamic_cast<wxStaticBitmap*>(window))
            mark = picture;
        else if (wxStaticText* text = dynamic_cast<wxStaticText*>(window))
        {
            if (text->GetLabelText() == name)
            {
                found = true;
                break;
            }
            // This mark belonged to a label that did not match, so it must not be carried over to
            // the next row.
            mark = nullptr;
        }
    }
    if (!found)
        return;
    if (mark)
        mark->SetBitmap(GetBitmapResource(done ? "icons/checked.xpm" : "icons/unchecked.xpm"));
    // Repaints at once, since the working code may not return to the event loop for some time.
    Update();
}

void ocProgress::SetAnnunciator(bool on)
{
    if (on == m_annunciator)
        return;
    m_annunciator = on;
    // The selected look is made afresh from the plain bell each time, so repeated toggling does
    // not build up.
    const wxBitmap bell = GetBitmapResource("icons/bell.xpm");
    m_bellButton->SetBitmapLabel(on ? MakeSelectedBitmap(bell) : bell);
    Update();
}

bool ocProgress::GetAnnunciator()
{
    return m_annunciator;
}

bool ocProgress::GetAnnunciatorClicked()
{
    return m_annunciatorClicked;
}

void ocProgress::OnAnnunciator(wxCommandEvent&)
{
    // Set only by a click, so a caller can tell the user's own choice from a SetAnnunciator call
    // made by the program.
    m_annunciatorClicked = true;
    SetAnnunciator(!m_annunciator);
}

// Only raises a flag. The work goes on until its next Update returns false, and nothing in this
// class lowers the flag again after construction.
void ocProgress::OnCancel(wxCommandEvent&)
{
    // Consumed: the standard handling would hide or end the dialog.
    m_cancelled = true;
}

// A null text keeps the present one. Calls that change neither text nor gauge skip the event loop,
// which keeps frequent calls cheap, but a click on Cancel then waits for a later call that does
// change something.
bool ocProgress::Update(int value, const wchar_t* text)
{
    bool changed = false;
    if (text && m_taskText->GetLabelText() != text)
    {
        Freeze();
        m_taskText->SetLabelText(text);
        const wxSize before = GetSize();
        const wxSize fitted = GetSizer()->Fit(this);
        // The dialog grows for a longer text but never shrinks for a shorter one, so it does not
        // jump about: 420 wide before and 380 after fitting stays 420.
        SetSize(std::max(before.x, fitted.x), std::max(before.y, fitted.y));
        Thaw();
        changed = true;
    }
    // A position past the end (a fraction of exactly 1) shows a full gauge.
    const int shown = std::clamp(value, 0, m_gauge->GetRange());
    // With a range of 100, a value of 150 is shown as 100 and -5 as 0.
    if (m_gauge->GetValue() != shown)
    {
        m_gauge->SetValue(shown);
        changed = true;
    }
    // Events run only while the other windows are disabled, so the user cannot start something
    // else in them in the middle of the work. The argument true makes a nested call return quietly
    // when a yield is already under way.
    if (changed && IsShown() && m_disabledWindows)
        wxTheApp->Yield(true);
    // Read after the yield, so a click on Cancel handled there is reported by this very call.
    return !m_cancelled;
}

void ocProgress::Update()
{
    wxWindow::Update();
}

bool ocProgress::Show(bool show)
{
    // Shown means shown through Show(true): a dialog left on screen after Show(false) and then
    // reused must disable the other windows again.
    if (show ? (IsShown() && m_disabledWindows) : !IsShown())
        return false;
    // Only gives the other windows back; the dialog itself is not hidden here.
    if (!show)
    {
        EnableDisabledWindows();
        return true;
    }
    // A press that started the work would end in a window that no longer takes the release.
    ocMouseCapture::LetGo();
    // An existing list is kept: its windows are already disabled, would be passed over below, and
    // would never be enabled again if the list were replaced.
    if (!m_disabledWindows)
        m_disabledWindows = new wxWindowList;
    for (wxWindow* window : wxTopLevelWindows)
    {
        // Windows that are already disabled are left out, for instance one behind a modal dialog,
        // so they are not wrongly enabled at the end.
        if (window != this && window->IsEnabled() && window->IsShown())
        {
            window->Disable();
            m_disabledWindows->Append(window);
        }
    }
    return ocLocalizedDialog::Show(true);
}

void ocProgress::EnableDisabledWindows()
{
    if (!m_disabledWindows)
        return;
    // Goes through the windows that exist now rather than the recorded ones, since a recorded
    // window may have been destroyed during the work. Its pointer is then only compared and not
    // used.
    for (wxWindow* window : wxTopLevelWindows)
        if (m_disabledWindows->Find(window))
            window->Enable();
    delete m_disabledWindows;
    // Null means that nothing is disabled, so a second call does nothing and the next Show(true)
    // starts a new list.
    m_disabledWindows = nullptr;
}

// The names are only keys to the pictures built in above, and no file is read. An unknown name
// gives a null bitmap.
wxBitmap ocProgress::GetBitmapResource(const wxString& name)
{
    if (name == "icons/bell.xpm")
        return wxBitmap(bell_xpm);
    if (name == "icons/checked.xpm")
        return wxBitmap(stepDone_xpm);
    if (name == "icons/unchecked.xpm")
        return wxBitmap(stepToDo_xpm);
    return wxNullBitmap;
}

wxIcon ocProgress::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

bool ocProgress::ShowToolTips()
{
    return true;
}
