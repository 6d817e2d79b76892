// Fixtures of the program's test folders: the main frame as the start-up makes it, and message
// catalogs written by a test.
#pragma once

#include <map>
#include <string>

class ocApplication;
class ocFrame;

namespace octest
{
ocApplication& Application();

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

// Compiles a catalog "oculith" for `language` from `translations` (catalog key to text) into a
// folder of its own and adds that folder to the catalog search, behind the program's own
// catalogs. Keys and texts are C strings: "\t" and "\n" stand for tab and line feed.
void AddCatalog(const std::string& language, const std::map<std::string, std::string>& translations);
}  // namespace octest
