/*
 * Searches, cleans, decodes and converts text for the rest of the program. Decoding rests on one
 * test, IsUnicode: Cor_FromUtf8 rejects a text that fails it, while the converter for hand-edited
 * files puts U+FFFD in place of the character. File names get a converter of their own, which
 * Cor_ReadFileNamesWhole wraps around the toolkit's global one, so it must run after that one is
 * chosen. The number functions ask for the locale's decimal point at each call and exchange it for
 * the caller's.
 */
#include "services/Cor_Text.h"

#include <wx/crt.h>
#include <wx/convauto.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

namespace
{
// ASCII only: Cor_SafeString replaces an accented letter unless the caller's list allows it.
const wchar_t* const kLettersAndDigits = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Compares one character with one character, so spellings of different length, such as "ß" and
// "SS", do not match.
bool SameIgnoringCase(wchar_t a, wchar_t b)
{
    return std::towlower(a) == std::towlower(b);
}

bool MatchesAt(const wxString& text, size_t pos, const wxString& sub)
{
    // Checked first, so that the loop cannot read past the end of the text.
    if (pos + sub.length() > text.length())
        return false;
    for (size_t i = 0; i < sub.length(); ++i)
        if (!SameIgnoringCase(text[pos + i], sub[i]))
            return false;
    return true;
}

// A URL escape of the character's code; codes beyond one byte are escaped byte by byte in UTF-8.
wxString PercentEscape(wxUniChar c)
{
    // U+00E9 gives the single escape "%e9", not its UTF-8 form, while U+20AC gives "%e2%82%ac".
    const wxUint32 code = c.GetValue();
    if (code <= 0xFF)
        return wxString::Format("%%%02x", code);
    const wxString character(c);
    const wxScopedCharBuffer bytes = character.utf8_str();
    // The character has no UTF-8 form, so its low byte stands in for it.
    if (bytes.length() == 0)
        return wxString::Format("%%%02x", code & 0xFF);
    wxString escaped;
    for (size_t i = 0; i < bytes.length(); ++i)
        escaped += wxString::Format("%%%02x", static_cast<unsigned char>(bytes.data()[i]));
    return escaped;
}

// For "<" (code 60) the replacement "%" gives "%3c" and "&" gives "&#60;".
wxString ReplacementFor(wxUniChar c, const wxString& replacement)
{
    if (replacement == "%")
        return PercentEscape(c);
    if (replacement == "&")
        return wxString::Format("&#%d;", static_cast<int>(c.GetValue()));
    return replacement;
}

wxString LocaleDecimalPoint()
{
    return wxLocale::GetInfo(wxLOCALE_DECIMAL_POINT, wxLOCALE_CAT_NUMBER);
}
}  // namespace

wxString Cor_ContextTranslation(const char* key)
{
    const wxString english = wxString::FromUTF8(key);
    const wxString shown = wxGetTranslation(english);
    // The toolkit returns the key itself when it finds no translation, so equality means
    // untranslated. Only the first tilde ends the context; later ones stay in the text.
    if (shown != english)
        return shown;
    const int tilde = english.Find('~');
    return tilde == wxNOT_FOUND ? english : english.Mid(tilde + 1);
}

// An empty `sub` gives 0 whatever `start` is, provided `start` is not beyond the end. Comparing
// the first character before calling MatchesAt spares most positions the full comparison.
int Cor_IFind(const wxString& text, const wchar_t* sub, unsigned long start)
{
    const wxString pattern = sub;
    if (start > text.length())
        return -1;
    if (pattern.empty())
        return 0;
    const wchar_t first = pattern[0];
    const bool letter = std::iswalpha(first);
    for (size_t pos = start; pos < text.length(); ++pos)
    {
        const wchar_t c = text[pos];
        const bool candidate = letter ? c == static_cast<wchar_t>(std::towlower(first)) ||
                                            c == static_cast<wchar_t>(std::towupper(first))
                                      : c == first;
        if (candidate && MatchesAt(text, pos, pattern))
            return static_cast<int>(pos);
    }
    return -1;
}

// Only the beginning of a match must lie before `start`: in "abcabc", "ABC" is found at 0 with
// `start` 3, but at 3 with `start` 4, although that match runs past it.
int Cor_ReverseIFind(const wxString& text, const wchar_t* sub, unsigned long start)
{
    const wxString pattern = sub;
    if (start > text.length())
        return -1;
    if (pattern.empty())
        return 0;
    // Signed, because a pattern longer than the text gives a negative position, which skips the
    // loop and returns -1.
    long pos = start ? static_cast<long>(start) - 1
                     : static_cast<long>(text.length()) - static_cast<long>(pattern.length());
    for (; pos >= 0; --pos)
        if (MatchesAt(text, static_cast<size_t>(pos), pattern))
            return static_cast<int>(pos);
    return -1;
}

namespace
{
bool IsUnicode(wxUniChar::value_type value)
{
    return value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

// Decodes through wxConvAuto and then replaces characters one for one. The length therefore stays
// the same, and a call with a null `dst`, which only asks for the length, agrees with the call
// that fills the buffer.
class UnicodeOnlyConv : public wxMBConv
{
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        const size_t length = m_inner.ToWChar(dst, dstLen, src, srcLen);
        if (dst && length != wxCONV_FAILED)
            for (size_t i = 0; i < length; ++i)
                if (!IsUnicode(static_cast<wxUniChar::value_type>(dst[i])))
                    dst[i] = 0xFFFD;
        return length;
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        return m_inner.FromWChar(dst, dstLen, src, srcLen);
    }
    size_t GetMBNulLen() const override { return m_inner.GetMBNulLen(); }
    // The clone gets a new wxConvAuto, so an encoding detected from one file does not carry over
    // to it.
    wxMBConv* Clone() const override { return new UnicodeOnlyConv; }

private:
    wxConvAuto m_inner;
};
}  // namespace

// The length of the sequence at `p` that the toolkit's decoder takes although it is no UTF-8 (a
// surrogate half, a value beyond U+10FFFF); 0 when there is none there.
size_t UnwritableSequence(const unsigned char* p, size_t left)
{
    // ED A0 80 would be U+D800, the first surrogate, and F4 90 80 80 would be U+110000, the first
    // value past the end of Unicode. `left` is tested before the bytes, so a sequence cut short by
    // the end is not read beyond it.
    const auto continuation = [](unsigned char c) { return c >= 0x80 && c <= 0xBF; };
    if (left >= 3 && p[0] == 0xED && p[1] >= 0xA0 && p[1] <= 0xBF && continuation(p[2]))
        return 3;
    if (left >= 4 && p[0] == 0xF4 && p[1] >= 0x90 && p[1] <= 0xBF && continuation(p[2]) && continuation(p[3]))
        return 4;
    return 0;
}

// The toolkit's reading of file names, with the sequences it would take wrongly read as the stray
// bytes they are: each maps to the private-use value the toolkit gives any stray byte, and back.
class WholeFileNameConv : public wxMBConv
{
public:
    // Keeps its own clone of `inner` and deletes it, which is why copying is forbidden: two copies
    // would delete the same converter.
    WholeFileNameConv(const wxMBConv& inner, wchar_t byteBase) : m_inner(inner.Clone()), m_byteBase(byteBase) {}
    ~WholeFileNameConv() override { delete m_inner; }
    WholeFileNameConv(const WholeFileNameConv&) = delete;
    WholeFileNameConv& operator=(const WholeFileNameConv&) = delete;

    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        const bool terminated = srcLen == wxNO_LEN;
        const size_t length = terminated ? std::strlen(src) : srcLen;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(src);
        size_t at = 0;
        while (at < length && !UnwritableSequence(bytes + at, length - at))
            ++at;
        // A name without such a sequence goes to the toolkit's converter unchanged, with its
        // original length argument.
        if (at == length)
            return m_inner->ToWChar(dst, dstLen, src, srcLen);
        std::wstring text;
        size_t start = 0;
        // Alternates between stretches the toolkit can read and stray bytes. The bytes 61 ED A0 80
        // 62 become "a", three private-use values and "b": 5 characters, or 6 with the terminator.
        while (start < length)
        {
            size_t end = start;
            size_t stray = 0;
            while (end < length && !(stray = UnwritableSequence(bytes + end, length - end)))
                ++end;
            if (end > start && !Append(src + start, end - start, &text))
                return wxCONV_FAILED;
            for (size_t i = 0; i < stray; ++i)
                text += static_cast<wchar_t>(m_byteBase + bytes[end + i]);
            start = end + stray;
        }
        // By the toolkit's convention the count includes the null when the input was
        // null-terminated, but not when a length was given.
        if (terminated)
            text += L'\0';
        if (dst)
        {
            if (dstLen < text.size())
                return wxCONV_FAILED;
            std::copy(text.begin(), text.end(), dst);
        }
        return text.size();
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        // The toolkit's converter turns the private-use values back into bytes, which works only
        // because m_byteBase follows its own mapping.
        return m_inner->FromWChar(dst, dstLen, src, srcLen);
    }
    size_t GetMBNulLen() const override { return m_inner->GetMBNulLen(); }
    wxMBConv* Clone() const override { return new WholeFileNameConv(*m_inner, m_byteBase); }

private:
    // Converts twice, first for the length and then for the text. `text` is left alone when either
    // fails.
    bool Append(const char* src, size_t length, std::wstring* text) const
    {
        const size_t count = m_inner->ToWChar(nullptr, 0, src, length);
        if (count == wxCONV_FAILED)
            return false;
        std::wstring part(count, L'\0');
        if (count && m_inner->ToWChar(&part[0], count, src, length) == wxCONV_FAILED)
            return false;
        *text += part;
        return true;
    }

    wxMBConv* m_inner;
    // Added to a byte, it gives the character that stands for that byte.
    wchar_t m_byteBase;
};

bool Cor_IsUnicode(const wxString& text)
{
    for (const wxUniChar c : text)
        if (!IsUnicode(c.GetValue()))
            return false;
    return true;
}

void Cor_ReadFileNamesWhole()
{
    // Makes a second call do nothing, so the converter is not wrapped twice. The object is never
    // freed, because the global pointer refers to it from then on.
    static WholeFileNameConv* installed = nullptr;
    if (installed || !wxConvFileName)
        return;
    // Where the toolkit reads a stray byte as a private-use value of its own, the same mapping
    // serves the sequences it would take wrongly; otherwise it has no readable form for them.
    wchar_t stray[2] = {};
    // FF occurs in no UTF-8 text, so it shows how the toolkit treats a stray byte. If it came back
    // as 0x1000FF, the base would be 0x100000 and ED would read as 0x1000ED. A Latin-1 converter
    // returns 0xFF itself and is left in place.
    if (wxConvFileName->ToWChar(stray, 2, "\xFF", 1) != 1 || stray[0] <= 0xFF)
        return;
    installed = new WholeFileNameConv(*wxConvFileName, static_cast<wchar_t>(stray[0] - 0xFF));
    wxConvFileName = installed;
}

const wxMBConv& Cor_HandEditedTextConv()
{
    static const UnicodeOnlyConv conv;
    return conv;
}

// An empty result can mean empty input or invalid input; a caller that must know has to look at
// the length it passed.
wxString Cor_FromUtf8(const char* bytes, size_t length)
{
    if (!bytes || length == 0)
        return wxString();
    const wxString text = wxString::FromUTF8(bytes, length);
    return Cor_IsUnicode(text) ? text : wxString();
}

wxString Cor_FromUtf8(const char* text)
{
    return Cor_FromUtf8(text, text ? strlen(text) : 0);
}

wxString Cor_SafeString(wxString text, wxString allowed, wxString replacement)
{
    // The list means opposite things in the two modes. "^" alone forbids just the control
    // characters 1 to 31, which are added to the list below.
    const bool listsForbidden = allowed.StartsWith("^");
    wxString list;
    if (listsForbidden)
    {
        list = allowed.Mid(1);
        for (wchar_t control = 1; control <= 31; ++control)
            list += control;
    }
    else
        list = allowed + kLettersAndDigits;

    wxString result;
    for (wxUniChar c : text)
    {
        // Stays when listed in the allowing mode or when not listed in the forbidding one: with
        // "^/" the slash is found and goes, while "a" is not found and stays.
        const bool stays = (list.find(c) != wxString::npos) != listsForbidden;
        result += stays ? wxString(c) : ReplacementFor(c, replacement);
    }
    return result;
}

// Where the locale writes a comma, 1.5 by "%.1f" is first "1,5" and becomes "1.5" for the point
// ".". The exchange covers the whole result, including literal text in the format.
wxString Cor_FloatToString(const wchar_t* format, double value, const wchar_t* point)
{
    wxString result = wxString::Format(format, value);
    const wxString local = LocaleDecimalPoint();
    if (point && !local.empty() && local != point)
        result.Replace(local, point);
    return result;
}

// `format` must store one double, as "%lf" does. With a comma locale and the point ".", "1.5kg" is
// scanned as "1,5kg" and gives 1.5 and the count 3. The exchange works on the function's own copy
// of the text.
int Cor_FloatFromString(wxString text, const wchar_t* format, double* value, const wchar_t* point)
{
    // Without a conversion in the format nothing can be read (and "%n" alone would store into
    // the number).
    if (!format || !*format)
        return 0;
    const wxString local = LocaleDecimalPoint();
    if (point && *point && !local.empty() && local != point)
        text.Replace(point, local);
    // "%n" stores how far the scan came but is not counted as a conversion, so success is still
    // exactly 1.
    const wxString scanFormat = wxString(format) + "%n";
    double number = 0;
    int consumed = 0;
    if (wxSscanf(text, scanFormat.wc_str(), &number, &consumed) != 1)
        return 0;
    *value = number;
    return consumed;
}

void Cor_SetDroppedWidthFor(wxComboBox*)
{
}
