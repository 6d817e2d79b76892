/*
 * Holds the shared drawing colours, pens and thumbnail sizes, with a table that ties each colour
 * the user can choose to its pen and key, so that one setter serves every entry.
 */
#include "services/CoreGlobals.h"

#include <wx/pen.h>

// Built in this order when the library is loaded, torn down in reverse when it is unloaded.
wxString strCoreVersion = "5.2";
wxColour colorActive(255, 112, 112);
wxColour colorDisabled(192, 192, 192);
wxColour colorInactive(255, 112, 112);
wxColour colorSelected(255, 16, 16);

extern "C" const char* const OCCore_BuildString = "{OCCore.2009.01.06.5.2.02760}";

wxPen* penActive = nullptr;
wxPen* penInactive = nullptr;
wxPen* penDisabled = nullptr;
wxPen* penSelected = nullptr;
wxPen* penSelecting = nullptr;

const wchar_t DecorationColorSection[] = L"Settings/Colors";
const DecorationColor DecorationColors[3] = {
    {&colorActive, &penActive, "active decorations"},
    {&colorInactive, &penInactive, "inactive decorations"},
    {&colorSelected, &penSelected, "selected decorations"},
};

int ImportedThumbnailWidth = 100;
int ImportedThumbnailHeight = 700;
int ComputedThumbnailWidth = 500;
int ComputedThumbnailHeight = 150;

// The entry is const but holds addresses, so this writes through to the globals. The replaced pen
// is not deleted here, because the shared list owns it.
void SetDecorationColor(const DecorationColor& which, const wxColour& colour)
{
    *which.colour = colour;
    *which.pen = wxThePenList->FindOrCreatePen(colour, 1, wxPENSTYLE_SOLID);
}
