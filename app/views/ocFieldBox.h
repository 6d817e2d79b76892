// The program's owner-drawn list: each row carries its own text and a set of fields shared by all
// rows, each field placed at a fixed x and showing a text, a bitmap or a small coloured dot. It has
// the item-container interface and the three list-box selection styles (single, multiple,
// extended) with mouse, Shift and Ctrl, arrow keys, and scrolling while the user drags past an
// edge, and sends the list-box selection and double-click events. It draws every pixel itself.
// Created with wxHSCROLL, it also scrolls sideways over its widest row, so a narrow list still
// lets every row be read whole.
#pragma once

#include "dialogs/ocBitmap.h"
#include "dialogs/ocMouseCapture.h"

#include <wx/ctrlsub.h>
#include <wx/dynarray.h>
#include <wx/timer.h>

// One field of one row. It shows its text when there is one, else its bitmap, else its dot.
class FieldInfo
{
public:
    FieldInfo() = default;
    FieldInfo(const FieldInfo& other) = default;
    FieldInfo& operator=(const FieldInfo& other) = default;
    virtual ~FieldInfo() = default;

    wxString m_Text;
    ocBitmap m_Bitmap;
    wxColour m_Dot = wxNullColour;
};
WX_DECLARE_OBJARRAY(FieldInfo, ArrayOfFieldInfo);

// One row. A copy keeps the text, the selection bits and the fields, but not the client data.
class FieldBoxItem
{
public:
    FieldBoxItem() = default;
    explicit FieldBoxItem(const wxString& text) : m_Text(text) {}
    FieldBoxItem(const FieldBoxItem& other);
    FieldBoxItem& operator=(const FieldBoxItem&) = delete;
    virtual ~FieldBoxItem() = default;

    bool IsSelected() const { return (m_Flags & 1) != 0; }
    bool SavedSelected() const { return (m_SavedFlags & 1) != 0; }

    wxString m_Text;
    int m_Flags = 0;       // bit 0: selected
    int m_SavedFlags = 0;  // bit 0: the selection a range gives back to rows outside it
    int m_TextWidth = 0;   // how wide m_Text draws in the list's font
    ArrayOfFieldInfo m_Fields;
    void* m_ClientData = nullptr;
};
WX_DECLARE_OBJARRAY(FieldBoxItem, ArrayOfFieldBoxItem);

class ocFieldBox : public wxControlWithItems
{
    wxDECLARE_DYNAMIC_CLASS(ocFieldBox);
    wxDECLARE_EVENT_TABLE();

public:
    // The timer that scrolls the list while the button is held past an edge.
    enum
    {
        ID_AUTOSCROLL_TIMER = 1017
    };

    ocFieldBox();
    ocFieldBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
    ~ocFieldBox() override;

    // Styles read: wxLB_SORT, wxLB_MULTIPLE, wxLB_EXTENDED (neither of the last two: single rows),
    // wxHSCROLL.
    bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    // --- item container ---
    unsigned int GetCount() const override;
    // Empty for an invalid row.
    wxString GetString(unsigned int n) const override;
    void SetString(unsigned int n, const wxString& text) override;
    // The first row whose text is exactly `text` (letter case counts), or -1.
    int FindString(const wxString& text, bool caseSensitive = false) const override;
    // Invalid rows are ignored.
    void Delete(int n);
    int GetSelection() const override;
    // -1 clears the selection in every style.
    void SetSelection(int n) override;
    bool IsSorted() const override;

    // --- rows kept across a rebuild of the list ---
    void SaveItems(ArrayOfFieldBoxItem& items) const;
    void RestoreItems(const ArrayOfFieldBoxItem& items);

    // --- fields ---
    void SetFieldCount(int count);
    int GetFieldCount() const { return static_cast<int>(m_FieldX.GetCount()); }
    // y is the field's offset within its row, -1 for centred.
    void SetFieldPos(int field, int x, int y);
    void SetFieldString(int row, int field, const wxString& text);
    void SetFieldBitmap(int row, int field, ocBitmap bitmap);
    void SetFieldDot(int row, int field, wxColour colour);
    wxString GetFieldString(int row, int field) const;
    ocBitmap GetFieldBitmap(int row, int field) const;
    wxColour GetFieldDot(int row, int field) const;

    // --- rows' text and height ---
    // Rows get this height from now on (the list keeps its scroll bar in step).
    void SetRowHeight(int height);

    // --- selection ---
    // Accepts a valid row or -1 (which in single style only deselects the others).
    void Select(int row, bool on);
    bool IsSelected(int row) const;
    int GetSelections(wxArrayInt& rows) const;
    // Scrolls the row into view when it lies outside it.
    void ShowItem(int row);
    virtual void RefreshItem(int row);
    virtual void RefreshItems(int a, int b);
    // Rows a to b take the range state, the others their saved selection (or none).
    virtual void SelectItems(int a, int b);
    // A command event of `type` with the control's id, the current row and its text.
    virtual void SendEvent(wxEventType type);

    wxSize DoGetBestSize() const override;
    bool HasTransparentBackground() override;

    // Where each row's own text is drawn: x, and the offset within the row (-1 centred).
    int m_ItemTextX = 2;
    int m_ItemTextY = -1;
    int m_RowHeight = 0;
    int m_TextHeight = 0;

protected:
    int DoAppendItems(const wxArrayStringsAdapter& items, void** clientData, wxClientDataType type) override;
    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                      wxClientDataType type) override;
    void DoSetItemClientData(unsigned int n, void* clientData) override;
    void* DoGetItemClientData(unsigned int n) const override;
    void DoClear() override;
    void DoDeleteOneItem(unsigned int n) override;

    void OnTimer(wxTimerEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnScrollWin(wxScrollWinEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    // A press whose release will not come: the selection stays where the pointer left it.
    void OnCaptureLost();
    bool IsValidRow(int row) const { return row >= 0 && row < static_cast<int>(m_Items.GetCount()); }
    bool IsExtended() const { return HasFlag(wxLB_EXTENDED); }
    bool IsMultiple() const { return HasFlag(wxLB_MULTIPLE); }
    bool IsSingle() const { return !IsExtended() && !IsMultiple(); }
    int VisibleRows() const;
    int RowAt(int y) const;
    // The row's field, appended with empty fields up to it; null for an invalid row or field.
    FieldInfo* MakeField(int row, int field);
    const FieldInfo* FindField(int row, int field) const;
    // The scroll bar over the rows, its first visible row at `position` as far as the bar allows.
    void RebuildScrollBar(int position);
    // The sideways bar over the widest row, kept at its place as far as the new width allows.
    void RebuildHorizontalBar();
    int ContentWidth() const;
    int RowWidth(const FieldBoxItem& item) const;
    void MeasureText(FieldBoxItem& item) const;
    // The row's text or fields changed: its width may change the sideways bar.
    void RowChanged(int row);
    void ScrollToRow(int first);
    void RepaintNow();
    int AppendRow(const wxString& text);
    int InsertRow(const wxString& text, int index);
    // The selection follows the pointer at window row position y.
    void TrackPointer(int y);
    void SaveSelectionBits();
    // The selection of a plain or Shift press in extended style; false when the press ran past
    // the last row and ends there.
    bool PressExtendedRange(bool shift);
    void DrawRow(wxDC& dc, int row, int y, int width);
    void DrawField(wxDC& dc, const FieldInfo& field, int x, int yOffset, int top);

    ArrayOfFieldBoxItem m_Items;
    wxArrayInt m_FieldX;
    wxArrayInt m_FieldY;
    int m_Top = 0;       // the first visible row, as the scroll bar last placed it
    int m_Left = 0;      // the pixel column drawn at the left edge, as the sideways bar last placed it
    int m_BarWidth = 0;  // the client width the sideways bar was last built for
    int m_Current = 0;
    int m_Anchor = 0;
    bool m_RangeState = true;
    bool m_SavedBitsValid = false;
    bool m_Changed = false;
    wxTimer m_Timer;
    // Held from a press to its release, while the selection follows the pointer.
    ocMouseCapture m_Capture{this, [this] { OnCaptureLost(); }};
};
