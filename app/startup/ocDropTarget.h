// Files dropped on the main window's panes, forwarded to the frame as a program event, and the
// walker that finds the projects automatic recovery left behind.
#pragma once

#include <wx/dir.h>
#include <wx/dnd.h>

class ocDropTarget : public wxFileDropTarget
{
public:
    // Posts the paths to the main frame; the drop position is not passed on.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;
};

// Collects the recovery copies directly in a folder: entries whose path holds a separator and
// `prefix` and whose extension is "ocp" in any case. It never descends into a folder.
class ocDirTraverser : public wxDirTraverser
{
public:
    ocDirTraverser(const wxString& prefix, wxArrayString& found) : m_prefix(prefix), m_found(found) {}

    wxDirTraverseResult OnFile(const wxString& path) override;
    wxDirTraverseResult OnDir(const wxString& path) override;

    bool IsCandidate(const wxString& path) const;

private:
    wxString m_prefix;
    wxArrayString& m_found;
};
