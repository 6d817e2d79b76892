// The text of start tags as written in a page. The toolkit's HTML parser reports where a start tag
// ends but not where it begins, and gives unquoted attribute values in capitals; pages from a
// case-sensitive file system need the values as written.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <unordered_map>

// Where the start tags of one text begin, found in one pass over it.
class OCCORE_API HtmlTagStarts
{
public:
    explicit HtmlTagStarts(const wxString& text);

    // The "<" whose tag, read with quoted values skipped as the parser reads it, ends at the ">"
    // at `close`: the nearest such "<" before it. `close` itself when there is none.
    int Start(int close) const;
    // Every start tag found: the position of its ">" with that of its "<".
    const std::unordered_map<int, int>& Tags() const;

private:
    std::unordered_map<int, int> m_starts;
};

// The value of attribute `name` (any letter case) in the start tag text[start, close], unquoted
// and with its character references resolved; false when the tag has no such attribute.
OCCORE_API bool HtmlTagAttribute(const wxString& text, int start, int close, const wxString& name, wxString* value);

// Leaves out of `text` every attribute value of a start tag that is longer than `*longest`
// characters (its quotes and name stay), and, when the values kept would hold more than `total`
// characters in all, the longest of them too, lowering `*longest` to the length still kept.
// Returns how many were left out.
OCCORE_API int HtmlDropLongValues(wxString& text, int* longest, size_t total);
