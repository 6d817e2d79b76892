// Text on its way into and out of HTML: character entities, URL escapes, and reading a page in the
// character set it declares.
#pragma once

#include "services/HtmlScanner.h"
#include "services/ocCoreApi.h"

#include <wx/string.h>

// The text as HTML character data: markup and Latin-1 characters by name, controls and
// characters beyond Latin-1 as decimal references.
OCCORE_API wxString Cor_Encode_Entities(wxString text);

// Replaces the character references of the table and numeric references ("&#65;", "&#x42;") by
// their characters, one level deep; anything else stays as written.
OCCORE_API wxString Cor_Decode_Entities(wxString text);

// Replaces "%hh" escapes by the character with that byte value (no UTF-8 decoding; "+" stays).
OCCORE_API wxString Cor_Decode_URL(wxString url);

// Why a page was not read; Cor_HtmlTaken for a page that was.
enum Cor_HtmlRefusal
{
    Cor_HtmlTaken,
    Cor_HtmlUnreadable,   // missing, no file, or the file cannot be read
    Cor_HtmlTooLarge,     // more than Cor_ReadHtmlLimit bytes
    Cor_HtmlTooManyTags,  // more than Cor_HtmlTagLimit tags
    Cor_HtmlTooDeep,      // elements nested deeper than Cor_HtmlNestingLimit
    Cor_HtmlStopped,      // the user stopped the reading
};

// What the user is told of the page at `path` refused for `why`, naming the limit it passes;
// empty for a page taken, or one whose reading the user stopped.
OCCORE_API wxString Cor_HtmlRefusalMessage(Cor_HtmlRefusal why, const wxString& path);

// Whether a page is one the readers take: no page anyone made nests elements deeper than
// Cor_HtmlNestingLimit or holds more than Cor_HtmlTagLimit tags, and refusing such pages bounds
// what the structures of a page read can take. Tags are counted generously here (one runs from
// "<" to the first ">", even inside a quoted value). Pages from outside pass this test before they
// are read. `progress` is told how far the test has come, and may stop it.
OCCORE_API Cor_HtmlRefusal Cor_HtmlCheck(const wxString& page, const HtmlProgress& progress = HtmlProgress());
OCCORE_API bool Cor_HtmlParsable(const wxString& page);
constexpr size_t Cor_HtmlNestingLimit = 2000;
constexpr size_t Cor_HtmlTagLimit = 1000000;

// Reads a whole HTML file (HtmlSource::Read says how). `charset` receives the character set the
// page's head declares in a META element, as http-equiv Content-Type or as charset (empty when it
// declares none); `text` the page decoded in that set, else in `defaultCharset`, else as
// ISO-8859-1. False, with both untouched, when the page was refused; `why` then receives the
// reason. The reading tells the progress level how far it came and stops when the user asks.
OCCORE_API bool Cor_ReadHtml(wxString path, wxString* text, wxString* charset, const wchar_t* defaultCharset,
                             Cor_HtmlRefusal* why = nullptr);

// The character set that a page text declares in its head (META http-equiv Content-Type or META
// charset); empty when it declares none.
OCCORE_API wxString Cor_DeclaredCharset(const wxString& page);

// Tells the progress level that the reader of a page shows how far the reading has come (0 to 1);
// false once the user asked to stop.
OCCORE_API bool Cor_ReadingGoesOn(double fraction);

// The largest page Cor_ReadHtml takes: templates and help pages are far smaller.
constexpr size_t Cor_ReadHtmlLimit = 64u * 1024u * 1024u;
