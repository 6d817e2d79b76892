// The file drop target of the frame's panes: it only hands the dropped paths to the main frame,
// which decides whether they are a project to open or images to import.
#pragma once

#include <wx/dnd.h>

class ocDropTarget : public wxFileDropTarget
{
public:
    // Posts the paths to the main frame; the drop position is not passed on.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;
};
