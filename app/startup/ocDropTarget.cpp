#include "startup/ocDropTarget.h"

#include "services/ocApp.h"
#include "services/ocEvent.h"

bool ocDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths)
{
    app->PostEventToFrame(ocEvent(ocEVT_OC_DROPFILES, paths));
    return true;
}
