// The base of every image window: keeps the process-wide registry of image windows, the one active
// window, the repaints held back while painting is suspended, and the broadcast of document
// updates to every window.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocRect.h"

#include <wx/list.h>
#include <wx/region.h>
#include <wx/scrolwin.h>

class ocActivatedWindow;
class ocImage;
class wxDocParentFrame;
WX_DECLARE_LIST_WITH_DECL(ocActivatedWindow, ListOfWindows, class OCCORE_API);

class OCCORE_API ocActivatedWindow : public wxScrolledWindow
{
    wxDECLARE_CLASS(ocActivatedWindow);
    wxDECLARE_EVENT_TABLE();

public:
    // Not created on screen.
    ocActivatedWindow();
    ocActivatedWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                      const wxString& name);
    ~ocActivatedWindow() override;

    // Hides the window and leaves its deletion to the framework at idle time; it leaves the
    // registry at once.
    bool Destroy() override;

    virtual void Invalidate();
    virtual void InvalidateRect(const ocRect& r);
    virtual void InvalidateDelayed(wxRegion& rgn);
    virtual void DoDelayedInvalidateNow();
    virtual void UpdateWindow();
    // A document update; the hint is an ocHint or null.
    virtual void OnUpdate(wxObject* sender, wxObject* hint);
    virtual ocImage* GetCurrentImage();
    virtual ocImage* GetResultImage();
    virtual void PreviewResultImage();
    virtual void DoOnActivate();
    virtual void SetActive();
    virtual void OnActivate(bool active);

    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    // The first document parent frame among the window's ancestors.
    wxDocParentFrame* GetDocParentFrame();

    static void SetActive(ocActivatedWindow* window);
    static void UpdateAllWindows(wxObject* sender, wxObject* hint);
    // Deletes every window still registered, then the registry itself.
    static void ApplicationCleanup();
    // Clears every window's left-button flag before a modal box takes the mouse, so that no window
    // takes a later move for a drag whose release it never saw.
    static void ResetLButton();
    static void DoDelayedInvalidateNowAllWindows();

    static ListOfWindows* AllWindows;
    static ocActivatedWindow* pActive;

    bool m_lButtonDown = false;
    wxRegion m_pendingRegion;

    // The window or one of its ancestors is waiting for the framework to delete it.
    bool IsPendingDelete() const;

protected:
    // The image windows are the panes of splitters and docks, which size them as the frame
    // changes: their scroll bars are fitted to each new size before the toolkit lays them out.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void Register();
    void Unregister();
};
