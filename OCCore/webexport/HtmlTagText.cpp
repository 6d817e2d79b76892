#include "webexport/HtmlTagText.h"

#include "services/HtmlScanner.h"

#include <utility>
#include <vector>

namespace
{
// Calls visit(span) with every attribute of every tag of `text`, in document order; false when
// `progress` stopped it.
template <typename Visit>
bool ForEachValue(const wxString& text, const HtmlProgress& progress, const Visit& visit)
{
    HtmlTagReader reader(text);
    HtmlProgressTeller teller(progress, text.length());
    for (HtmlTagSpan tag; reader.Next(tag);)
    {
        if (!teller.GoesOn(reader.Position()))
            return false;
        HtmlForEachAttribute(text, tag, [&](const HtmlAttributeSpan& a) {
            visit(a);
            return true;
        });
    }
    return true;
}
}  // namespace

int HtmlDropLongValues(wxString& text, int* longest, size_t total, const HtmlProgress& progress)
{
    // The characters in the values of each length kept: the longest go first until the rest fit
    // in the total.
    std::vector<size_t> inLength(static_cast<size_t>(*longest) + 1);
    const bool counted = ForEachValue(text, progress, [&](const HtmlAttributeSpan& a) {
        const size_t length = a.valueEnd - a.valueStart;
        if (length <= static_cast<size_t>(*longest))
            inLength[length] += length;
    });
    if (!counted)
        return -1;
    size_t keptCharacters = 0;
    for (int length = 0; length <= *longest; ++length)
        if ((keptCharacters += inLength[length]) > total)
        {
            *longest = length - 1;
            break;
        }
    std::vector<std::pair<size_t, size_t>> drops;  // [from, to) of each value left out, in text order
    const bool found = ForEachValue(text, progress, [&](const HtmlAttributeSpan& a) {
        if (a.valueEnd - a.valueStart > static_cast<size_t>(*longest))
            drops.emplace_back(a.valueStart, a.valueEnd);
    });
    if (!found)
        return -1;
    if (drops.empty())
        return 0;
    wxString kept;
    size_t from = 0;
    for (const auto& [dropStart, dropEnd] : drops)
    {
        kept.append(text, from, dropStart - from);
        // An unquoted value leaves empty quotes, so that what follows is not read as the value.
        const wxUniChar before = text[dropStart - 1];
        if (before != '"' && before != '\'')
            kept += "\"\"";
        from = dropEnd;
    }
    kept.append(text, from, wxString::npos);
    text.swap(kept);
    return static_cast<int>(drops.size());
}
