// The core's exported globals: its version and build identity, the colours and pens in which
// decorations are drawn, and the thumbnail sizes.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/colour.h>
#include <wx/string.h>

class wxPen;

extern OCCORE_API wxString strCoreVersion;
extern "C" OCCORE_API const char* const OCCore_BuildString;

extern OCCORE_API wxColour colorActive;
extern OCCORE_API wxColour colorDisabled;
extern OCCORE_API wxColour colorInactive;
extern OCCORE_API wxColour colorSelected;

// Filled by the program's image windows from the shared pen list, which owns them.
extern OCCORE_API wxPen* penActive;
extern OCCORE_API wxPen* penInactive;
extern OCCORE_API wxPen* penDisabled;
extern OCCORE_API wxPen* penSelected;
extern OCCORE_API wxPen* penSelecting;

// Replaced at start-up by the values stored under "Settings/Thumbnails".
extern OCCORE_API int ImportedThumbnailWidth;
extern OCCORE_API int ImportedThumbnailHeight;
extern OCCORE_API int ComputedThumbnailWidth;
extern OCCORE_API int ComputedThumbnailHeight;
