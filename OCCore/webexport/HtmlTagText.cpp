#include "webexport/HtmlTagText.h"

#include "services/Cor_Html.h"

#include <algorithm>
#include <utility>
#include <vector>

HtmlTagStarts::HtmlTagStarts(const wxString& text)
{
    // Read from the right, the ">" reached from a position outside quotes is the one reached from
    // the next position, or the position itself, or for a quote the one reached from just after
    // its partner (the next like quote): three numbers carry it, so a page costs no more than
    // its tags. -1 where the text ends first.
    int fromNext = -1, afterDouble = -1, afterSingle = -1;
    for (int i = static_cast<int>(text.length()) - 1; i >= 0; --i)
    {
        const wxUniChar c = text[i];
        int from = fromNext;
        if (c == '>')
            from = i;
        else if (c == '"')
            from = afterDouble, afterDouble = fromNext;
        else if (c == '\'')
            from = afterSingle, afterSingle = fromNext;
        else if (c == '<' && fromNext >= 0)
            m_starts.emplace(fromNext, i); // the nearest "<" is met first
        fromNext = from;
    }
}

const std::unordered_map<int, int>& HtmlTagStarts::Tags() const
{
    return m_starts;
}

int HtmlTagStarts::Start(int close) const
{
    const auto found = m_starts.find(close);
    return found == m_starts.end() ? close : found->second;
}

namespace
{
bool IsSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
}  // namespace

namespace
{
// One attribute of a start tag: its name, and its value as written, quotes excluded (empty
// without "=").
struct AttributeSpan
{
    int nameStart, nameEnd, valueStart, valueEnd;
};

// Calls `visit` with each attribute of the start tag text[start, close] in order, as the parser
// reads them; stops when `visit` returns false.
template <typename Visit>
void ForEachAttribute(const wxString& text, int start, int close, const Visit& visit)
{
    int p = start + 1;
    while (p < close && !IsSpace(text[p]) && text[p] != '/')
        ++p;
    while (p < close)
    {
        while (p < close && (IsSpace(text[p]) || text[p] == '/'))
            ++p;
        AttributeSpan span{p, p, p, p};
        while (p < close && !IsSpace(text[p]) && text[p] != '=' && text[p] != '/')
            ++p;
        span.nameEnd = p;
        while (p < close && IsSpace(text[p]))
            ++p;
        span.valueStart = span.valueEnd = p;
        if (p < close && text[p] == '=')
        {
            ++p;
            while (p < close && IsSpace(text[p]))
                ++p;
            const wxUniChar quote = p < close && (text[p] == '"' || text[p] == '\'') ? text[p] : wxUniChar(0);
            if (quote != 0)
                ++p;
            span.valueStart = p;
            while (p < close && (quote != 0 ? text[p] != quote : !IsSpace(text[p])))
                ++p;
            span.valueEnd = p;
            if (quote != 0 && p < close)
                ++p;
        }
        if (!visit(span))
            return;
        if (p == span.nameStart)
            ++p;
    }
}
}  // namespace

bool HtmlTagAttribute(const wxString& text, int start, int close, const wxString& name, wxString* value)
{
    bool found = false;
    ForEachAttribute(text, start, close, [&](const AttributeSpan& a) {
        if (a.nameEnd == a.nameStart || !text.Mid(a.nameStart, a.nameEnd - a.nameStart).IsSameAs(name, false))
            return true;
        *value = Cor_Decode_Entities(text.Mid(a.valueStart, a.valueEnd - a.valueStart));
        found = true;
        return false;
    });
    return found;
}

int HtmlDropLongValues(wxString& text, int* longest, size_t total)
{
    std::vector<std::pair<int, int>> drops;  // [from, to) of each value left out, in text order
    {
        const HtmlTagStarts starts(text);
        auto forEachValue = [&](const auto& visit) {
            for (const auto& [close, start] : starts.Tags())
                ForEachAttribute(text, start, close, [&](const AttributeSpan& a) {
                    visit(a);
                    return true;
                });
        };
        // The characters in the values of each length kept: the longest go first until the rest
        // fit in the total.
        std::vector<size_t> inLength(static_cast<size_t>(*longest) + 1);
        forEachValue([&](const AttributeSpan& a) {
            const int length = a.valueEnd - a.valueStart;
            if (length <= *longest)
                inLength[length] += length;
        });
        size_t keptCharacters = 0;
        for (int length = 0; length <= *longest; ++length)
            if ((keptCharacters += inLength[length]) > total)
            {
                *longest = length - 1;
                break;
            }
        forEachValue([&](const AttributeSpan& a) {
            if (a.valueEnd - a.valueStart > *longest)
                drops.emplace_back(a.valueStart, a.valueEnd);
        });
    }
    if (drops.empty())
        return 0;
    std::sort(drops.begin(), drops.end());
    wxString kept;
    int from = 0;
    for (const auto& [dropStart, dropEnd] : drops)
    {
        // A tag read inside another's quoted value lies within the value dropped with it.
        if (dropStart >= from)
            kept.append(text, from, dropStart - from);
        from = std::max(from, dropEnd);
    }
    kept.append(text, from, wxString::npos);
    text.swap(kept);
    return static_cast<int>(drops.size());
}
