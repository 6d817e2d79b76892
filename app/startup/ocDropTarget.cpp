/*
 * Forwards dropped files to the main frame and picks recovery projects out of a folder walk.
 */
#include "startup/ocDropTarget.h"

#include "services/ocApp.h"
#include "services/ocEvent.h"

#include <wx/filename.h>

bool ocDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths)
{
    app->PostEventToFrame(ocEvent(ocEVT_OC_DROPFILES, paths));
    return true;
}

bool ocDirTraverser::IsCandidate(const wxString& path) const
{
    // The separator ties the prefix to the start of a name: for "rec", "/tmp/rec1.OCP" matches and
    // "/tmp/myrec1.ocp" does not.
    return path.Contains(wxString(wxFileName::GetPathSeparator()) + m_prefix) &&
           wxFileName(path).GetExt().IsSameAs("ocp", false);
}

wxDirTraverseResult ocDirTraverser::OnFile(const wxString& path)
{
    if (IsCandidate(path))
        m_found.Add(path);
    return wxDIR_CONTINUE;
}

wxDirTraverseResult ocDirTraverser::OnDir(const wxString& path)
{
    if (IsCandidate(path))
        m_found.Add(path);
    return wxDIR_IGNORE;
}
