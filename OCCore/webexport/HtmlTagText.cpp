#include "webexport/HtmlTagText.h"

#include "services/Cor_Html.h"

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

bool HtmlTagAttribute(const wxString& text, int start, int close, const wxString& name, wxString* value)
{
    int p = start + 1;
    while (p < close && !IsSpace(text[p]) && text[p] != '/')
        ++p;
    while (p < close)
    {
        while (p < close && (IsSpace(text[p]) || text[p] == '/'))
            ++p;
        const int nameStart = p;
        while (p < close && !IsSpace(text[p]) && text[p] != '=' && text[p] != '/')
            ++p;
        const wxString found = text.Mid(nameStart, p - nameStart);
        while (p < close && IsSpace(text[p]))
            ++p;
        wxString raw;
        if (p < close && text[p] == '=')
        {
            ++p;
            while (p < close && IsSpace(text[p]))
                ++p;
            const wxUniChar quote = p < close && (text[p] == '"' || text[p] == '\'') ? text[p] : wxUniChar(0);
            if (quote != 0)
                ++p;
            const int valueStart = p;
            while (p < close && (quote != 0 ? text[p] != quote : !IsSpace(text[p])))
                ++p;
            raw = text.Mid(valueStart, p - valueStart);
            if (quote != 0 && p < close)
                ++p;
        }
        if (!found.empty() && found.IsSameAs(name, false))
        {
            *value = Cor_Decode_Entities(raw);
            return true;
        }
        if (p == nameStart)
            ++p;
    }
    return false;
}
