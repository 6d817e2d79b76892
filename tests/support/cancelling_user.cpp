/*
 * Swaps the application's progress clock and dialog factory for scripted ones, so that a test
 * decides at which update Cancel is pressed. The constructor installs both hooks; each Update then
 * asks the stored rule and answers false from the press on. Clock and factory are free functions
 * with no object to reach, so the rule and the counters are globals, and a second CancellingUser
 * would overwrite those of the first. The destructor restores the step count and clears the hooks.
 */
#include "support/cancelling_user.h"

#include "support/octest.h"

#include "dialogs/ocProgress.h"
#include "services/ocApp.h"

#include <wx/time.h>

#include <algorithm>

namespace
{
long long g_clockMs = 0;
std::function<bool(int, bool)> g_press;
bool g_pressed = false;
int g_updates = 0;
int g_afterPress = 0;
int g_steps = 0;

// Every reading of the clock is a second later, so that no update is held back.
wxDateTime SteppingClock()
{
    g_clockMs += 1000;
    return wxDateTime(wxLongLong(g_clockMs));
}

class CancellingProgress : public ocProgress
{
public:
    using ocProgress::ocProgress;
    using ocProgress::Update;
    bool Update(int value, const wchar_t* text) override
    {
        ocProgress::Update(value, text);
        ++g_updates;
        // Added before g_pressed is brought up to date, so the pressing update itself is not
        // counted: pressed at the third of five, this ends at 2.
        g_afterPress += g_pressed;
        g_pressed = g_pressed || g_press(value, m_hasCancel);
        return !g_pressed;
    }
};

ocProgress* MakeCancellingProgress(int range, wxWindow* parent, bool hasCancel)
{
    return new CancellingProgress(range, parent, hasCancel);
}
}  // namespace

namespace octest
{
void UseSteppingClock()
{
    // Earlier readings may have run ahead of real time; the larger value keeps the clock from
    // going back.
    g_clockMs = std::max<long long>(g_clockMs, wxGetUTCTimeMillis().GetValue() + 1000);
    ocApp::SetProgressClock(&SteppingClock);
}

CancellingUser::CancellingUser(std::function<bool(int position, bool hasCancel)> press)
{
    g_press = std::move(press);
    g_pressed = false;
    g_updates = g_afterPress = 0;
    UseSteppingClock();
    ocApp::SetProgressDialogFactory(&MakeCancellingProgress);
    g_steps = app->m_progressSteps;
    app->m_progressSteps = 100;
    app->ResetProgress();
    DiscardProgressDialog();
}

CancellingUser::CancellingUser(int position)
    : CancellingUser([position](int shown, bool hasCancel) { return hasCancel && shown > position; })
{
}

CancellingUser::~CancellingUser()
{
    app->ResetProgress();
    app->ProcessIdle();
    DiscardProgressDialog();
    app->m_progressSteps = g_steps;
    ocApp::SetProgressClock(nullptr);
    ocApp::SetProgressDialogFactory(nullptr);
}

bool CancellingUser::Pressed() const
{
    return g_pressed;
}

int CancellingUser::Updates() const
{
    return g_updates;
}

int CancellingUser::UpdatesSincePressed() const
{
    return g_afterPress;
}
}  // namespace octest
