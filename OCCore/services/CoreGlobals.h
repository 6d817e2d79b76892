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

// A decoration colour the user chooses on the options page: the colour, the pen drawn in it, and
// the key it is stored under in DecorationColorSection.
struct DecorationColor
{
    wxColour* colour;
    wxPen** pen;
    const char* key;
};
extern OCCORE_API const wchar_t DecorationColorSection[];
// Active, inactive and selected decorations, in this order.
extern OCCORE_API const DecorationColor DecorationColors[3];
// Sets the colour and makes its pen from the shared pen list; windows may go on drawing with the
// old pen until they redraw.
OCCORE_API void SetDecorationColor(const DecorationColor& which, const wxColour& colour);

// Replaced at start-up by the values stored under "Settings/Thumbnails".
extern OCCORE_API int ImportedThumbnailWidth;
extern OCCORE_API int ImportedThumbnailHeight;
extern OCCORE_API int ComputedThumbnailWidth;
extern OCCORE_API int ComputedThumbnailHeight;
