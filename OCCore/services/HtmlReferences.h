// Character references in attribute values, resolved as browsers resolve them: every named
// reference of the HTML standard, the legacy names without their ";", numeric references with or
// without it. Only what a page's attributes mean is read this way; the page's bytes stay as written.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

// The attribute value `value` (as written between its quotes) with its references resolved.
OCCORE_API wxString HtmlAttributeValue(const wxString& value);
