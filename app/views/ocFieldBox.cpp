// The field box's rows, fields, selection operations and painting.
#include "views/ocFieldBox.h"

#include <wx/arrimpl.cpp>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

WX_DEFINE_OBJARRAY(ArrayOfFieldInfo);
WX_DEFINE_OBJARRAY(ArrayOfFieldBoxItem);

wxIMPLEMENT_DYNAMIC_CLASS(ocFieldBox, wxControl);

wxBEGIN_EVENT_TABLE(ocFieldBox, wxControlWithItems)
    EVT_TIMER(ocFieldBox::ID_AUTOSCROLL_TIMER, ocFieldBox::OnTimer)
    EVT_KEY_DOWN(ocFieldBox::OnKeyDown)
    EVT_LEFT_DOWN(ocFieldBox::OnLButtonDown)
    EVT_LEFT_UP(ocFieldBox::OnLButtonUp)
    EVT_LEFT_DCLICK(ocFieldBox::OnLButtonDblClk)
    EVT_ERASE_BACKGROUND(ocFieldBox::OnEraseBackground)
    EVT_MOTION(ocFieldBox::OnMouseMove)
    EVT_PAINT(ocFieldBox::OnPaint)
    EVT_SCROLLWIN(ocFieldBox::OnScrollWin)
    EVT_SIZE(ocFieldBox::OnSize)
wxEND_EVENT_TABLE()

namespace
{
const int kDotSize = 9;
// How far one click on an arrow of the sideways bar moves the rows, in pixels.
const int kSidewaysStep = 10;

// The offset of something `height` tall within a row: the given offset, or centred for -1.
int OffsetIn(int offset, int rowHeight, int height)
{
    return offset == -1 ? (rowHeight - height) / 2 : offset;
}

// Where a scroll bar event sends a bar now at `current`, whose arrows move by `line`, whose page
// moves by `page` and whose far end is `end`. The bar itself keeps the answer within its range.
int ScrollTarget(const wxScrollWinEvent& event, int current, int line, int page, int end)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_TOP)
        return 0;
    if (type == wxEVT_SCROLLWIN_BOTTOM)
        return end;
    if (type == wxEVT_SCROLLWIN_LINEUP)
        return current - line;
    if (type == wxEVT_SCROLLWIN_LINEDOWN)
        return current + line;
    if (type == wxEVT_SCROLLWIN_PAGEUP)
        return current - page;
    if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        return current + page;
    return event.GetPosition();
}
}  // namespace

FieldBoxItem::FieldBoxItem(const FieldBoxItem& other)
    : m_Text(other.m_Text), m_Flags(other.m_Flags), m_SavedFlags(other.m_SavedFlags), m_TextWidth(other.m_TextWidth),
      m_Fields(other.m_Fields)
{
}

ocFieldBox::ocFieldBox()
{
    m_Timer.SetOwner(this, ID_AUTOSCROLL_TIMER);
}

ocFieldBox::ocFieldBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    m_Timer.SetOwner(this, ID_AUTOSCROLL_TIMER);
    Create(parent, id, pos, size, style);
}

ocFieldBox::~ocFieldBox()
{
    m_Timer.Stop();
}

bool ocFieldBox::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
{
    // The rows scroll with the window's own vertical bar, which GTK only gives a window created
    // with it.
    if (!wxControl::Create(parent, id, pos, size, style | wxWANTS_CHARS | wxVSCROLL, wxDefaultValidator,
                           "fieldbox"))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize(size);
    SetBackgroundColour(wxNullColour);
    m_RowHeight = m_TextHeight = GetTextExtent("X").GetHeight();
    RebuildScrollBar(0);
    return true;
}

wxSize ocFieldBox::DoGetBestSize() const
{
    return wxSize(100, 100);
}

bool ocFieldBox::HasTransparentBackground()
{
    return true;
}

bool ocFieldBox::IsSorted() const
{
    return HasFlag(wxLB_SORT);
}

// ---------------------------------------------------------------------------------------------------
// Rows

unsigned int ocFieldBox::GetCount() const
{
    return static_cast<unsigned int>(m_Items.GetCount());
}

wxString ocFieldBox::GetString(unsigned int n) const
{
    return IsValidRow(static_cast<int>(n)) ? m_Items[n].m_Text : wxString();
}

void ocFieldBox::SetString(unsigned int n, const wxString& text)
{
    if (!IsValidRow(static_cast<int>(n)))
        return;
    m_Items[n].m_Text = text;
    MeasureText(m_Items[n]);
    RowChanged(static_cast<int>(n));
}

int ocFieldBox::FindString(const wxString& text, bool) const
{
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
        if (m_Items[i].m_Text == text)
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

int ocFieldBox::AppendRow(const wxString& text)
{
    int index = static_cast<int>(m_Items.GetCount());
    if (IsSorted())
    {
        index = 0;
        while (index < static_cast<int>(m_Items.GetCount()) && m_Items[index].m_Text < text)
            ++index;
        if (index < static_cast<int>(m_Items.GetCount()) && m_Items[index].m_Text == text)
            return -(index + 1);
    }
    FieldBoxItem* item = new FieldBoxItem(text);
    MeasureText(*item);
    m_Items.Insert(item, static_cast<size_t>(index));
    RebuildScrollBar(0);
    RefreshItems(index, IsSorted() ? static_cast<int>(m_Items.GetCount()) - 1 : index);
    return index;
}

int ocFieldBox::InsertRow(const wxString& text, int index)
{
    if (index < 0 || index > static_cast<int>(m_Items.GetCount()))
        return wxNOT_FOUND;
    FieldBoxItem* item = new FieldBoxItem(text);
    MeasureText(*item);
    m_Items.Insert(item, static_cast<size_t>(index));
    RebuildScrollBar(m_Top - 1);
    RefreshItems(index, static_cast<int>(m_Items.GetCount()) - 1);
    return index;
}

int ocFieldBox::DoAppendItems(const wxArrayStringsAdapter& items, void** clientData, wxClientDataType type)
{
    int last = wxNOT_FOUND;
    for (unsigned int i = 0; i < items.GetCount(); ++i)
    {
        const int added = AppendRow(items[i]);
        // A sorted list that already holds the text answers that row and adds nothing.
        if (added < 0)
        {
            last = -added - 1;
            continue;
        }
        last = added;
        AssignNewItemClientData(static_cast<unsigned int>(added), clientData, i, type);
    }
    return last;
}

int ocFieldBox::DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                              wxClientDataType type)
{
    int last = wxNOT_FOUND;
    for (unsigned int i = 0; i < items.GetCount(); ++i)
    {
        last = InsertRow(items[i], static_cast<int>(pos + i));
        if (last == wxNOT_FOUND)
            break;
        AssignNewItemClientData(static_cast<unsigned int>(last), clientData, i, type);
    }
    return last;
}

void ocFieldBox::Delete(int n)
{
    if (IsValidRow(n))
        wxItemContainer::Delete(static_cast<unsigned int>(n));
}

void ocFieldBox::DoDeleteOneItem(unsigned int n)
{
    if (!IsValidRow(static_cast<int>(n)))
        return;
    m_Items.RemoveAt(n);
    const int old = m_Top;
    RebuildScrollBar(old);
    if (old >= static_cast<int>(m_Items.GetCount()) - VisibleRows())
        Refresh();
    else
        RefreshItems(static_cast<int>(n), static_cast<int>(m_Items.GetCount()) - 1);
}

void ocFieldBox::DoClear()
{
    m_Items.Clear();
    RebuildScrollBar(0);
    Refresh();
}

void ocFieldBox::DoSetItemClientData(unsigned int n, void* clientData)
{
    m_Items[n].m_ClientData = clientData;
}

void* ocFieldBox::DoGetItemClientData(unsigned int n) const
{
    return m_Items[n].m_ClientData;
}

void ocFieldBox::SaveItems(ArrayOfFieldBoxItem& items) const
{
    items.Clear();
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
        items.Add(m_Items[i]);
}

void ocFieldBox::RestoreItems(const ArrayOfFieldBoxItem& items)
{
    m_Items.Clear();
    for (size_t i = 0; i < items.GetCount(); ++i)
        m_Items.Add(items[i]);
    RebuildScrollBar(0);
    const int visible = VisibleRows();
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
        if (m_Items[i].IsSelected() && static_cast<int>(i) > m_Top + visible - 1)
            ScrollToRow(static_cast<int>(i) - visible + 1);
    Refresh();
}

// ---------------------------------------------------------------------------------------------------
// Fields

void ocFieldBox::SetFieldCount(int count)
{
    const int old = GetFieldCount();
    if (count == old || count < 0)
        return;
    if (count > old)
    {
        m_FieldX.Add(0, static_cast<size_t>(count - old));
        m_FieldY.Add(-1, static_cast<size_t>(count - old));
    }
    else
    {
        m_FieldX.RemoveAt(static_cast<size_t>(count), static_cast<size_t>(old - count));
        m_FieldY.RemoveAt(static_cast<size_t>(count), static_cast<size_t>(old - count));
    }
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
    {
        ArrayOfFieldInfo& fields = m_Items[i].m_Fields;
        if (static_cast<int>(fields.GetCount()) > count)
            fields.RemoveAt(static_cast<size_t>(count), fields.GetCount() - static_cast<size_t>(count));
    }
    if (count < old)
        Refresh();
}

void ocFieldBox::SetFieldPos(int field, int x, int y)
{
    if (field < 0 || field >= GetFieldCount())
        return;
    m_FieldX[field] = x;
    m_FieldY[field] = y;
    RebuildHorizontalBar();
    Refresh();
}

FieldInfo* ocFieldBox::MakeField(int row, int field)
{
    if (!IsValidRow(row) || field < 0 || field >= GetFieldCount())
        return nullptr;
    ArrayOfFieldInfo& fields = m_Items[row].m_Fields;
    while (static_cast<int>(fields.GetCount()) <= field)
        fields.Add(FieldInfo());
    return &fields[field];
}

const FieldInfo* ocFieldBox::FindField(int row, int field) const
{
    if (!IsValidRow(row) || field < 0 || field >= static_cast<int>(m_Items[row].m_Fields.GetCount()))
        return nullptr;
    return &m_Items[row].m_Fields[field];
}

void ocFieldBox::SetFieldString(int row, int field, const wxString& text)
{
    if (FieldInfo* info = MakeField(row, field))
    {
        info->m_Text = text;
        info->m_Bitmap = ocBitmap();
        RowChanged(row);
    }
}

void ocFieldBox::SetFieldBitmap(int row, int field, ocBitmap bitmap)
{
    if (FieldInfo* info = MakeField(row, field))
    {
        info->m_Text.clear();
        info->m_Bitmap = bitmap;
        RowChanged(row);
    }
}

void ocFieldBox::SetFieldDot(int row, int field, wxColour colour)
{
    if (FieldInfo* info = MakeField(row, field))
    {
        info->m_Text.clear();
        info->m_Bitmap = ocBitmap();
        info->m_Dot = colour;
        RowChanged(row);
    }
}

wxString ocFieldBox::GetFieldString(int row, int field) const
{
    const FieldInfo* info = FindField(row, field);
    return info ? info->m_Text : wxString();
}

ocBitmap ocFieldBox::GetFieldBitmap(int row, int field) const
{
    const FieldInfo* info = FindField(row, field);
    return info && info->m_Text.empty() ? info->m_Bitmap : ocBitmap();
}

wxColour ocFieldBox::GetFieldDot(int row, int field) const
{
    const FieldInfo* info = FindField(row, field);
    return info && info->m_Text.empty() && !info->m_Bitmap.IsOk() ? info->m_Dot : wxNullColour;
}

void ocFieldBox::SetRowHeight(int height)
{
    if (height <= 0)
        return;
    m_RowHeight = height;
    RebuildScrollBar(m_Top);
    Refresh();
}

// ---------------------------------------------------------------------------------------------------
// Selection

void ocFieldBox::Select(int row, bool on)
{
    if (row != -1 && !IsValidRow(row))
        return;
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
    {
        FieldBoxItem& item = m_Items[i];
        const bool selected = static_cast<int>(i) == row ? on : (IsSingle() ? false : item.IsSelected());
        if (selected == item.IsSelected())
            continue;
        item.m_Flags ^= 1;
        m_Changed = true;
        RefreshItem(static_cast<int>(i));
    }
}

void ocFieldBox::SetSelection(int n)
{
    if (n != -1 && !IsValidRow(n))
        return;
    if (!IsSingle())
        for (size_t i = 0; i < m_Items.GetCount(); ++i)
            if (static_cast<int>(i) != n)
                Select(static_cast<int>(i), false);
    Select(n, true);
}

void ocFieldBox::SelectItems(int a, int b)
{
    const int lo = std::min(a, b), hi = std::max(a, b);
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
    {
        const int row = static_cast<int>(i);
        if (row >= lo && row <= hi)
            Select(row, m_RangeState);
        else
            Select(row, m_SavedBitsValid && m_Items[i].SavedSelected());
    }
}

bool ocFieldBox::IsSelected(int row) const
{
    return IsValidRow(row) && m_Items[row].IsSelected();
}

int ocFieldBox::GetSelection() const
{
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
        if (m_Items[i].IsSelected())
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

int ocFieldBox::GetSelections(wxArrayInt& rows) const
{
    rows.Clear();
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
        if (m_Items[i].IsSelected())
            rows.Add(static_cast<int>(i));
    return static_cast<int>(rows.GetCount());
}

void ocFieldBox::SendEvent(wxEventType type)
{
    wxCommandEvent event(type, GetId());
    event.SetInt(m_Current);
    if (IsValidRow(m_Current))
    {
        const FieldBoxItem& item = m_Items[m_Current];
        event.SetString(item.m_Text);
        event.SetExtraLong(IsSingle() ? 1 : item.IsSelected());
        if (HasClientUntypedData())
            event.SetClientData(item.m_ClientData);
        else if (HasClientObjectData())
            event.SetClientObject(nullptr);
    }
    GetEventHandler()->ProcessEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// Scrolling and repainting

int ocFieldBox::VisibleRows() const
{
    return m_RowHeight > 0 ? GetClientSize().GetHeight() / m_RowHeight : 0;
}

int ocFieldBox::RowAt(int y) const
{
    return (m_RowHeight > 0 ? y / m_RowHeight : 0) + m_Top;
}

void ocFieldBox::RebuildScrollBar(int position)
{
    SetScrollbar(wxVERTICAL, position, VisibleRows(), static_cast<int>(m_Items.GetCount()));
    // The bar keeps its position within 0 to range - visible.
    m_Top = GetScrollPos(wxVERTICAL);
    RebuildHorizontalBar();
}

void ocFieldBox::RebuildHorizontalBar()
{
    if (!HasFlag(wxHSCROLL))
        return;
    // A bar whose thumb covers its whole range hides itself, so rows that fit show no bar.
    m_BarWidth = GetClientSize().GetWidth();
    SetScrollbar(wxHORIZONTAL, m_Left, m_BarWidth, ContentWidth());
    m_Left = GetScrollPos(wxHORIZONTAL);
}

int ocFieldBox::ContentWidth() const
{
    int width = 0;
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
        width = std::max(width, RowWidth(m_Items[i]));
    return width;
}

int ocFieldBox::RowWidth(const FieldBoxItem& item) const
{
    int width = item.m_Text.empty() ? 0 : m_ItemTextX + item.m_TextWidth;
    const int fields = std::min(GetFieldCount(), static_cast<int>(item.m_Fields.GetCount()));
    for (int j = 0; j < fields; ++j)
    {
        const FieldInfo& field = item.m_Fields[j];
        int fieldWidth = 0;
        if (!field.m_Text.empty())
            fieldWidth = GetTextExtent(field.m_Text).GetWidth();
        else if (field.m_Bitmap.IsOk())
            fieldWidth = field.m_Bitmap.GetWidth();
        else if (field.m_Dot.IsOk())
            fieldWidth = kDotSize;
        if (fieldWidth > 0)
            width = std::max(width, m_FieldX[j] + fieldWidth);
    }
    return width;
}

void ocFieldBox::MeasureText(FieldBoxItem& item) const
{
    item.m_TextWidth = item.m_Text.empty() ? 0 : GetTextExtent(item.m_Text).GetWidth();
}

void ocFieldBox::RowChanged(int row)
{
    RebuildHorizontalBar();
    RefreshItem(row);
}

void ocFieldBox::ScrollToRow(int first)
{
    SetScrollPos(wxVERTICAL, first);
    m_Top = GetScrollPos(wxVERTICAL);
}

void ocFieldBox::RepaintNow()
{
    Refresh();
    Update();
}

void ocFieldBox::ShowItem(int row)
{
    const int visible = VisibleRows();
    if (row < m_Top)
        ScrollToRow(row);
    else if (row > m_Top + visible - 1)
        ScrollToRow(row - visible + 1);
    else
        return;
    RepaintNow();
}

void ocFieldBox::RefreshItem(int row)
{
    RefreshItems(row, row);
}

void ocFieldBox::RefreshItems(int a, int b)
{
    const int lo = std::max(std::min(a, b), 0);
    const int hi = std::min(std::max(a, b), static_cast<int>(m_Items.GetCount()) - 1);
    if (hi < lo || m_RowHeight <= 0)
        return;
    RefreshRect(wxRect(0, (lo - m_Top) * m_RowHeight, GetClientSize().GetWidth(), (hi - lo + 1) * m_RowHeight));
}

void ocFieldBox::OnScrollWin(wxScrollWinEvent& event)
{
    // The native bar may already have moved; the list's own first row and column tell where it
    // started.
    if (event.GetOrientation() == wxHORIZONTAL)
    {
        const int width = GetClientSize().GetWidth();
        SetScrollPos(wxHORIZONTAL, ScrollTarget(event, m_Left, kSidewaysStep, width, ContentWidth() - width));
        m_Left = GetScrollPos(wxHORIZONTAL);
    }
    else
    {
        const int visible = VisibleRows();
        ScrollToRow(ScrollTarget(event, m_Top, 1, visible - 1, static_cast<int>(m_Items.GetCount()) - visible));
    }
    RepaintNow();
}

void ocFieldBox::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_RowHeight <= 0)
        return;
    const int old = m_Top;
    RebuildScrollBar(0);
    const int rows = static_cast<int>(m_Items.GetCount());
    const int visible = VisibleRows();
    if (rows > visible && old + visible >= rows)
    {
        ScrollToRow(rows - visible + 1);
        RepaintNow();
    }
    else
        Refresh();
}

// ---------------------------------------------------------------------------------------------------
// Painting

void ocFieldBox::OnEraseBackground(wxEraseEvent&)
{
}

void ocFieldBox::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    const wxSize client = GetClientSize();
    // The theme may change the client width without a size event (a border drawn only once the
    // list is shown); a bar left wider than the view would keep the widest row's end out of reach.
    if (m_BarWidth != client.GetWidth())
        RebuildHorizontalBar();
    int y = 0;
    for (int row = m_Top; row < static_cast<int>(m_Items.GetCount()) && y < client.GetHeight(); ++row)
    {
        DrawRow(dc, row, y, client.GetWidth());
        y += m_RowHeight;
    }
    if (y < client.GetHeight())
    {
        const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        dc.SetPen(wxPen(window, 1));
        dc.SetBrush(wxBrush(window));
        dc.DrawRectangle(0, y, client.GetWidth(), client.GetHeight() - y);
    }
}

void ocFieldBox::DrawRow(wxDC& dc, int row, int y, int width)
{
    const FieldBoxItem& item = m_Items[row];
    const bool selected = item.IsSelected();
    const wxColour text =
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT);
    const wxColour back = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
    dc.SetPen(wxPen(back, 1));
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(0, y, width, m_RowHeight);
    dc.SetTextForeground(text);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(item.m_Text, m_ItemTextX - m_Left, y + OffsetIn(m_ItemTextY, m_RowHeight, m_TextHeight));
    const int fields = std::min(GetFieldCount(), static_cast<int>(item.m_Fields.GetCount()));
    for (int j = 0; j < fields; ++j)
        DrawField(dc, item.m_Fields[j], m_FieldX[j] - m_Left, m_FieldY[j], y);
}

void ocFieldBox::DrawField(wxDC& dc, const FieldInfo& field, int x, int yOffset, int top)
{
    if (!field.m_Text.empty())
    {
        dc.DrawText(field.m_Text, x, top + OffsetIn(yOffset, m_RowHeight, m_TextHeight));
        return;
    }
    if (field.m_Bitmap.IsOk())
    {
        dc.DrawBitmap(field.m_Bitmap, x, top + OffsetIn(yOffset, m_RowHeight, field.m_Bitmap.GetHeight()), true);
        return;
    }
    if (!field.m_Dot.IsOk())
        return;
    const wxColour background = GetBackgroundColour();
    const bool sameAsBackground = background.IsOk() && field.m_Dot.Red() == background.Red() &&
                                  field.m_Dot.Green() == background.Green() &&
                                  field.m_Dot.Blue() == background.Blue();
    if (sameAsBackground)
        return;
    dc.SetPen(wxPen(field.m_Dot, 1));
    dc.SetBrush(wxBrush(field.m_Dot));
    const int y = yOffset == -1 ? top + (m_RowHeight - kDotSize) / 2 - 1 : top + yOffset;
    dc.DrawEllipse(x, y, kDotSize, kDotSize);
}
