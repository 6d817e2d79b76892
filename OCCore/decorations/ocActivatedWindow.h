// The base of every image window: keeps the process-wide registry of image windows and the
// repaints held back while painting is suspended.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/list.h>
#include <wx/region.h>
#include <wx/scrolwin.h>

class ocActivatedWindow;
WX_DECLARE_LIST_WITH_DECL(ocActivatedWindow, ListOfWindows, class OCCORE_API);

class OCCORE_API ocActivatedWindow : public wxScrolledWindow
{
    wxDECLARE_CLASS(ocActivatedWindow);

public:
    ocActivatedWindow();
    ocActivatedWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                      const wxString& name);
    ~ocActivatedWindow() override;

    virtual void InvalidateRect(const wxRect& r);
    virtual void InvalidateDelayed(wxRegion& rgn);
    virtual void DoDelayedInvalidateNow();
    // Shows the result of the step under way as a preview; image windows that have one override it.
    virtual void PreviewResultImage();

    // Deletes every window still registered, then the registry itself.
    static void ApplicationCleanup();
    static void ResetLButton();
    static void DoDelayedInvalidateNowAllWindows();

    static ListOfWindows* AllWindows;

    bool m_lButtonDown = false;
    wxRegion m_pendingRegion;

private:
    void Register();
    bool IsPendingDelete() const;
};
