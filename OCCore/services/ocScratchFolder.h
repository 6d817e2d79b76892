// The running copy's own folder for the files an export writes for a moment (layer files, a
// thumbnail, a trial write): inside the user's temporary folder, marked as this copy's while it is
// used, so that what a killed run left there can be told from the files of a copy at work and goes
// at the next start or export of any copy.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

class OCCORE_API ocScratchFolder
{
public:
    // The folder, with a trailing separator, made on first use; the temporary folder itself when
    // no folder of its own can be made there.
    static wxString Path();
    // Removes the folders of copies that are gone, with everything in them; a folder that may
    // still be a running copy's (its mark is held, or the system keeps no marks) stays.
    static void RemoveLeftovers();
    // Removes this copy's folder when nothing is left in it, as after an export; the next Path
    // makes a new one.
    static void ReleaseWhenEmpty();
};
