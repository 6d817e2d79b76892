// The core's exported globals: its version and build identity.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

extern OCCORE_API wxString strCoreVersion;
extern "C" OCCORE_API const char* const OCCore_BuildString;
