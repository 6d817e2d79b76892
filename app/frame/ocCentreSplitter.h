// The main window's centre, split across: the strip of computed images above, the picture (or the
// strip of imported images) below. The upper strip gets the height the program or the user asks
// for only while the picture keeps its third of the main window's client area: in less room the
// strip yields, and it takes its height back when the room comes back.
#pragma once

#include <wx/splitter.h>

class ocCentreSplitter : public wxSplitterWindow
{
public:
    ocCentreSplitter(wxWindow* parent, long style, const wxString& name);

    // The upper strip `height` pixels high (the sash's position), as far as the picture's room
    // allows; the wish holds for every later size.
    void SetStripHeight(int height);
    // The upper strip takes the whole height, whatever the size: the lower pane collapses.
    void CollapseLowerPane();
    // What the splitter takes beside its lower pane: the sash, its border and the least strip.
    int Overhead() const;

private:
    // The picture's room: a third of the main window's client height.
    int PictureRoom();
    // Where the sash goes at the present size.
    int Yielded();
    void OnSize(wxSizeEvent& event);
    // A sash the user drags stops where the picture keeps its room, and the strip keeps that
    // height from then on.
    void OnSashChanging(wxSplitterEvent& event);

    int m_StripHeight = 100;
    bool m_LowerCollapsed = false;
};
