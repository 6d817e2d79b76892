// The decorated-window interface through which decorations and images talk to an image window:
// the decoration list, the change report, zoom, scroll, cursor and a visibility measure. The
// core's versions mostly answer null, zero or false; the program's image windows derive from it
// and supply the real list, routing, zoom and scroll.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocActivatedWindow.h"
#include "decorations/ocDecoration.h"

#include <wx/cursor.h>

class ocCompletion;
struct OpaqueCMWorldRef;

class OCCORE_API ocWindow : public ocActivatedWindow
{
    wxDECLARE_CLASS(ocWindow);

public:
    ocWindow();
    ocWindow(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
             const wxString& name);
    ~ocWindow() override;

    virtual void AddHeadDecoration(ocDecoration* decoration);
    virtual void AddTailDecoration(ocDecoration* decoration);
    virtual wxListOfDecorationsNode* FirstDecoration();
    virtual ocCompletion* GetCompletionDialog();
    virtual ListOfDecorations* GetDecorationList();
    virtual ocDecoration* GetSingleSelectedDecoration();
    virtual void RemoveDecoration(ocDecoration* decoration);
    virtual int DiscardDecorations(wxClassInfo* kind);
    virtual bool GetDecorationsDidChange();
    virtual void SetDecorationsDidChange(bool changed);
    // A decoration's report of a finished edit.
    virtual void OnDecorationChanged(ocDecoration* decoration);
    virtual double GetScale();
    // Returns the scale it replaces.
    virtual double SetScale(double scale);
    // The image-pixel offset of the window's top-left corner.
    virtual ocPoint GetScroll();
    virtual void ScrollTo(ocPoint point);
    // How many pixels of the window rectangle r the user can see: the client area less every shown
    // dialog of the application.
    virtual int Exposed(ocRect r);
    // Shows a decoration's or tool's cursor, the tip naming who set it.
    virtual void SetCursor(const wxCursor* cursor, const wchar_t* tip);
    bool SetCursor(const wxCursor& cursor) override;
    ocImage* GetCurrentImage() override;
    ocImage* GetResultImage() override;

    // Whether the window's current cursor is the shared cursor `cursor`: decorations tell their
    // drag mode by it.
    bool CursorIs(const wxCursor* cursor) const;

    static void DrawRectangle(wxDC* dc, int x1, int y1, int x2, int y2);
    static void DrawEllipse(wxDC* dc, int x1, int y1, int x2, int y2);
    static void IntersectClipRect(wxDC* dc, wxRegion& region, int x1, int y1, int x2, int y2);
    static void ExcludeClipRect(wxDC* dc, wxRegion& region, int x1, int y1, int x2, int y2);

    // Shared cursors: null until the program creates them, compared by identity.
    static const wxCursor* crsTouch;
    static const wxCursor* crsSpot;
    static const wxCursor* crsSizeNS;
    static const wxCursor* crsSizeWE;
    static const wxCursor* crsSizeNESW;
    static const wxCursor* crsSizeNWSE;
    static const wxCursor* crsSeam;
    static const wxCursor* crsNoDrop;
    static const wxCursor* crsMyHand;
    static const wxCursor* crsMove;
    static const wxCursor* crsMovableCircle;
    static const wxCursor* crsMovableRect;
    static const wxCursor* crsInsert;
    static const wxCursor* crsHandOpen;
    static const wxCursor* crsFlag;
    static const wxCursor* crsFixedSizeRect;
    static const wxCursor* crsFineTune;
    static const wxCursor* crsDelete;
    static const wxCursor* crsCropRect;
    static const wxCursor* crsCornerUpperRight;
    static const wxCursor* crsCornerUpperLeft;
    static const wxCursor* crsCornerLowerRight;
    static const wxCursor* crsCornerLowerLeft;
    static const wxCursor* crsArrow;

    double m_Scale = 1.0;
    // The display colour transform the program's window makes while it paints; owned.
    OpaqueCMWorldRef* m_ColorWorld = nullptr;
};
