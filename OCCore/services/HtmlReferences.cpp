#include "services/HtmlReferences.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
struct NamedReference
{
    const char* name;
    char32_t first, second;  // second is 0 for a name of one character
    bool legacy;             // also taken without its ";"
};

const NamedReference NamedReferences[] = {
#include "services/HtmlReferences.inc"
};

// The longest name of the table.
const size_t LongestReferenceName = 31;

// What browsers make of the numbers 0x80 to 0x9F in a numeric reference: the Windows-1252
// characters pages meant by them; 0 where the number stays as it is.
const char32_t WindowsCharacters[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool IsAsciiDigit(wchar_t c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiAlphanumeric(wchar_t c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int DigitOf(wchar_t c, bool hex)
{
    if (IsAsciiDigit(c))
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const NamedReference* Named(const std::string& name)
{
    const auto less = [](const NamedReference& r, const std::string& n) { return std::strcmp(r.name, n.c_str()) < 0; };
    const NamedReference* found =
        std::lower_bound(std::begin(NamedReferences), std::end(NamedReferences), name, less);
    return found != std::end(NamedReferences) && name == found->name ? found : nullptr;
}

// The character of numeric reference `value`, as browsers take it.
wchar_t NumberedCharacter(unsigned long value)
{
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    if (value >= 0x80 && value <= 0x9F && WindowsCharacters[value - 0x80])
        return static_cast<wchar_t>(WindowsCharacters[value - 0x80]);
    return static_cast<wchar_t>(value);
}

// Reads the numeric reference whose "&#" is at s[at]; false, with nothing read, when no digit follows.
bool ReadNumbered(const wchar_t* s, size_t length, size_t at, std::wstring& out, size_t& next)
{
    size_t p = at + 2;
    const bool hex = p < length && (s[p] == 'x' || s[p] == 'X');
    p += hex;
    const size_t digits = p;
    unsigned long value = 0;
    for (int d; p < length && (d = DigitOf(s[p], hex)) >= 0; ++p)
        value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + d;
    if (p == digits)
        return false;
    out += NumberedCharacter(value);
    next = p < length && s[p] == ';' ? p + 1 : p;
    return true;
}

// Reads the named reference whose "&" is at s[at]: the longest name of the table there. A legacy
// name without its ";" that a letter, a digit or "=" follows is no reference in an attribute.
bool ReadNamed(const wchar_t* s, size_t length, size_t at, std::wstring& out, size_t& next)
{
    std::string run;
    for (size_t p = at + 1; p < length && run.size() < LongestReferenceName + 1 && IsAsciiAlphanumeric(s[p]); ++p)
        run += static_cast<char>(s[p]);
    const NamedReference* found = nullptr;
    size_t end = at + 1 + run.size();
    if (end < length && s[end] == ';' && (found = Named(run)) != nullptr)
        ++end;
    for (size_t n = run.size(); !found && n > 0; --n)
    {
        const NamedReference* prefix = Named(run.substr(0, n));
        if (!prefix || !prefix->legacy)
            continue;
        end = at + 1 + n;
        if (end < length && (IsAsciiAlphanumeric(s[end]) || s[end] == '='))
            return false;
        found = prefix;
    }
    if (!found)
        return false;
    out += static_cast<wchar_t>(found->first);
    if (found->second)
        out += static_cast<wchar_t>(found->second);
    next = end;
    return true;
}
}  // namespace

wxString HtmlAttributeValue(const wxString& value)
{
    if (value.find('&') == wxString::npos)
        return value;
    const wchar_t* s = value.wc_str();
    const size_t length = value.length();
    std::wstring out;
    out.reserve(length);
    for (size_t i = 0; i < length;)
    {
        size_t next = i + 1;
        const bool numbered = s[i] == '&' && i + 1 < length && s[i + 1] == '#';
        if (s[i] != '&' || !(numbered ? ReadNumbered(s, length, i, out, next) : ReadNamed(s, length, i, out, next)))
            out += s[i];
        i = next;
    }
    return wxString(out);
}
