/*
 * Finds the tags of an HTML text in one forward pass and pairs start tags with end tags, without
 * building a tree. HtmlCursor does the reading by character, and HtmlTagReader uses it to go from
 * tag to tag, passing over comments, declarations and the content of elements that hold plain
 * text. HtmlNameTable turns tag names into small numbers, by which HtmlPage::Read keeps the
 * unclosed start tags before Nest drops the pairs that cross. All results are positions in the
 * caller's text, which must stay unchanged while it is read.
 */
#include "services/HtmlScanner.h"

#include "services/HtmlReferences.h"

#include <algorithm>
#include <random>

namespace
{
const size_t NotFound = static_cast<size_t>(-1);

bool IsHtmlSpace(wchar_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

wchar_t AsciiUpper(wchar_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<wchar_t>(c - 'a' + 'A') : c;
}

// A text as the readers walk it, counting every character they look at.
struct HtmlCursor
{
    const wchar_t* text;
    size_t length;
    // A reference to the owner's counter, so the const readers can advance it and the count
    // carries over from one cursor to the next.
    size_t& steps;

    wchar_t At(size_t i) const
    {
        ++steps;
        return text[i];
    }

    size_t Find(wchar_t c, size_t from) const
    {
        for (size_t i = from; i < length; ++i)
            if (At(i) == c)
                return i;
        return NotFound;
    }

    // Just past the comment at `at`; the end of the text when it is left open.
    size_t CommentEnd(size_t at) const
    {
        // The empty comments "<!-->" and "<!--->".
        const size_t first = at + 4;
        if (first < length && At(first) == '>')
            return first + 1;
        if (first + 1 < length && At(first) == '-' && At(first + 1) == '>')
            return first + 2;
        // Length of the run of dashes just before `p`. In "<!--a--!>" the run reaches 2, "!" turns
        // it into `bang`, and ">" then ends the comment; any other character resets both.
        int dashes = 0;
        bool bang = false;  // "--!" stands just before
        for (size_t p = first; p < length; ++p)
        {
            const wchar_t c = At(p);
            if (c == '>' && (dashes >= 2 || bang))
                return p + 1;
            if (c == '!' && dashes >= 2)
            {
                bang = true;
                dashes = 0;
                continue;
            }
            dashes = c == '-' ? (bang ? 1 : dashes + 1) : 0;
            bang = false;
        }
        return length;
    }

    // The "<" of the first "</name" at or after `from` that white space, "/" or ">" follows.
    size_t TextEnd(size_t from, const wchar_t* name) const
    {
        // `name` must be in capitals, because only the text's side is converted.
        const size_t n = std::char_traits<wchar_t>::length(name);
        for (size_t p = Find('<', from); p != NotFound; p = Find('<', p + 1))
        {
            size_t i = 0;
            if (p + 1 < length && At(p + 1) == '/')
                while (i < n && p + 2 + i < length && AsciiUpper(At(p + 2 + i)) == name[i])
                    ++i;
            // A name that ends the text does not count, as a character must follow it. For
            // "SCRIPT", "</scripts>" is passed over because "s" follows.
            if (i == n && p + 2 + n < length)
            {
                const wchar_t after = At(p + 2 + n);
                if (IsHtmlSpace(after) || after == '/' || after == '>')
                    return p;
            }
        }
        return length;
    }

    // Reads attributes from `pos` up to the tag's ">", calling visit(span) for each until it
    // answers false (then NotFound). The position of ">", or NotFound when the text ends first.
    template <typename Visit>
    size_t Attributes(size_t pos, const Visit& visit) const
    {
        size_t p = pos;
        for (;;)
        {
            // The character last read. It is current only while `p` is inside the text, hence the
            // length test before each use.
            wchar_t c = 0;
            while (p < length && (IsHtmlSpace(c = At(p)) || c == '/'))
                ++p;
            if (p >= length)
                return NotFound;
            if (c == '>')
                return p;
            // The first character belongs to the name whatever it is, even "=", so every round
            // moves forward.
            HtmlAttributeSpan a{p, p + 1, 0, 0};
            while (a.nameEnd < length && !IsHtmlSpace(c = At(a.nameEnd)) && c != '/' && c != '>' && c != '=')
                ++a.nameEnd;
            p = a.nameEnd;
            while (p < length && IsHtmlSpace(c = At(p)))
                ++p;
            // An attribute without "=" gets an empty value span here.
            a.valueStart = a.valueEnd = p;
            if (p < length && c == '=')
            {
                ++p;
                while (p < length && IsHtmlSpace(c = At(p)))
                    ++p;
                if (p < length && (c == '"' || c == '\''))
                {
                    a.valueStart = p + 1;
                    // Only the matching quote ends the value, so a ">" inside it does not close
                    // the tag. Without that quote the tag is unfinished and this attribute is not
                    // visited.
                    a.valueEnd = Find(c, a.valueStart);
                    if (a.valueEnd == NotFound)
                        return NotFound;
                    p = a.valueEnd + 1;
                }
                else
                {
                    a.valueStart = p;
                    // A "/" is part of an unquoted value, so href=a/b/ keeps both slashes.
                    while (p < length && !IsHtmlSpace(c = At(p)) && c != '>')
                        ++p;
                    a.valueEnd = p;
                }
            }
            if (!visit(a))
                return NotFound;
        }
    }

    // Just past the name of the tag whose "<" is at `start`.
    size_t NameEnd(size_t start) const
    {
        size_t p = start + 1;
        if (p < length && At(p) == '/')
            ++p;
        for (wchar_t c; p < length && !IsHtmlSpace(c = At(p)) && c != '/' && c != '>';)
            ++p;
        return p;
    }
};

// The position of a name is its number, so the order must agree with the constants compared with
// tag numbers, and IFRAME to XMP must stay together for the range test in HtmlHoldsText. Capitals
// are required by TextEnd.
const wchar_t* const KnownNames[HtmlNamesKnown] = {
    L"A",        L"APPLET",   L"AREA",      L"BODY",     L"DIV",   L"EMBED",  L"IMG",
    L"MAP",      L"META",     L"OBJECT",    L"PARAM",    L"SCRIPT", L"STYLE", L"TABLE",
    L"IFRAME",   L"NOEMBED",  L"NOFRAMES",  L"NOSCRIPT", L"PLAINTEXT", L"TEXTAREA", L"TITLE",
    L"XMP",
};

// Names longer than this are told apart by their beginning only.
const size_t LongestName = 255;

// How often a read tells how far it has come, in characters.
const size_t ReportEvery = 1 << 16;
}  // namespace

namespace
{
// Differs from run to run, so that no page can be written to make many names share a slot.
uint64_t HashSeed()
{
    // Made once per run: the table keeps hashes and uses them again when it grows, so the seed
    // must not change.
    static const uint64_t seed = (static_cast<uint64_t>(std::random_device()()) << 32) | std::random_device()();
    return seed;
}

uint64_t HashOf(const wchar_t* name, size_t length)
{
    // Letters are hashed as capitals, so "div" and "DIV" give the same hash, in line with
    // SameName.
    uint64_t h = HashSeed() ^ length;
    for (size_t i = 0; i < length; ++i)
    {
        h = (h ^ static_cast<uint32_t>(AsciiUpper(name[i]))) * 0x9E3779B97F4A7C15ull;
        // Brings the high bits down, because the slot is chosen from the low bits alone.
        h ^= h >> 32;
    }
    return h;
}

bool SameName(const wchar_t* a, const wchar_t* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}
}  // namespace

// The number of slots must be a power of two for the mask to work. The known names go into the
// empty table first and so get the numbers 0, 1, 2 and on.
HtmlNameTable::HtmlNameTable() : m_slots(64)
{
    for (uint32_t id = 0; id < HtmlNamesKnown; ++id)
        Number(KnownNames[id], std::char_traits<wchar_t>::length(KnownNames[id]), true);
}

// Looks from the hash's slot onwards until the name or an empty slot turns up; at least half the
// slots are empty, so the search ends. The table keeps the pointer, not a copy, so an added name's
// characters must outlive it.
uint32_t HtmlNameTable::Number(const wchar_t* name, size_t length, bool add)
{
    const uint64_t hash = HashOf(name, length);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    for (; m_slots[i].name; i = (i + 1) & mask)
    {
        const Slot& slot = m_slots[i];
        if (slot.hash == hash && slot.length == length && SameName(slot.name, name, length))
            return slot.number;
    }
    if (!add)
        return None;
    m_slots[i] = {name, hash, static_cast<uint32_t>(length), static_cast<uint32_t>(m_count)};
    // With 64 slots, the 33rd name doubles the table (66 > 64). The slot index `i` is stale after
    // that, but the number is not.
    if (++m_count * 2 > m_slots.size())
        Grow();
    return static_cast<uint32_t>(m_count - 1);
}

void HtmlNameTable::Grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    // Now `old` has the filled slots and m_slots the larger, empty ones. Entries move with their
    // hash and number, so numbers already given out stay valid.
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old)
    {
        if (!slot.name)
            continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].name)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

// An empty text counts as length 1, which keeps the division in GoesOn defined.
HtmlProgressTeller::HtmlProgressTeller(const HtmlProgress& progress, size_t length)
    : m_progress(progress), m_length(length ? static_cast<double>(length) : 1.0), m_next(ReportEvery)
{
}

bool HtmlProgressTeller::GoesOn(size_t position)
{
    if (!m_progress || position < m_next)
        return true;
    // Counted from the position reached, not in fixed multiples: a report at 70000 puts the next
    // one at 135536 or later. The callback's false ends the read.
    m_next = position + ReportEvery;
    return m_progress(position / m_length);
}

HtmlTagReader::HtmlTagReader(const wxString& text) : m_text(text.wc_str()), m_length(text.length())
{
}

bool HtmlTagReader::Next(HtmlTagSpan& tag)
{
    const HtmlCursor text{m_text, m_length, m_steps};
    while (m_pos < m_length)
    {
        // Set by Open after a start tag such as SCRIPT. Jumping to its end tag first keeps a "<"
        // in the content from being taken for a tag; the end tag itself is then read in the usual
        // way.
        if (m_textOf != HtmlNameTable::None)
        {
            m_pos = m_textOf == HtmlPlaintext ? m_length : text.TextEnd(m_pos, KnownNames[m_textOf]);
            m_textOf = HtmlNameTable::None;
            continue;
        }
        const size_t at = text.Find('<', m_pos);
        // A "<" as the very last character cannot begin a tag.
        if (at == NotFound || at + 1 >= m_length)
            break;
        const wchar_t next = text.At(at + 1);
        if (next == '!' && at + 3 < m_length && text.At(at + 2) == '-' && text.At(at + 3) == '-')
            m_pos = text.CommentEnd(at);
        else if (next == '!' || next == '?' || (next == '/' && !(at + 2 < m_length && IsAsciiLetter(text.At(at + 2)))))
        {
            // A declaration, a processing instruction or a broken end tag: nothing up to its ">".
            const size_t close = text.Find('>', at + 1);
            m_pos = close == NotFound ? m_length : close + 1;
        }
        else if (IsAsciiLetter(next) || next == '/')
            return Open(at, tag);
        else
            m_pos = at + 1;
    }
    m_pos = m_length;
    return false;
}

// The tag whose "<" is at `at`; false, and nothing more to read, when the text ends inside it.
bool HtmlTagReader::Open(size_t at, HtmlTagSpan& tag)
{
    const HtmlCursor text{m_text, m_length, m_steps};
    tag.start = at;
    tag.end = text.At(at + 1) == '/';
    tag.attributes = text.NameEnd(at);
    const size_t name = at + (tag.end ? 2 : 1);
    // Only start tags add names. An end tag whose name has had no start tag gets None, which Read
    // ignores, so stray end tags do not fill the table.
    tag.name = m_names.Number(m_text + name, std::min(tag.attributes - name, LongestName), !tag.end);
    // The visitor accepts everything; the walk is needed to find the real ">" past any quoted
    // ones.
    tag.close = text.Attributes(tag.attributes, [](const HtmlAttributeSpan&) { return true; });
    if (tag.close == NotFound)
    {
        m_pos = m_length;
        return false;
    }
    m_pos = tag.close + 1;
    if (!tag.end && HtmlHoldsText(tag.name))
        m_textOf = tag.name;
    return true;
}

void HtmlForEachAttribute(const wxString& text, const HtmlTagSpan& tag,
                          const std::function<bool(const HtmlAttributeSpan&)>& visit)
{
    size_t steps = 0;
    // Ends the text just after the tag's ">", which has to be included for the walk to see where
    // the tag stops.
    const HtmlCursor cursor{text.wc_str(), std::min(text.length(), tag.close + 1), steps};
    cursor.Attributes(tag.attributes, visit);
}

size_t HtmlNameEnd(const wxString& text, size_t start)
{
    size_t steps = 0;
    return HtmlCursor{text.wc_str(), text.length(), steps}.NameEnd(start);
}

bool HtmlTagAttribute(const wxString& text, size_t start, size_t close, const wxString& name, wxString* value)
{
    HtmlTagSpan tag;
    tag.start = start;
    tag.close = close;
    tag.attributes = std::min(HtmlNameEnd(text, start), close);
    bool found = false;
    HtmlForEachAttribute(text, tag, [&](const HtmlAttributeSpan& a) {
        // The first attribute of that name wins, whatever its case. One without a value gives an
        // empty text and true; when none matches, `*value` is left as it was.
        if (!text.Mid(a.nameStart, a.nameEnd - a.nameStart).IsSameAs(name, false))
            return true;
        *value = HtmlAttributeValue(text.Mid(a.valueStart, a.valueEnd - a.valueStart));
        found = true;
        return false;
    });
    return found;
}

bool HtmlPage::Read(const wxString& text, const HtmlProgress& progress)
{
    m_elements.clear();
    m_steps = 0;
    // Positions are stored in 32 bits with NoEnd as the marker for "none", so a text that long
    // yields no elements, yet still true.
    if (text.length() >= NoEnd)
        return true;
    HtmlTagReader reader(text);
    // The unclosed start tags of each name, the latest on top: the top of each name, and below
    // each element the one under it.
    std::vector<uint32_t> top(HtmlNamesKnown, NoEnd), below;
    HtmlProgressTeller teller(progress, text.length());
    for (HtmlTagSpan tag; reader.Next(tag);)
    {
        if (!teller.GoesOn(reader.Position()))
        {
            m_elements.clear();
            m_steps = reader.Steps();
            return false;
        }
        if (tag.name == HtmlNameTable::None)
            continue;
        if (tag.name >= top.size())
            top.resize(tag.name + 1, NoEnd);
        // Taken after the resize, which could otherwise leave the reference dangling.
        uint32_t& latest = top[tag.name];
        if (!tag.end)
        {
            // Grows in step with m_elements, so both share an index. With two open DIVs, elements
            // 0 and 1, an end tag closes 1 and below[1] makes 0 the latest again.
            below.push_back(latest);
            latest = static_cast<uint32_t>(m_elements.size());
            m_elements.push_back({static_cast<uint32_t>(tag.start), static_cast<uint32_t>(tag.close), NoEnd, NoEnd,
                                  tag.name});
        }
        else if (latest != NoEnd)
        {
            Element& opened = m_elements[latest];
            opened.endStart = static_cast<uint32_t>(tag.start);
            opened.endClose = static_cast<uint32_t>(tag.close);
            latest = below[latest];
        }
    }
    m_steps = reader.Steps();
    // Has to wait for the whole text, since a pair can be judged only when both its ends are
    // known.
    Nest();
    return true;
}

void HtmlPage::Nest()
{
    std::vector<uint32_t> enclosing;  // the elements around the current one, innermost last
    for (Element& e : m_elements)
    {
        ++m_steps;
        // Elements come in order of their start, so one that ended before this start can enclose
        // nothing later. The ends left grow smaller towards the top, and comparing with the top
        // one is enough.
        while (!enclosing.empty() && enclosing.back() < e.start)
            enclosing.pop_back();
        if (!e.HasEnd())
            continue;
        if (!enclosing.empty() && e.endStart > enclosing.back())
            e.endStart = e.endClose = NoEnd;
        else
            enclosing.push_back(e.endStart);
    }
}

// Gives the index just after the last element that starts inside this one, or index + 1 when it
// has no end. `index` is not checked.
size_t HtmlPage::EndOfContent(size_t index) const
{
    const Element& e = m_elements[index];
    size_t i = index + 1;
    if (e.HasEnd())
        while (i < m_elements.size() && m_elements[i].start < e.endStart)
            ++i;
    return i;
}

// `at` must be the "<" of a "<!--"; this is not checked.
size_t HtmlCommentEnd(const wxString& text, size_t at)
{
    size_t steps = 0;
    return HtmlCursor{text.wc_str(), text.length(), steps}.CommentEnd(at);
}

bool HtmlHoldsText(uint32_t name)
{
    return name == HtmlScript || name == HtmlStyle || (name >= HtmlIframe && name <= HtmlXmp);
}

// `name` must be one of the known numbers, as it indexes KnownNames. Without an end tag the result
// is the length of the text.
size_t HtmlTextEnd(const wxString& text, size_t from, uint32_t name)
{
    if (name == HtmlPlaintext)
        return text.length();
    size_t steps = 0;
    return HtmlCursor{text.wc_str(), text.length(), steps}.TextEnd(from, KnownNames[name]);
}
