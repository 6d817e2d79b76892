// The walker that finds the projects automatic recovery left behind in the recovery folder.
#pragma once

#include <wx/arrstr.h>
#include <wx/dir.h>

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
