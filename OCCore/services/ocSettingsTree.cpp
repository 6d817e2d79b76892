/*
 * Keeps a settings text as a linked list of lines over one byte buffer, with a tree of groups and
 * entries whose nodes point at those lines, so that what nobody changes comes out of Text as it
 * went in. Parse cuts the text into lines and Make finds or creates the nodes through a hash index
 * keyed by parent, kind and case-folded name. Values are not stored: Value decodes them from the
 * line on request. A change appends new bytes to the buffer and counts the old ones as garbage
 * until Compact packs it. Nodes and lines are known by their index in vectors that keep removed
 * items in place, so an Id keeps its meaning until Clear.
 */
#include "services/ocSettingsTree.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <utility>

#include <locale.h>
#include <wctype.h>

namespace settings_text
{
// Two Id values no node may have. An empty slot ends a search of the index; a removed one is
// passed over and may be filled again.
const ocSettingsTree::Id kEmptySlot = ocSettingsTree::kNone;
const ocSettingsTree::Id kRemovedSlot = ocSettingsTree::kNone - 1;

// The toolkit's white space in names and around values: ASCII alone, whatever the locale.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Letter case is folded the same way in every run, whatever locale the program chose by then.
locale_t FoldingLocale()
{
    // Made once at the first call and kept for the whole run. newlocale gives null where the
    // system has no such locale, and the callers then fall back on the functions that follow the
    // program's own locale.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

wint_t Lower(wint_t c)
{
    const locale_t locale = FoldingLocale();
    return locale ? towlower_l(c, locale) : towlower(c);
}

bool IsUnicodeSpace(wint_t c)
{
    const locale_t locale = FoldingLocale();
    return locale ? iswspace_l(c, locale) != 0 : iswspace(c) != 0;
}

// The form in which names are compared. A name of ASCII bytes alone is lowered in place and
// returned early; any other is decoded again from the original and lowered character by character,
// since a UTF-8 sequence cannot be lowered byte by byte.
std::string Fold(const std::string& name)
{
    std::string folded = name;
    bool ascii = true;
    for (char& c : folded)
    {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (ascii)
        return folded;
    wxString wide = wxString::FromUTF8(name.data(), name.size());
    for (wxString::iterator i = wide.begin(); i != wide.end(); ++i)
        *i = static_cast<wxChar>(Lower(static_cast<wint_t>(static_cast<wxChar>(*i))));
    const wxScopedCharBuffer bytes = wide.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// FNV-1a over the four bytes of the parent's Id, lowest first, and then the folded name. Groups
// start from another seed, so a group and an entry of one name under one parent hash apart.
uint32_t Hash(ocSettingsTree::Id parent, bool group, const std::string& folded)
{
    uint32_t hash = 2166136261u ^ (group ? 0x9e3779b9u : 0u);
    for (int i = 0; i < 4; ++i)
        hash = (hash ^ ((parent >> (8 * i)) & 0xFF)) * 16777619u;
    for (const char c : folded)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Slot uses the low bits alone, so the high ones are mixed into them.
    return hash ^ (hash >> 15);
}

std::string Bytes(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// A name as the file writes it: "\" before every character that could be read as markup.
std::string EscapeName(const std::string& name)
{
    static const char kSafe[] = "@_/-!.*%()";
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u) && !std::strchr(kSafe, c))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A name as written: every "\" takes the next character as it is; one at the end is dropped.
std::string UnescapeName(const char* p, size_t n)
{
    std::string name;
    name.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        if (p[i] == '\\' && ++i == n)
            break;
        name += p[i];
    }
    return name;
}

// A value as the file writes it: quoted when it begins with white space or a quote, its line
// breaks, tabs and backslashes escaped.
std::string EscapeValue(const wxString& value)
{
    if (value.empty())
        return std::string();
    // Reading skips the blanks after "=", so a value that begins with one needs the quote to keep
    // it, and one that begins with a quote needs it so that its own is not taken for the opening
    // one. Blanks at the end need nothing, as reading keeps them. For example, a space followed by
    // a"b is written as " a\"b".
    const wxUniChar::value_type first = value[0].GetValue();
    const bool quote = first == '"' || first == '\n' || first == '\r' ||
                       (first < 0x80 ? IsBlank(static_cast<char>(first)) : IsUnicodeSpace(static_cast<wint_t>(first)));
    const std::string bytes = Bytes(value);
    std::string escaped;
    escaped.reserve(bytes.size() + 2);
    if (quote)
        escaped += '"';
    for (const char c : bytes)
    {
        switch (c)
        {
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        case '\\': escaped += "\\\\"; break;
        case '"':
            // Inside an unquoted value a quote stands for itself; in a quoted one it must be
            // escaped or reading would leave it out.
            escaped += quote ? "\\\"" : "\"";
            break;
        default: escaped += c;
        }
    }
    if (quote)
        escaped += '"';
    return escaped;
}

// A value as written; `complaint` tells of a "\" at its end or a quote inside a quoted value,
// which are left out.
std::string UnescapeValue(const char* p, size_t n, bool* complaint = nullptr)
{
    std::string value;
    if (n == 0)
        return value;
    value.reserve(n);
    const bool quoted = p[0] == '"';
    for (size_t i = quoted ? 1 : 0; i < n; ++i)
    {
        const char c = p[i];
        if (c == '\\')
        {
            if (++i == n)
            {
                if (complaint)
                    *complaint = true;
                break;
            }
            switch (p[i])
            {
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case '\\': value += '\\'; break;
            case '"': value += '"'; break;
            // An escape not listed here is left out whole, backslash and letter: "a\qb" reads as
            // "ab".
            default: break;
            }
        }
        else if (c != '"' || !quoted)
            value += c;
        else if (i != n - 1 && complaint)
            *complaint = true;
    }
    return value;
}

// The part of an entry's line before its "=" (escaped "="s belong to the name); npos when there
// is no "=".
size_t EqualsAt(const char* p, size_t n)
{
    // Works on the raw line, before any unescaping: in a\=b=c the result is 4, the second "=".
    for (size_t i = 0; i < n; ++i)
    {
        if (p[i] == '=')
            return i;
        if (p[i] == '\\' && ++i == n)
            break;
    }
    return std::string::npos;
}

// A line is read up to a NUL byte, as the toolkit reads it.
size_t ReadLength(const char* p, size_t n)
{
    const void* nul = std::memchr(p, '\0', n);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : n;
}

// The line ends by Line::end: 0 is none, as on a last line without a break, then LF, CR LF and CR.
const char* const kEnds[] = {"", "\n", "\r\n", "\r"};
}  // namespace settings_text


ocSettingsTree::ocSettingsTree()
{
    Parse(std::string());
}

ocSettingsTree::ocSettingsTree(const std::string& text)
{
    Parse(text);
}

// Expects an empty tree, as the constructors give it. The root is pushed first, before any line is
// read, because both the entries above the first header and the group paths hang from it.
void ocSettingsTree::Parse(const std::string& text)
{
    m_text = text;
    Node root;
    root.parent = kNone;
    root.group = true;
    m_nodes.push_back(root);
    // Room for a line, and a group or an entry, of every line break: no growing on the way.
    const size_t breaks = static_cast<size_t>(std::count(m_text.begin(), m_text.end(), '\n')) +
                          static_cast<size_t>(std::count(m_text.begin(), m_text.end(), '\r')) + 1;
    m_lines.reserve(breaks);
    m_nodes.reserve(breaks + 1);
    // The size stays a power of two, since Slot wraps with a mask, and leaves the table at most
    // half full with one node a line. A hundred LF breaks count as 101, ask for 204 slots and get
    // 256.
    size_t slots = 64;
    while (slots < breaks * 2 + 2)
        slots *= 2;
    m_slots.assign(slots, settings_text::kEmptySlot);
    bool endKnown = false;
    Id current = kRoot;
    const char* p = m_text.data();
    const size_t size = m_text.size();
    for (size_t at = 0; at < size;)
    {
        size_t stop = at;
        while (stop < size && p[stop] != '\n' && p[stop] != '\r')
            ++stop;
        uint8_t end = 0;
        size_t next = stop;
        if (stop < size)
        {
            // CR LF must be taken as one end: read as two it would add an empty line between each
            // pair of lines.
            end = p[stop] == '\n' ? 1 : (stop + 1 < size && p[stop + 1] == '\n' ? 2 : 3);
            next = stop + (end == 2 ? 2 : 1);
        }
        if (!endKnown && end != 0)
        {
            // The first line end found becomes the one that lines added later are given.
            m_end = end;
            endKnown = true;
        }
        // The line is recorded before it is understood, so blank lines, comments and lines that
        // cannot be read are kept in the text too.
        const Id line = AppendLine(static_cast<uint32_t>(at), static_cast<uint32_t>(stop - at), end);
        ParseLine(p + at, settings_text::ReadLength(p + at, stop - at), line, &current);
        at = next;
    }
}

// Turns one line into a group or an entry. `current` carries the group of the last good header
// from line to line, and the entries that follow go into it. What cannot be read, or is read in
// part, raises m_unread while its text stays.
void ocSettingsTree::ParseLine(const char* p, size_t n, Id lineId, Id* current)
{
    size_t i = 0;
    while (i < n && settings_text::IsBlank(p[i]))
        ++i;
    if (i == n || p[i] == ';' || p[i] == '#')
        return;
    if (p[i] == '[')
    {
        size_t close = i + 1;
        // Looks for the first "]" without a "\" before it; a "\" at the very end leaves `close` at
        // n and so counts as no "]".
        for (; close < n && p[close] != ']'; ++close)
            if (p[close] == '\\' && ++close == n)
                break;
        if (close >= n)
        {
            // `current` stays as it was, so the entries below a broken header go to the group
            // before it.
            ++m_unread;
            return;
        }
        // After the "]" only blanks or a comment are expected. Other text counts the line as
        // unread, yet the header still holds.
        for (size_t k = close + 1; k < n && p[k] != '#' && p[k] != ';'; ++k)
            if (p[k] != ' ' && p[k] != '\t')
            {
                ++m_unread;
                break;
            }
        // The group's path from the root: "." and empty parts stay, ".." goes up.
        const std::string path = settings_text::UnescapeName(p + i + 1, close - i - 1);
        // Start and length of each part in `path`. "[a/../b//c]" leaves b and c, so the group is c
        // in b in the root; a ".." with nothing left to go up from is counted and skipped. The
        // path is split after unescaping, so an escaped "/" separates as well.
        std::vector<std::pair<size_t, size_t>> parts;
        for (size_t start = 0; start <= path.size();)
        {
            size_t slash = path.find('/', start);
            if (slash == std::string::npos)
                slash = path.size();
            const size_t length = slash - start;
            if (length == 2 && path.compare(start, 2, "..") == 0)
            {
                if (parts.empty())
                    ++m_unread;
                else
                    parts.pop_back();
            }
            else if (length > 0 && !(length == 1 && path[start] == '.'))
                parts.emplace_back(start, length);
            start = slash + 1;
        }
        Id group = kRoot;
        for (const auto& part : parts)
            group = Make(group, true, path.substr(part.first, part.second));
        // Taken after the loop because Make may grow m_nodes and move what a reference points to.
        Node& g = m_nodes[group];
        // A group may have several headers. The first is its line and the others go to
        // m_moreLines, so that a rename or a delete reaches them all; `last` follows the latest,
        // and new entries are added there.
        if (g.line == kNone)
            g.line = lineId;
        else
            m_moreLines.emplace(group, lineId);
        g.last = lineId;
        *current = group;
        return;
    }
    const size_t equals = settings_text::EqualsAt(p + i, n - i);
    if (equals == std::string::npos)
    {
        ++m_unread;
        return;
    }
    size_t keyEnd = i + equals;
    while (keyEnd > i && (settings_text::IsBlank(p[keyEnd - 1])))
        --keyEnd;
    std::string name = settings_text::UnescapeName(p + i, keyEnd - i);
    // A leading "!" is not part of the name: "!size=3" is found as "size". The line itself keeps
    // it until a rename.
    if (!name.empty() && name[0] == '!')
        name.erase(0, 1);
    size_t valueAt = i + equals + 1;
    while (valueAt < n && settings_text::IsBlank(p[valueAt]))
        ++valueAt;
    bool complaint = false;
    // Decoded here for the complaint alone; the result is dropped, and Value decodes the line
    // again when asked.
    settings_text::UnescapeValue(p + valueAt, n - valueAt, &complaint);
    m_unread += complaint;
    bool made = false;
    const Id entry = Make(*current, false, name, &made);
    if (!made)
    {
        // The later line holds the value; the earlier goes with the entry.
        ++m_unread;
        // Must run before the entry's line is replaced below. With "a=1" and later "a=2" the value
        // is 2, and the first line is remembered so that deleting the entry takes out both; left
        // in the file, it would bring the entry back at the next reading.
        m_moreLines.emplace(entry, m_nodes[entry].line);
    }
    m_nodes[entry].line = lineId;
    m_nodes[*current].last = lineId;
}

// For Parse, whose bytes are already in m_text: adds a record at the end of the list that points
// to them.
ocSettingsTree::Id ocSettingsTree::AppendLine(uint32_t at, uint32_t length, uint8_t end)
{
    const Id id = static_cast<Id>(m_lines.size());
    m_lines.push_back(Line{m_tail, kNone, at, length, end});
    if (m_tail != kNone)
        m_lines[m_tail].next = id;
    else
        m_head = id;
    m_tail = id;
    return id;
}

// Appends the bytes to m_text and links the line in after `after`, or at the head of the file when
// `after` is kNone. Its place in the file comes from the links, not from where its bytes lie.
ocSettingsTree::Id ocSettingsTree::NewLine(const std::string& text, Id after)
{
    const Id id = static_cast<Id>(m_lines.size());
    Line line{after, after == kNone ? m_head : m_lines[after].next, static_cast<uint32_t>(m_text.size()),
              static_cast<uint32_t>(text.size()), m_end};
    m_text += text;
    // A last line without an end gets one once a line follows it: that one ends the file.
    if (after != kNone && m_lines[after].end == 0)
    {
        // A file "a=1" without a break that gains b=2 becomes "a=1", a break, "b=2", again without
        // one at its end.
        m_lines[after].end = m_end;
        line.end = 0;
    }
    m_lines.push_back(line);
    if (line.prev != kNone)
        m_lines[line.prev].next = id;
    else
        m_head = id;
    if (line.next != kNone)
        m_lines[line.next].prev = id;
    else
        m_tail = id;
    return id;
}

// Unlinks the line from the text; its record stays in m_lines so that the Ids of other lines hold.
// Nodes that point to it, `last` among them, are the caller's to correct.
void ocSettingsTree::RemoveLine(Id id)
{
    Line& line = m_lines[id];
    m_garbage += line.length;
    // The line before the last ends the file as the last did.
    if (line.next == kNone && line.prev != kNone && line.end == 0)
        m_lines[line.prev].end = 0;
    if (line.prev != kNone)
        m_lines[line.prev].next = line.next;
    else
        m_head = line.next;
    if (line.next != kNone)
        m_lines[line.next].prev = line.prev;
    else
        m_tail = line.prev;
}

// The line keeps its place and its end; its old bytes stay in m_text as garbage until Compact.
void ocSettingsTree::SetLineText(Id id, const std::string& text)
{
    Line& line = m_lines[id];
    m_garbage += line.length;
    line.at = static_cast<uint32_t>(m_text.size());
    line.length = static_cast<uint32_t>(text.size());
    m_text += text;
}

// A copy, because SetLineText appends to m_text and that may move the bytes.
std::string ocSettingsTree::LineText(Id id) const
{
    return m_text.substr(m_lines[id].at, m_lines[id].length);
}

// Returns the node of this name, letter case aside, or creates one; `made` tells which. An
// existing node keeps the spelling it was first given. A new one has no line yet: the caller sets
// it.
ocSettingsTree::Id ocSettingsTree::Make(Id parent, bool group, const std::string& name, bool* made)
{
    // Keeps at least half the slots empty, which is what ends the search in Slot. It comes before
    // Slot is asked, since growing moves everything.
    if ((m_used + 1) * 2 > m_slots.size())
        Grow(kNone);
    const std::string folded = settings_text::Fold(name);
    const uint32_t hash = settings_text::Hash(parent, group, folded);
    const size_t slot = Slot(parent, group, folded, hash);
    if (made)
        *made = false;
    if (m_slots[slot] != settings_text::kEmptySlot && m_slots[slot] != settings_text::kRemovedSlot)
        return m_slots[slot];
    const Id id = static_cast<Id>(m_nodes.size());
    Node node;
    node.parent = parent;
    node.group = group;
    node.hash = hash;
    node.nameAt = static_cast<uint32_t>(m_names.size());
    node.nameLength = static_cast<uint32_t>(name.size());
    m_names += name;
    // A reference into m_nodes, used up before push_back may move the vector. New nodes go to the
    // front of their list, so siblings stand in reverse order and Sorted has to order them.
    Id& first = group ? m_nodes[parent].firstGroup : m_nodes[parent].firstEntry;
    node.nextSibling = first;
    if (first != kNone)
        m_nodes[first].prevSibling = id;
    first = id;
    m_nodes.push_back(node);
    // A removed slot filled again is already counted in m_used.
    if (m_slots[slot] == settings_text::kEmptySlot)
        ++m_used;
    m_slots[slot] = id;
    if (made)
        *made = true;
    return id;
}

// Takes the node out of its parent's list and clears its own links, so a walk over siblings must
// not unlink the one it stands on.
void ocSettingsTree::Unlink(Id id)
{
    Node& node = m_nodes[id];
    Node& parent = m_nodes[node.parent];
    if (node.prevSibling != kNone)
        m_nodes[node.prevSibling].nextSibling = node.nextSibling;
    else
        (node.group ? parent.firstGroup : parent.firstEntry) = node.nextSibling;
    if (node.nextSibling != kNone)
        m_nodes[node.nextSibling].prevSibling = node.prevSibling;
    node.prevSibling = node.nextSibling = kNone;
}

void ocSettingsTree::RemoveMoreLines(Id id)
{
    const auto range = m_moreLines.equal_range(id);
    for (auto i = range.first; i != range.second; ++i)
        RemoveLine(i->second);
    m_moreLines.erase(range.first, range.second);
}

// Takes the node's lines out of the text and the node out of the index; the caller unlinks it.
void ocSettingsTree::Remove(Id id)
{
    Node& node = m_nodes[id];
    if (node.line != kNone)
        RemoveLine(node.line);
    RemoveMoreLines(id);
    Unindex(id);
    node.alive = false;
}

ocSettingsTree::Id ocSettingsTree::Group(Id parent, const wxString& name) const
{
    return Find(parent, true, settings_text::Bytes(name));
}

// Gives the group no line, so it does not appear in Text until Write puts an entry in it.
ocSettingsTree::Id ocSettingsTree::MakeGroup(Id parent, const wxString& name)
{
    return Make(parent, true, settings_text::Bytes(name));
}

ocSettingsTree::Id ocSettingsTree::Entry(Id group, const wxString& name) const
{
    return Find(group, false, settings_text::Bytes(name));
}

wxString ocSettingsTree::Name(Id node) const
{
    return wxString::FromUTF8(m_names.data() + m_nodes[node].nameAt, m_nodes[node].nameLength);
}

wxString ocSettingsTree::Value(Id entry) const
{
    const Line& line = m_lines[m_nodes[entry].line];
    const char* p = m_text.data() + line.at;
    const size_t n = settings_text::ReadLength(p, line.length);
    size_t at = settings_text::EqualsAt(p, n);
    if (at == std::string::npos)
        return wxString();
    ++at;
    while (at < n && settings_text::IsBlank(p[at]))
        ++at;
    const std::string value = settings_text::UnescapeValue(p + at, n - at);
    return wxString::FromUTF8(value.data(), value.size());
}

// Changes as little of the text as it can. A value that is already there leaves the line
// untouched, and a new one replaces just what follows the "=": writing 20 over "width = 10" gives
// "width =20". `group` must be a group in the tree.
void ocSettingsTree::Write(Id group, const wxString& name, const wxString& value)
{
    const std::string bytes = settings_text::Bytes(name);
    const Id found = Find(group, false, bytes);
    if (found != kNone)
    {
        if (Value(found) == value)
            return;
        const Id line = m_nodes[found].line;
        const std::string text = LineText(line);
        const size_t equals = settings_text::EqualsAt(text.data(), text.size());
        SetLineText(line, text.substr(0, equals + 1) + settings_text::EscapeValue(value));
        return;
    }
    // Has to come first: it sets the group's `last` to the new header, and the entry goes right
    // below that. In a group already in the file the entry follows its last own line, ahead of any
    // blank lines before the next header.
    ShowGroup(group);
    const std::string text = settings_text::EscapeName(bytes) + "=" + settings_text::EscapeValue(value);
    const Id line = NewLine(text, m_nodes[group].last);
    const Id entry = Make(group, false, bytes);
    m_nodes[entry].line = line;
    m_nodes[group].last = line;
}

void ocSettingsTree::ShowGroup(Id group)
{
    // A group can lack a header when MakeGroup made it or when it is just a step in a path, as a
    // is in "[a/b]". The header goes to the end of the file, where it cannot cut another group's
    // entries in two.
    if (group == kRoot || m_nodes[group].line != kNone)
        return;
    const Id line = NewLine(Header(group), m_tail);
    m_nodes[group].line = line;
    m_nodes[group].last = line;
}

void ocSettingsTree::DeleteEntry(Id entry)
{
    Node& group = m_nodes[m_nodes[entry].parent];
    std::vector<Id> lines = {m_nodes[entry].line};
    const auto range = m_moreLines.equal_range(entry);
    for (auto i = range.first; i != range.second; ++i)
        lines.push_back(i->second);
    // The group's next entry goes where its last line was.
    for (const Id line : lines)
        if (group.last == line)
            group.last = m_lines[line].prev;
    Unlink(entry);
    Remove(entry);
}

// Walks the groups below with a list of its own instead of recursion. Comments and blank lines
// among the entries belong to no node and stay in the file.
void ocSettingsTree::DeleteGroup(Id group)
{
    if (group == kRoot)
        return;
    // Unlinking the top one is enough, as nothing in the tree leads to those below it afterwards.
    // The loops rely on Remove leaving sibling links alone, for they step on from a child just
    // removed.
    Unlink(group);
    std::vector<Id> pending = {group};
    while (!pending.empty())
    {
        const Id id = pending.back();
        pending.pop_back();
        const Node& node = m_nodes[id];
        for (Id child = node.firstGroup; child != kNone; child = m_nodes[child].nextSibling)
            pending.push_back(child);
        for (Id child = node.firstEntry; child != kNone; child = m_nodes[child].nextSibling)
            Remove(child);
        Remove(id);
    }
}

// Refuses a name that another node of the same kind and parent has, letter case aside. Finding the
// node itself is no clash, so "Size" can become "size".
bool ocSettingsTree::Rename(Id id, const wxString& name)
{
    const std::string bytes = settings_text::Bytes(name);
    const Node& node = m_nodes[id];
    const Id taken = Find(node.parent, node.group, bytes);
    if (taken != kNone && taken != id)
        return false;
    // The old name is what finds the slot, so this must come before the name changes. Groups and
    // entries inside a renamed group keep their slots, because their hash rests on the parent's Id
    // and not on its name.
    Unindex(id);
    m_nodes[id].nameAt = static_cast<uint32_t>(m_names.size());
    m_nodes[id].nameLength = static_cast<uint32_t>(bytes.size());
    m_names += bytes;
    Index(id);
    if (node.group)
        RewriteHeaders(id);
    else
    {
        // The lines it was written on before are its own: they would come back under the old name.
        Node& group = m_nodes[node.parent];
        const auto range = m_moreLines.equal_range(id);
        for (auto i = range.first; i != range.second; ++i)
            if (group.last == i->second)
                group.last = m_lines[i->second].prev;
        RemoveMoreLines(id);
        const Id line = node.line;
        const std::string text = LineText(line);
        const size_t equals = settings_text::EqualsAt(text.data(), text.size());
        // The value is carried over as written, without decoding: "old = 5" renamed to new gives
        // "new= 5".
        SetLineText(line, settings_text::EscapeName(bytes) + text.substr(equals));
    }
    return true;
}

// Ids held from before mean nothing in the fresh tree, apart from kRoot.
void ocSettingsTree::Clear()
{
    *this = ocSettingsTree();
}

// Climbs from the group to the root and writes the names back in reverse: c in b in a gives
// "[a/b/c]".
std::string ocSettingsTree::Header(Id group) const
{
    std::vector<Id> chain;
    for (Id id = group; id != kRoot; id = m_nodes[id].parent)
        chain.push_back(id);
    std::string path;
    for (auto i = chain.rbegin(); i != chain.rend(); ++i)
        path += (path.empty() ? "" : "/") + settings_text::EscapeName(NameBytes(*i));
    return "[" + path + "]";
}

// The headers of the group and of the groups in it name their paths anew.
void ocSettingsTree::RewriteHeaders(Id group)
{
    const std::string header = Header(group);
    std::vector<std::pair<Id, std::string>> pending = {{group, header.substr(1, header.size() - 2)}};
    while (!pending.empty())
    {
        // A copy, since pop_back destroys the element. Each child's path is built from its
        // parent's, which saves a climb to the root for every group.
        const auto [id, path] = pending.back();
        pending.pop_back();
        const std::string text = "[" + path + "]";
        if (m_nodes[id].line != kNone)
            SetLineText(m_nodes[id].line, text);
        const auto range = m_moreLines.equal_range(id);
        for (auto i = range.first; i != range.second; ++i)
            SetLineText(i->second, text);
        for (Id child = m_nodes[id].firstGroup; child != kNone; child = m_nodes[child].nextSibling)
            pending.emplace_back(child, path + "/" + settings_text::EscapeName(NameBytes(child)));
    }
}

// Folds each name once instead of at every comparison. The order is that of the folded bytes, so
// letter case does not matter and letters beyond ASCII come after the ASCII ones.
std::vector<ocSettingsTree::Id> ocSettingsTree::Sorted(Id first) const
{
    std::vector<std::pair<std::string, Id>> named;
    for (Id id = first; id != kNone; id = m_nodes[id].nextSibling)
        named.emplace_back(settings_text::Fold(NameBytes(id)), id);
    std::sort(named.begin(), named.end());
    std::vector<Id> ids;
    ids.reserve(named.size());
    for (const auto& n : named)
        ids.push_back(n.second);
    return ids;
}

std::vector<ocSettingsTree::Id> ocSettingsTree::Groups(Id group) const
{
    return Sorted(m_nodes[group].firstGroup);
}

std::vector<ocSettingsTree::Id> ocSettingsTree::Entries(Id group) const
{
    return Sorted(m_nodes[group].firstEntry);
}

// Counts the groups inside, not the group itself, and includes those that have no header in the
// text.
size_t ocSettingsTree::CountGroups(Id group, bool recursive) const
{
    size_t count = 0;
    std::vector<Id> pending = {group};
    while (!pending.empty())
    {
        const Id id = pending.back();
        pending.pop_back();
        for (Id child = m_nodes[id].firstGroup; child != kNone; child = m_nodes[child].nextSibling)
        {
            ++count;
            if (recursive)
                pending.push_back(child);
        }
    }
    return count;
}

size_t ocSettingsTree::CountEntries(Id group, bool recursive) const
{
    size_t count = 0;
    std::vector<Id> pending = {group};
    while (!pending.empty())
    {
        const Id id = pending.back();
        pending.pop_back();
        for (Id child = m_nodes[id].firstEntry; child != kNone; child = m_nodes[child].nextSibling)
            ++count;
        // The entries of the group itself are counted either way; without `recursive` this loop
        // does not start.
        for (Id child = m_nodes[id].firstGroup; recursive && child != kNone; child = m_nodes[child].nextSibling)
            pending.push_back(child);
    }
    return count;
}

std::string ocSettingsTree::Text() const
{
    std::string text;
    // Room for the bytes in use and about one more a line for its end, which is not part of the
    // line's own text.
    text.reserve(m_text.size() - std::min(m_garbage, m_text.size()) + m_lines.size());
    for (Id id = m_head; id != kNone; id = m_lines[id].next)
    {
        const Line& line = m_lines[id];
        text.append(m_text, line.at, line.length);
        text += settings_text::kEnds[line.end];
    }
    return text;
}

// Packs m_text once half of it or more is garbage: 1000 bytes with 400 unused are left alone, with
// 500 they are copied. Copying follows the links, so removed lines fall away and each remaining
// line gets its new offset. Names, nodes and line records are not packed.
void ocSettingsTree::Compact()
{
    if (m_garbage < m_text.size() / 2)
        return;
    std::string text;
    text.reserve(m_text.size() - m_garbage);
    for (Id id = m_head; id != kNone; id = m_lines[id].next)
    {
        Line& line = m_lines[id];
        const uint32_t at = static_cast<uint32_t>(text.size());
        text.append(m_text, line.at, line.length);
        line.at = at;
    }
    m_text.swap(text);
    m_garbage = 0;
}

// Returns the slot of the node with this key or, when there is none, the slot where it should go:
// the first removed one passed, else the empty one that ended the search. With 64 slots a hash of
// 130 starts at 2. The caller tells the cases apart by what the slot holds.
size_t ocSettingsTree::Slot(Id parent, bool group, const std::string& folded, uint32_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    size_t free = std::string::npos;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const Id id = m_slots[i];
        if (id == settings_text::kEmptySlot)
            return free != std::string::npos ? free : i;
        if (id == settings_text::kRemovedSlot)
        {
            if (free == std::string::npos)
                free = i;
            // The search must go on, as the name may lie beyond a slot that was freed after it was
            // placed.
            continue;
        }
        const Node& node = m_nodes[id];
        // The stored hash is compared first, so names are seldom folded again.
        if (node.hash == hash && node.parent == parent && node.group == group &&
            settings_text::Fold(NameBytes(id)) == folded)
            return i;
    }
}

ocSettingsTree::Id ocSettingsTree::Find(Id parent, bool group, const std::string& name) const
{
    // A missing parent gives a missing child, so a path can be followed down without a check at
    // each step.
    if (parent == kNone)
        return kNone;
    const std::string folded = settings_text::Fold(name);
    const Id id = m_slots[Slot(parent, group, folded, settings_text::Hash(parent, group, folded))];
    return id == settings_text::kEmptySlot || id == settings_text::kRemovedSlot ? kNone : id;
}

// Puts a renamed node back under its new name. The name must be free, as Rename makes sure, or the
// slot of another node would be overwritten.
void ocSettingsTree::Index(Id id)
{
    Node& node = m_nodes[id];
    const std::string folded = settings_text::Fold(NameBytes(id));
    node.hash = settings_text::Hash(node.parent, node.group, folded);
    if ((m_used + 1) * 2 > m_slots.size())
        Grow(id);
    const size_t slot = Slot(node.parent, node.group, folded, node.hash);
    if (m_slots[slot] == settings_text::kEmptySlot)
        ++m_used;
    m_slots[slot] = id;
}

void ocSettingsTree::Unindex(Id id)
{
    const Node& node = m_nodes[id];
    const size_t slot = Slot(node.parent, node.group, settings_text::Fold(NameBytes(id)), node.hash);
    // Marked removed and not empty, since an empty slot would cut off names placed beyond it.
    // m_used is not lowered, because the slot still lengthens searches; Grow clears such slots
    // away.
    if (m_slots[slot] == id)
        m_slots[slot] = settings_text::kRemovedSlot;
}

// Builds the index anew from the living nodes, at most a quarter full: 40 of them get 256 slots.
// After many removals the table may come out smaller than before. `adding` is left out because
// Index places it right after.
void ocSettingsTree::Grow(Id adding)
{
    size_t alive = 0;
    for (const Node& node : m_nodes)
        alive += node.alive;
    size_t size = 64;
    while (size < alive * 4)
        size *= 2;
    m_slots.assign(size, settings_text::kEmptySlot);
    m_used = 0;
    const size_t mask = size - 1;
    // Starts past the root, which has no parent or name to be looked up by. The stored hashes are
    // used again, and the first empty slot will do, since no two living nodes share a key.
    for (Id id = 1; id < m_nodes.size(); ++id)
    {
        if (!m_nodes[id].alive || id == adding)
            continue;
        size_t i = m_nodes[id].hash & mask;
        while (m_slots[i] != settings_text::kEmptySlot)
            i = (i + 1) & mask;
        m_slots[i] = id;
        ++m_used;
    }
}
