// The recovery copies in the recovery folder as the program deals with them: looked at, adopted
// and removed only while each name is the program's own file or folder of this user, never
// through a link. A recovery folder the user names may be shared, and anyone who can write there
// can put a link to the user's own work at a copy's name.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

class OCCORE_API ocRecoveryCopy
{
public:
    enum Kind
    {
        Missing,
        File,
        Folder,
        // A link, or anything not a plain file or folder of this user: never the program's.
        Foreign
    };

    // What has the name `path` now, the last part not followed.
    static Kind At(const wxString& path);
    // What has the name "OCP.ocp" inside the copy folder `folder`, which must itself be a folder
    // of the program's (Foreign otherwise).
    static Kind ProjectIn(const wxString& folder);
    // Whether nothing has any of the names of the copy `copy` (its path without ".ocp"): the copy's
    // own, and those beginning with its name and "_" that a single-file copy's files take.
    static bool NamesFree(const wxString& copy);
    // Removes the copy at `path` (its name ends in ".ocp"): for a folder copy the plain files in it
    // (hidden ones only when a write cut short left them) and then the folder when that empties
    // it; for a file copy the plain files beside it whose names begin with the copy's name and
    // "_", then the file. Links and anything else are left, and nothing is looked at through one.
    static void Remove(const wxString& path, bool folder);
};
