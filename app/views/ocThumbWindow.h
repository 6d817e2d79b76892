// The thumbnail strip: one image list of the document (the imported images or the results) as a
// single row of thumbnail cells, with a selection that the frame's commands work on. The frame keeps
// one strip in the upper pane of its splitter and, in the thumbnails mode, a second one below.
#pragma once

#include "decorations/ocActivatedWindow.h"
#include "image/ocImage.h"

class ocPanoramaDoc;

class ocThumbWindow : public ocActivatedWindow
{
    wxDECLARE_DYNAMIC_CLASS(ocThumbWindow);

public:
    ocThumbWindow();
    ocThumbWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL,
                  const wxString& name = "ThumbWindow");
    ~ocThumbWindow() override;

    // Lays the cells out again; drops selected images that left the list.
    void OnUpdate(wxObject* sender, wxObject* hint) override;

    // Selects only `image` (nothing when it is not in the list), scrolls it into view and tells
    // the frame.
    virtual void SelectImage(ocImage* image);
    // Selects the listed images that the strip shows, scrolls them into view and tells the frame;
    // null only clears the selection, without telling the frame.
    virtual void SelectImages(const ListOfImages* images);
    // The selection itself, owned by the strip.
    virtual ListOfImages* SelectedImages() { return &m_Selection; }
    // Scrolls to the first listed image unless one of them is in view already.
    virtual void ShowImages(const ListOfImages* images);
    // Puts the selection into the strip's order and returns it; null without an image list.
    virtual ListOfImages* SortSelectedImages();
    // A new list (not owned) empties the selection; the same list changes nothing.
    virtual void SetImageList(ListOfImages* list);
    virtual void SetThumbSize(int width, int height, ThumbFit fit);
    // Moves the members of `images` that the strip shows to its end, in the strip's order.
    virtual void SortImages(ListOfImages* images);
    virtual ListOfImages* GetImageList() { return m_ImageList; }

    ocPanoramaDoc* GetDocument();
    int ThumbWidth() const { return m_ThumbWidth; }
    int ThumbHeight() const { return m_ThumbHeight; }
    ThumbFit Fit() const { return m_Fit; }

private:
    void Init();
    int CellWidth(ocImage* image);
    void Layout(ocImage* changed);
    void TellFrame();

    ListOfImages* m_ImageList = nullptr;
    int m_ThumbWidth = 100;
    int m_ThumbHeight = 150;
    ThumbFit m_Fit = ThumbFitUnchanged;
    int m_Anchor = 0;
    int m_AnchorEnd = -1;
    ListOfImages m_Selection;
};
