// Help set-up beside the application object: where the localised copy of the help lives, and who
// opens the pages that ocApp::OpenWebPage accepts.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

// Opens an address (`isFile` false) or an existing file; true when it could.
typedef bool (*ocWebPageLauncher)(const wxString& address, bool isFile);

// Puts `launcher` in place of the desktop's browser and default application (tests); null
// restores them. Returns the launcher that was in place.
OCCORE_API ocWebPageLauncher ocSetWebPageLauncher(ocWebPageLauncher launcher);

// Whether `address` is an "http:" or "https:" address (the scheme in any letter case).
OCCORE_API bool ocIsWebAddress(const wxString& address);

// The user's own folder for the localised help of `language`: "$XDG_CACHE_HOME/oculith/help/"
// followed by the language and a separator. The installed help stays untouched. Empty for a
// code that could name another folder.
OCCORE_API wxString ocLocalHelpFolder(const wxString& language);

// What the desktop is given for an installed help page's address `url` ("file:" address): the
// address itself when it names no section; for one with a "#section", the address of a small page
// in the user's own cache that leads the browser on to that section. Empty when that page could
// not be written.
OCCORE_API wxString ocHelpPageHandOver(const wxString& url);

// The search index ("search_data.js") of the pages directly inside `folder` as they stand, in
// the order of their names: the one the English help ships with.
OCCORE_API wxString ocHelpSearchData(const wxString& folder);
