// Layout strings: the whole arrangement as one line of text, and back.
#include "frame/docking/wxFrameManager.h"

namespace
{
// Converts the pane arrangement to one line of text and applies such a line to the panes that
// already exist. Each entry ends in "|" and a pane's fields are parted by ";", so names and
// captions are written with both characters escaped. Loading checks the leading tag, hides the
// panes and drops the docks, then swaps escaped delimiters for the two control characters here, so
// that plain splitting cannot cut inside a name. They are swapped back once an entry is split, so
// a control character already in a name would come back as a delimiter.
const wxChar EscapedBar = wxChar(0x07);
const wxChar EscapedSemicolon = wxChar(0x08);

// The leading decimal integer of a text, sign allowed; 0 when there is none.
int LeadingInt(const wxString& text)
{
    // Reads an optional sign and the digits after it, and stops at the first other character:
    // "-12px" gives -12, "px" gives 0. Leading blanks are not skipped, so callers trim first.
    size_t i = 0;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
    {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // Further digits are passed over once the value reaches 0x7fffffff, so no length of digits can
    // overflow the long long.
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 0x7fffffff)
            value = value * 10 + (text[i] - '0');
    return static_cast<int>(negative ? -value : value);
}

wxString Trimmed(wxString text)
{
    return text.Trim(true).Trim(false);
}

wxString Unescaped(wxString text)
{
    text.Replace(wxString(EscapedBar), wxS("|"));
    text.Replace(wxString(EscapedSemicolon), wxS(";"));
    return text;
}
}  // namespace

// Writes ";" and "|" with a backslash before them. A text ending in a backslash would swallow the
// delimiter after it on reading: it gets a blank, which reading trims away again.
wxString EscapeDelimiters(const wxString& text)
{
    wxString result;
    result.reserve(text.length());
    for (wxUniChar c : text)
    {
        // "A|B;C" becomes "A\|B\;C"; a backslash inside the text is written as it is.
        if (c == ';' || c == '|')
            result += '\\';
        result += c;
    }
    if (result.EndsWith(wxS("\\")))
        result += ' ';
    return result;
}

// Panes come first, then docks. The field names written here must match the keys LoadPerspective
// compares, which ignores a key it does not know.
wxString wxFrameManager::SavePerspective()
{
    wxString result = wxS("layout1|");
    for (size_t i = 0; i < m_panes.GetCount(); ++i)
    {
        const wxPaneInfo& pane = m_panes[i];
        result += wxS("name=") + EscapeDelimiters(pane.name) + wxS(";");
        result += wxS("caption=") + EscapeDelimiters(pane.caption) + wxS(";");
        // The last field has no ";" after it: the "|" ends both the field and the entry.
        result += wxString::Format(wxS("state=%u;dir=%d;layer=%d;row=%d;pos=%d;prop=%d;minw=%d;minh=%d;maxw=%d;"
                                       "maxh=%d;floatx=%d;floaty=%d;floatw=%d;floath=%d|"),
                                   pane.state, pane.direction, pane.layer, pane.row, pane.position, pane.proportion,
                                   pane.min_size.x, pane.min_size.y, pane.max_size.x, pane.max_size.y,
                                   pane.float_pos.x, pane.float_pos.y, pane.float_size.x, pane.float_size.y);
    }
    for (size_t i = 0; i < m_docks.GetCount(); ++i)
    {
        const wxDockInfo& dock = m_docks[i];
        result += wxString::Format(wxS("dock_size(%d,%d,%d)=%d|"), dock.direction, dock.layer, dock.row, dock.size);
    }
    return result;
}

bool wxFrameManager::LoadPerspective(const wxString& layout, bool update)
{
    if (Trimmed(layout.BeforeFirst('|')) != wxS("layout1"))
        return false;

    // A pane the text does not mention stays hidden and docked; one it does mention gets its whole
    // state replaced further down.
    for (size_t i = 0; i < m_panes.GetCount(); ++i)
    {
        m_panes[i].state &= ~static_cast<unsigned int>(wxPaneInfo::PaneFloating);
        m_panes[i].state |= wxPaneInfo::PaneHidden;
    }
    m_docks.Clear();
    m_parts.Clear();
    m_hoverButton = nullptr;
    m_actionPart = nullptr;

    wxString input = layout.AfterFirst('|');
    // This has to come before the first split at "|", or an escaped bar would end its entry early.
    input.Replace(wxS("\\|"), wxString(EscapedBar));
    input.Replace(wxS("\\;"), wxString(EscapedSemicolon));

    for (;;)
    {
        wxPaneInfo pane;
        wxString entry = input.BeforeFirst('|');
        input = input.AfterFirst('|');
        entry.Trim(true);
        // The "|" after the last entry leaves an empty rest, which ends the loop with success. An
        // empty entry in the middle ends it as well.
        if (entry.empty())
        {
            if (update)
                Update();
            return true;
        }

        if (entry.Left(9) == wxS("dock_size"))
        {
            // From "dock_size(4,0,1)=120" this takes "4,0,1": direction 4, layer 0, row 1, and the
            // size 120 from behind the "=".
            const wxString inside = entry.BeforeFirst('=').AfterFirst('(').BeforeLast(')');
            const wxString rest = inside.AfterFirst(',');
            wxDockInfo dock;
            dock.direction = LeadingInt(Trimmed(inside.BeforeFirst(',')));
            dock.layer = LeadingInt(Trimmed(rest.BeforeFirst(',')));
            dock.row = LeadingInt(Trimmed(rest.AfterFirst(',')));
            dock.size = LeadingInt(Trimmed(entry.AfterFirst('=')));
            m_docks.Add(dock);
            continue;
        }

        for (;;)
        {
            const wxString item = entry.BeforeFirst(';');
            entry = entry.AfterFirst(';');
            const wxString key = Trimmed(item.BeforeFirst('=').Lower());
            const wxString value = Trimmed(item.AfterFirst('='));
            // After the last field the rest is empty, and so is its key.
            if (key.empty())
                break;
            const int number = LeadingInt(value);
            if (key == wxS("name"))
                pane.name = value;
            else if (key == wxS("caption"))
                pane.caption = value;
            else if (key == wxS("state"))
                pane.state = static_cast<unsigned int>(wxAtol(value) & 0xffffffffL);
            else if (key == wxS("dir"))
                pane.direction = number;
            else if (key == wxS("layer"))
                pane.layer = number;
            else if (key == wxS("row"))
                pane.row = number;
            else if (key == wxS("pos"))
                pane.position = number;
            else if (key == wxS("prop"))
                pane.proportion = number;
            else if (key == wxS("minw"))
                pane.min_size.x = number;
            else if (key == wxS("minh"))
                pane.min_size.y = number;
            else if (key == wxS("maxw"))
                pane.max_size.x = number;
            else if (key == wxS("maxh"))
                pane.max_size.y = number;
            else if (key == wxS("floatx"))
                pane.float_pos.x = number;
            else if (key == wxS("floaty"))
                pane.float_pos.y = number;
            else if (key == wxS("floatw"))
                pane.float_size.x = number;
            else if (key == wxS("floath"))
                pane.float_size.y = number;
        }
        // Unescaping waits until the fields are split and trimmed, and comes before the lookup,
        // which needs the real name.
        pane.name = Unescaped(pane.name);
        pane.caption = Unescaped(pane.caption);

        // An entry whose pane has no window ends the load with false; by then the docks are
        // cleared, earlier entries are applied and Update is not called.
        wxPaneInfo& existing = GetPane(pane.name);
        if (!existing.window)
            return false;
        // The text cannot carry pointers or buttons, so they move over from the live pane before
        // it is overwritten. Fields missing from the text end up with the defaults of a new
        // wxPaneInfo.
        pane.window = existing.window;
        pane.frame = existing.frame;
        pane.buttons = existing.buttons;
        // Best sizes are measured from the windows and not part of the text: a pane keeps its own.
        for (int side = 0; side < 5; ++side)
            pane.best_sizes[side] = existing.best_sizes[side];
        existing = pane;
    }
}
