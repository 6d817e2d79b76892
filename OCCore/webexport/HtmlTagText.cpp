#include "webexport/HtmlTagText.h"

#include "services/Cor_Html.h"

#include <algorithm>
#include <utility>
#include <vector>

HtmlTagStarts::HtmlTagStarts(const wxString& text)
{
    // end[i]: the ">" reached by reading from i outside quotes (a quote skips to its partner); -1
    // when the text ends first. Filled from the right, so every "<" is answered in one pass.
    const int n = static_cast<int>(text.length());
    std::vector<int> end(n + 1, -1);
    int nextDouble = -1, nextSingle = -1;
    for (int i = n - 1; i >= 0; --i)
    {
        const wxUniChar c = text[i];
        if (c == '>')
            end[i] = i;
        else if (c == '"' || c == '\'')
        {
            const int partner = c == '"' ? nextDouble : nextSingle;
            end[i] = partner < 0 ? -1 : end[partner + 1];
        }
        else
            end[i] = end[i + 1];
        if (c == '"')
            nextDouble = i;
        else if (c == '\'')
            nextSingle = i;
    }
    for (int k = 0; k < n; ++k)
        if (text[k] == '<' && end[k + 1] >= 0)
            m_starts[end[k + 1]] = k;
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

int HtmlDropLongValues(wxString& text, int longest)
{
    std::vector<std::pair<int, int>> drops;  // [from, to) of each value left out, in text order
    {
        // Gone before the shorter copy is made: the two would double the peak.
        const HtmlTagStarts starts(text);
        for (const auto& [close, start] : starts.Tags())
            ForEachAttribute(text, start, close, [&](const AttributeSpan& a) {
                if (a.valueEnd - a.valueStart > longest)
                    drops.emplace_back(a.valueStart, a.valueEnd);
                return true;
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
