// Hands an address to the desktop's web browser.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

// Opens `url` in the browser the desktop chooses: through the toolkit's own launch of the
// desktop's handler, else through the desktop's "xdg-open", given the address as its one argument.
// True when one of them took it.
OCCORE_API bool ocOpenInBrowser(const wxString& url);
