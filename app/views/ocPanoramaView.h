// The view of a project document. The program has one main frame, so a view binds its document
// to that frame instead of opening a window, and passes the document's updates on to the image
// windows, which do the drawing.
#pragma once

#include <wx/docview.h>

class ocPanoramaView : public wxView
{
    wxDECLARE_DYNAMIC_CLASS(ocPanoramaView);

public:
    ocPanoramaView() = default;
    ~ocPanoramaView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    // The frame's title: the program's name, the project's name and the project notes' title.
    void OnChangeFilename() override;
};
