// What a project save that was cut short (killed, or a power loss) leaves in the project's storage,
// and its removal by the next save that completes. Internal to the core.
#pragma once

#include <wx/string.h>

class ocPanoramaDoc;

// Removes, beside the project stream `projectFile` just put in place, what an earlier save of the
// same project left half-way: files written beside their target (".<name>.<part>.part") and
// staged files ("<name>$"), each only under a name of the program's own making. A finished file
// is never taken for a leftover, whatever its name: the user's photographs share the folder.
// A file an image of `doc` names always stays.
void ocRemoveSaveLeftovers(const ocPanoramaDoc* doc, const wxString& projectFile);
