#include "services/CoreGlobals.h"

wxString strCoreVersion = "5.2";
extern "C" const char* const OCCore_BuildString = "{OCCore.2009.01.06.5.2.02760}";
