// Text services of the page writers: the key tables that fill page keys and index entries, text
// made safe for an HTML comment, an attribute or a link, and pages written in the character set
// they declare.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <string>

class HtmlSource;
class wxWindow;

// One record of a key table; a table ends with a record whose key is null.
struct OCCORE_API Substitution
{
    // Found without regard to case. A key ending with a double quote stands for the start of an
    // attribute: its match runs on to the next double quote, so the value holds the whole
    // attribute.
    const wchar_t* m_Key;
    wxString m_Value;
    // Empty: every match counts; otherwise only matches inside a tag that also holds this text.
    wxString m_Context;
};

// Replaces the keys of `table`, record after record, in `text`. A value put in is never searched
// again for its own key, but later records do search it.
OCCORE_API void Substitute(wxString* text, Substitution* table);

// The text with "<", "-" and ">" written as %3c, %2d and %3e, so it can stand in an HTML comment.
OCCORE_API wxString EncodeForComment(wxString text);

// The text as element content or a quoted attribute value: "&", "<", ">", the double quote and
// control characters become decimal character references.
OCCORE_API wxString HtmlEscape(const wxString& text);

// The text as a link: letters, digits and the `allowed` characters stay, every other character
// is written as the "%hh" escapes of its UTF-8 bytes.
OCCORE_API wxString UrlEscape(const wxString& text, const wxString& allowed);

// A link the user typed or a page held, as UrlEscape makes it, except that a "%" that starts a
// "%hh" escape stays: such a link is already escaped, and escaping it again would break it.
OCCORE_API wxString LinkEscape(const wxString& text, const wxString& allowed);

// Undoes "%hh" escapes; a result whose bytes form UTF-8 is read as UTF-8.
OCCORE_API wxString UrlUnescape(const wxString& text);

// Puts `title` between every "<title>" and the "</title>" after it.
OCCORE_API void FillTitles(wxString& text, const wxString& title);

// The filler paragraph of sample pages and sample index entries.
extern OCCORE_API const wchar_t FillerParagraph[];

// Every carriage return and line feed pair made one line feed.
OCCORE_API wxString LineFeedsOnly(wxString text);

// Writes a page in the character set its own text declares (ISO-8859-1 when it declares none or
// one no converter knows); characters that set lacks are written as character references. The
// page is written beside the target and then put in its place, so a failed write leaves the
// previous page; with `backup` the previous page becomes the target's path plus ".BAK" once the
// new page is in place, and a previous page that cannot be kept fails the write.
OCCORE_API bool WriteWebPage(const wxString& path, const wxString& text, bool backup);

// Writes the bytes of a page as WriteWebPage does.
OCCORE_API bool WritePageBytes(const wxString& path, const std::string& bytes, bool backup);

// As WriteWebPage; a page that could not be written is named to the user over `parent`.
OCCORE_API bool WriteWebPageOrSay(wxWindow* parent, const wxString& path, const wxString& text, bool backup);

// Reads a page or template to change or fill; a page refused is named to the user over `parent`,
// with the reason, unless the user stopped the reading.
OCCORE_API bool ReadPageOrSay(wxWindow* parent, const wxString& path, HtmlSource& page);
// Puts a page the program changed in place of the page it was read from, which becomes the
// backup, only while the page still holds what was read: one another program changed meanwhile
// stays as it is. A page that could not be written is named to the user over `parent`, with why.
OCCORE_API bool RewritePageOrSay(wxWindow* parent, const wxString& path, const HtmlSource& page);
// What the user is told of a page left as another program changed it while it was rewritten.
OCCORE_API wxString PageChangedMessage(const wxString& path);
// What the user is told of a page left as it was because its previous version could not take the
// name `backup` beside it, for the system's error number `error`.
OCCORE_API wxString BackupNotKeptMessage(const wxString& path, const wxString& backup, int error);

// Copies a file through a fresh file beside `to` that then takes its place; an existing `to` is
// kept unless `overwrite`. False when nothing was copied.
OCCORE_API bool CopyWebFile(const wxString& from, const wxString& to, bool overwrite);

// Where a page's previous version is kept: beside it, its name and ".BAK", cut as the program's
// other names beside a file are where that would be longer than a folder's names may be.
OCCORE_API wxString BackupName(const wxString& path);
