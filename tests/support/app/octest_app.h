// Fixtures of the program's test folders: the main frame as the start-up makes it, and message
// catalogs written by a test.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <wx/event.h>
#include <wx/modalhook.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class ocApplication;
class ocFrame;
class ocImage;
class ocPanoramaDoc;

namespace octest
{
ocApplication& Application();

// The program's application object as the test mains make it: it also lets a test watch the
// event handlers the program's event tables and bindings call, and the help it asks for.
ocApplication* NewApplication();

// Sees each event handler called while it lives, before it runs: `watch` is given the object, the
// handler and the event, and returns false to keep that handler from running (the event then
// counts as handled).
class HandlerWatch
{
public:
    typedef std::function<bool(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event)> Watch;

    explicit HandlerWatch(Watch watch);
    ~HandlerWatch();
    HandlerWatch(const HandlerWatch&) = delete;
    HandlerWatch& operator=(const HandlerWatch&) = delete;

private:
    Watch m_previous;
};

// The program's automatic-recovery switch as it was before, once the scope ends; with recovery on,
// the projects that later tests open would be watched by autosave.
class RecoverySwitchKept
{
public:
    RecoverySwitchKept();
    ~RecoverySwitchKept();

private:
    bool m_was;
};

// The document manager with its templates (made once per test program) and a new main frame,
// registered as the application's main frame; the frame goes, with any open project, at the end
// of the scope.
class MainFrame
{
public:
    MainFrame();
    ~MainFrame();
    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    ocFrame* operator->() const { return m_frame; }
    ocFrame* get() const { return m_frame; }

private:
    ocFrame* m_frame;
};

// The help ids the program asks its help for while it lives, in order.
class HelpAsked
{
public:
    HelpAsked();
    ~HelpAsked();
    HelpAsked(const HelpAsked&) = delete;
    HelpAsked& operator=(const HelpAsked&) = delete;

    std::vector<int> ids;

private:
    HelpAsked* m_previous;
};

// Answers every modal dialog in its place, without showing it: `answer` is given the dialog and
// returns the id its ShowModal then returns.
class AnswerDialogs : public wxModalDialogHook
{
public:
    explicit AnswerDialogs(std::function<int(wxDialog*)> answer) : m_answer(std::move(answer)) { Register(); }
    ~AnswerDialogs() override { Unregister(); }
    int Enter(wxDialog* dialog) override { return m_answer(dialog); }
    void Exit(wxDialog*) override {}

private:
    std::function<int(wxDialog*)> m_answer;
};

// A shown dialog that holds changes not yet applied, as long as it lives.
class ChangedDialog : public ocLocalizedDialog
{
public:
    ChangedDialog()
    {
        Create(nullptr, wxID_ANY, "changed");
        m_unappliedChanges = true;
        Show();
    }
};

// A new project from the document manager; its view binds it to the main frame.
ocPanoramaDoc* NewProject();
// Imports the three hill photographs into the project in order and highlights them, as the
// wizard's source images; the photographs, in that order.
std::vector<ocImage*> ImportHill(ocPanoramaDoc* doc);
// Delivers what waits for the application's idle time: the events posted to the main frame, and
// the windows' idle handling.
void Idle();

// Compiles a catalog "oculith" for `language` from `translations` (catalog key to text) into a
// folder of its own and adds that folder to the catalog search, behind the program's own
// catalogs. Keys and texts are C strings: "\t" and "\n" stand for tab and line feed.
void AddCatalog(const std::string& language, const std::map<std::string, std::string>& translations);
}  // namespace octest
