// Texts: case-insensitive search in HTML template text, safe names and URLs, and numbers written
// and read with a chosen decimal point whatever the user's locale.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>
#include <wx/strconv.h>

class wxComboBox;

// The value of `c` as a hexadecimal digit (either letter case), -1 when it is none. Allocates
// nothing: the memory trace reads the address map with it from inside the allocator.
inline int Cor_HexDigit(wchar_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// White space as C's isspace knows it in the "C" locale, and as a scan format skips it.
inline bool Cor_IsSpace(wchar_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// `bytes` read as UTF-8, or empty when they are not valid UTF-8. The toolkit's own decoder takes
// surrogate halves and values beyond U+10FFFF, which no encoder gives back: a text holding one
// fails (with a developer's assertion) wherever it is shown, written or used as a file name. Every
// text read from outside files, libraries or servers comes in through here.
OCCORE_API wxString Cor_FromUtf8(const char* bytes, size_t length);
OCCORE_API wxString Cor_FromUtf8(const char* text);
// Whether `text` holds only Unicode scalar values (no surrogate, nothing beyond U+10FFFF).
OCCORE_API bool Cor_IsUnicode(const wxString& text);
// The decoder for text files edited by hand (the settings): UTF-8, or the file's own encoding where
// a byte-order mark names one, with every character no encoder could give back read as U+FFFD, so
// that one stray sequence neither loses the file nor stops its next write.
OCCORE_API const wxMBConv& Cor_HandEditedTextConv();

// From now on a file name whose bytes the toolkit would decode to a value no encoder gives back
// (a surrogate half, beyond U+10FFFF) is read byte by byte, as the toolkit reads any other byte
// that is no UTF-8, so that such a name lists, opens and shows like the rest. Called once the
// toolkit has chosen how it reads file names.
OCCORE_API void Cor_ReadFileNamesWhole();

// The translation of a catalog key that may begin with a context ("timer~Fine tune"), which keeps
// apart texts that read alike in English: without a translation, the words after the context.
OCCORE_API wxString Cor_ContextTranslation(const char* key);

// Index of the first occurrence of `sub` at or after `start`, letter case ignored; -1 when none.
OCCORE_API int Cor_IFind(const wxString& text, const wchar_t* sub, unsigned long start);

// Index of the last occurrence of `sub` beginning before `start` (anywhere when `start` is 0),
// letter case ignored; -1 when none.
OCCORE_API int Cor_ReverseIFind(const wxString& text, const wchar_t* sub, unsigned long start);

// `text` with every character that may not stay replaced. `allowed` lists the characters that
// stay besides letters and digits, or, when it begins with "^", the ones that may not (control
// characters never may then). The replacement "%" writes a URL escape, "&" a character
// reference, anything else is inserted as it is (empty: the character is dropped).
OCCORE_API wxString Cor_SafeString(wxString text, wxString allowed, wxString replacement);

// `value` formatted by `format` (printf form) with `point` as the decimal point, or the locale's
// when `point` is null.
OCCORE_API wxString Cor_FloatToString(const wchar_t* format, double value, const wchar_t* point);

// Reads one number from `text` by `format` (scanf form) with `point` as the decimal point. Returns
// the count of characters read, or 0 and leaves `*value` alone when no number could be read.
OCCORE_API int Cor_FloatFromString(wxString text, const wchar_t* format, double* value,
                                   const wchar_t* point);

// Combo boxes size their lists themselves on this platform.
OCCORE_API void Cor_SetDroppedWidthFor(wxComboBox* combo);
