/*
 * Tests each entry of the walked folder by its path and appends matches to the caller's array.
 */
#include "startup/ocDirTraverser.h"

#include <wx/filename.h>

bool ocDirTraverser::IsCandidate(const wxString& path) const
{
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
    // A project can itself be a folder, so folders are candidates too.
    if (IsCandidate(path))
        m_found.Add(path);
    return wxDIR_IGNORE;
}
