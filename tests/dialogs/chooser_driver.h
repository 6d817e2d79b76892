// Drives the toolkit's own colour and file choosers in tests: a script of actions, one taken by
// each chooser of a kind as its modal loop starts, and the chooser's own OK and Cancel answers.
// The choosers are native widgets, so their answers and colour go through the toolkit's calls,
// looked up in the running process.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <deque>
#include <functional>

#include <dlfcn.h>

namespace octest
{
// The toolkit's answer codes of a dialog.
enum
{
    ChooserAccept = -3,  // a file chooser's Open
    ChooserOk = -5,      // a colour chooser's OK
    ChooserCancel = -6
};

template <class Function>
Function ToolkitCall(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

// Answers a chooser as its own button would.
inline void Respond(wxDialog* chooser, int answer)
{
    static auto respond = ToolkitCall<void (*)(void*, int)>("gtk_dialog_response");
    ASSERT_NE(respond, nullptr);
    respond(chooser->GetHandle(), answer);
}

// Chooses `path` in a file chooser, as a user typing it would. The chooser takes it only once it
// has read the folder, in its own time: on a busy machine far more turns of the event loop than on
// a quiet one, so the wait is on the clock, with a limit only a chooser that never takes it reaches.
inline void ChoosePath(wxFileDialog* chooser, const wxString& path)
{
    chooser->SetPath(path);
    const wxLongLong deadline = wxGetLocalTimeMillis() + 60000;
    while (chooser->GetPath() != path && wxGetLocalTimeMillis() < deadline)
    {
        wxYield();
        wxMilliSleep(2);
    }
    EXPECT_EQ(chooser->GetPath(), path);
}

// Accepts what a file chooser shows, as its own button would. The chooser answers only once its
// own check of the name is done, and it drops the press without a word while it is still taking
// the folder it was sent to, which on a busy machine can outlast the name showing in full: one
// still open after a while is pressed again, as its user would.
inline void Accept(wxDialog* chooser)
{
    const wxLongLong deadline = wxGetLocalTimeMillis() + 60000;
    do
    {
        Respond(chooser, ChooserAccept);
        const wxLongLong again = wxGetLocalTimeMillis() + 10000;
        while (chooser->IsModal() && wxGetLocalTimeMillis() < again)
        {
            wxYield();
            wxMilliSleep(2);
        }
    } while (chooser->IsModal() && wxGetLocalTimeMillis() < deadline);
    EXPECT_FALSE(chooser->IsModal()) << "the chooser took no answer";
}

// Chooses `path` in a file chooser and accepts it.
inline void AcceptPath(wxFileDialog* chooser, const wxString& path)
{
    ChoosePath(chooser, path);
    Accept(chooser);
}

// Sets the colour a colour chooser shows, as a user's pick would.
inline void PickColour(wxColourDialog* chooser, const wxColour& colour)
{
    struct Rgba
    {
        double red, green, blue, alpha;
    };
    static auto selection = ToolkitCall<void* (*)(void*)>("gtk_color_selection_dialog_get_color_selection");
    static auto set = ToolkitCall<void (*)(void*, const Rgba*)>("gtk_color_selection_set_current_rgba");
    ASSERT_TRUE(selection && set);
    const Rgba rgba{colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
    set(selection(chooser->GetHandle()), &rgba);
}

// Each chooser of kind T that is shown takes the next action from inside its modal loop; one
// shown with no action left is cancelled, so a test never hangs on it.
template <class T>
class ChooserScript : public wxModalDialogHook
{
public:
    ChooserScript() { Register(); }
    ~ChooserScript() override { Unregister(); }

    ChooserScript& Then(std::function<void(T*)> action)
    {
        m_actions.push_back(action);
        return *this;
    }

    int m_shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        // A chooser whose own ShowModal and its base's both report it is entered once.
        T* chooser = dynamic_cast<T*>(dialog);
        if (!chooser || chooser == m_inside)
            return wxID_NONE;
        m_inside = chooser;
        ++m_shown;
        std::function<void(T*)> action = [](T* shown) { Respond(shown, ChooserCancel); };
        if (!m_actions.empty())
        {
            action = m_actions.front();
            m_actions.pop_front();
        }
        wxTheApp->CallAfter([action, chooser] { action(chooser); });
        return wxID_NONE;
    }

    void Exit(wxDialog* dialog) override
    {
        if (dialog == m_inside)
            m_inside = nullptr;
    }

private:
    T* m_inside = nullptr;
    std::deque<std::function<void(T*)>> m_actions;
};
}  // namespace octest
