// Attribute values of a page from outside, held within what a page of image maps needs before the
// page is read: every copy made of a value follows its size.
#pragma once

#include "services/HtmlScanner.h"
#include "services/ocCoreApi.h"

#include <wx/string.h>

// Leaves out of `text` every attribute value of a tag that is longer than `*longest` characters
// (its quotes and name stay), and, when the values kept would hold more than `total` characters
// in all, the longest of them too, lowering `*longest` to the length still kept. Returns how many
// were left out; -1, with `text` as it was, when `progress` stopped it.
OCCORE_API int HtmlDropLongValues(wxString& text, int* longest, size_t total,
                                  const HtmlProgress& progress = HtmlProgress());
