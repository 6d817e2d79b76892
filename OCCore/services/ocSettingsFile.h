// Where the settings store keeps its text: the user's settings file.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

// "oculith/oculith.conf" in the user's configuration folder.
OCCORE_API wxString ocSettingsFile();
