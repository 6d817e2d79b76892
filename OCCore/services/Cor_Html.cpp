#include "services/Cor_Html.h"

#include "services/Cor_Text.h"

#include <wx/filefn.h>
#include <wx/html/htmlpars.h>
#include <wx/strconv.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

namespace
{
struct Entity
{
    const wchar_t* text;
    int code;
};

// The markup entities, then HTML 4.01's Latin-1 set, one row for every code from 160 to 255.
const Entity Entities[] = {
    {L"&quot;", 34},    {L"&amp;", 38},     {L"&lt;", 60},      {L"&gt;", 62},
    {L"&nbsp;", 160},   {L"&iexcl;", 161},  {L"&cent;", 162},   {L"&pound;", 163},
    {L"&curren;", 164}, {L"&yen;", 165},    {L"&brvbar;", 166}, {L"&sect;", 167},
    {L"&uml;", 168},    {L"&copy;", 169},   {L"&ordf;", 170},   {L"&laquo;", 171},
    {L"&not;", 172},    {L"&shy;", 173},    {L"&reg;", 174},    {L"&macr;", 175},
    {L"&deg;", 176},    {L"&plusmn;", 177}, {L"&sup2;", 178},   {L"&sup3;", 179},
    {L"&acute;", 180},  {L"&micro;", 181},  {L"&para;", 182},   {L"&middot;", 183},
    {L"&cedil;", 184},  {L"&sup1;", 185},   {L"&ordm;", 186},   {L"&raquo;", 187},
    {L"&frac14;", 188}, {L"&frac12;", 189}, {L"&frac34;", 190}, {L"&iquest;", 191},
    {L"&Agrave;", 192}, {L"&Aacute;", 193}, {L"&Acirc;", 194},  {L"&Atilde;", 195},
    {L"&Auml;", 196},   {L"&Aring;", 197},  {L"&AElig;", 198},  {L"&Ccedil;", 199},
    {L"&Egrave;", 200}, {L"&Eacute;", 201}, {L"&Ecirc;", 202},  {L"&Euml;", 203},
    {L"&Igrave;", 204}, {L"&Iacute;", 205}, {L"&Icirc;", 206},  {L"&Iuml;", 207},
    {L"&ETH;", 208},    {L"&Ntilde;", 209}, {L"&Ograve;", 210}, {L"&Oacute;", 211},
    {L"&Ocirc;", 212},  {L"&Otilde;", 213}, {L"&Ouml;", 214},   {L"&times;", 215},
    {L"&Oslash;", 216}, {L"&Ugrave;", 217}, {L"&Uacute;", 218}, {L"&Ucirc;", 219},
    {L"&Uuml;", 220},   {L"&Yacute;", 221}, {L"&THORN;", 222},  {L"&szlig;", 223},
    {L"&agrave;", 224}, {L"&aacute;", 225}, {L"&acirc;", 226},  {L"&atilde;", 227},
    {L"&auml;", 228},   {L"&aring;", 229},  {L"&aelig;", 230},  {L"&ccedil;", 231},
    {L"&egrave;", 232}, {L"&eacute;", 233}, {L"&ecirc;", 234},  {L"&euml;", 235},
    {L"&igrave;", 236}, {L"&iacute;", 237}, {L"&icirc;", 238},  {L"&iuml;", 239},
    {L"&eth;", 240},    {L"&ntilde;", 241}, {L"&ograve;", 242}, {L"&oacute;", 243},
    {L"&ocirc;", 244},  {L"&otilde;", 245}, {L"&ouml;", 246},   {L"&divide;", 247},
    {L"&oslash;", 248}, {L"&ugrave;", 249}, {L"&uacute;", 250}, {L"&ucirc;", 251},
    {L"&uuml;", 252},   {L"&yacute;", 253}, {L"&thorn;", 254},  {L"&yuml;", 255},
};
static_assert(sizeof Entities / sizeof Entities[0] == 100, "4 markup and 96 Latin-1 entities");

const std::array<const wchar_t*, 256>& EntityByCode()
{
    static const std::array<const wchar_t*, 256> table = [] {
        std::array<const wchar_t*, 256> t{};
        for (const Entity& e : Entities)
            t[e.code] = e.text;
        return t;
    }();
    return table;
}

const std::unordered_map<std::wstring, wchar_t>& CodeByEntity()
{
    static const std::unordered_map<std::wstring, wchar_t> map = [] {
        std::unordered_map<std::wstring, wchar_t> m(100);
        for (const Entity& e : Entities)
            m.emplace(e.text, static_cast<wchar_t>(e.code));
        return m;
    }();
    return map;
}

// The value of `c` as a digit of `base` (10 or 16), else -1.
int DigitValue(wchar_t c, int base)
{
    const int value = Cor_HexDigit(c);
    return value < base ? value : -1;
}

bool IsCharacterCode(unsigned long value)
{
    return value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

// Reads the digits of a numeric reference from `pos` on; `pos` ends after the last digit. A value
// that grows past the last character code is kept just beyond it, so it can never wrap around.
unsigned long ReadDigits(const std::wstring& s, size_t& pos, int base)
{
    unsigned long value = 0;
    for (int d; pos < s.size() && (d = DigitValue(s[pos], base)) >= 0; ++pos)
        value = value > 0x10FFFF ? value : value * base + d;
    return value;
}
}  // namespace

wxString Cor_Encode_Entities(wxString text)
{
    const auto& byCode = EntityByCode();
    wxString out;
    out.reserve(text.length());
    for (wxUniChar ch : text)
    {
        const wxUint32 c = ch.GetValue();
        if (c <= 255 && byCode[c])
            out += byCode[c];
        else if (c >= 32 && c <= 126)
            out += ch;
        else
            out += wxString::Format("&#%u;", static_cast<unsigned>(c));
    }
    return out;
}

wxString Cor_Decode_Entities(wxString text)
{
    const auto& byEntity = CodeByEntity();
    const std::wstring s = text.ToStdWstring();
    std::wstring out;
    out.reserve(s.size());
    size_t copied = 0;  // s[copied, P) is still to be copied to out
    for (size_t p = s.find(L'&'); p != std::wstring::npos; p = s.find(L'&', p))
    {
        size_t next;  // where the search for the next "&" goes on
        size_t end = std::wstring::npos;  // end of a reference to replace
        wchar_t ch = 0;
        if (p + 1 < s.size() && s[p + 1] == L'#')
        {
            const bool hex = p + 2 < s.size() && s[p + 2] == L'x';
            next = p + (hex ? 3 : 2);
            const unsigned long value = ReadDigits(s, next, hex ? 16 : 10);
            if (IsCharacterCode(value) && next < s.size() && s[next] == L';')
            {
                end = next + 1;
                ch = static_cast<wchar_t>(value);
            }
        }
        else
        {
            next = s.find(L';', p);
            if (next == std::wstring::npos)
                break;
            const auto found = byEntity.find(s.substr(p, next + 1 - p));
            if (found != byEntity.end())
            {
                end = next + 1;
                ch = found->second;
            }
        }
        if (end != std::wstring::npos)
        {
            out.append(s, copied, p - copied);
            out += ch;
            copied = end;
            next = end;
        }
        p = next;
    }
    out.append(s, copied, std::wstring::npos);
    return wxString(out);
}

wxString Cor_Decode_URL(wxString url)
{
    const std::wstring s = url.ToStdWstring();
    std::wstring out;
    out.reserve(s.size());
    size_t copied = 0;
    for (size_t p = s.find(L'%'); p != std::wstring::npos; p = s.find(L'%', p))
    {
        size_t q = p + 1;
        int value = 0;
        for (int d; q < s.size() && q < p + 3 && (d = DigitValue(s[q], 16)) >= 0; ++q)
            value = value * 16 + d;
        if (value > 0)
        {
            out.append(s, copied, p - copied);
            out += static_cast<wchar_t>(value);
            copied = q;
        }
        p = q;
    }
    out.append(s, copied, std::wstring::npos);
    return wxString(out);
}

namespace
{
struct FileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};

// The HTML5 declaration <meta charset="...">, which the toolkit's own reader does not know. Only
// the head declares: the search ends at the body.
class MetaCharsetHandler : public wxHtmlTagHandler
{
public:
    explicit MetaCharsetHandler(wxString* charset) : m_charset(charset) {}

    wxString GetSupportedTags() override { return "META,BODY"; }

    bool HandleTag(const wxHtmlTag& tag) override
    {
        wxString name;
        if (tag.GetName() == "BODY")
            m_Parser->StopParsing();
        else if (tag.GetParamAsString("CHARSET", &name) && !name.Trim(true).Trim(false).empty())
        {
            *m_charset = name;
            m_Parser->StopParsing();
        }
        return false;
    }

private:
    wxString* m_charset;
};

class MetaCharsetParser : public wxHtmlParser
{
public:
    wxObject* GetProduct() override { return nullptr; }

protected:
    void AddText(const wxString&) override {}
};

// The character set that the page's head declares, in either form of the META element.
wxString DeclaredCharset(const wxString& page)
{
    wxString charset = wxHtmlParser::ExtractCharsetInformation(page);
    if (charset.empty())
    {
        MetaCharsetParser parser;
        parser.AddTagHandler(new MetaCharsetHandler(&charset));
        parser.Parse(page);
    }
    return charset;
}

// Decodes `bytes` in the named character set; a name that no converter knows, or bytes that are
// not valid in it, give the ISO-8859-1 reading instead of an empty page.
wxString Decode(const std::string& bytes, const wxString& charsetName, const wxString& latin1)
{
    wxCSConv conv(charsetName);
    if (!conv.IsOk())
        return latin1;
    const wxString text(bytes.c_str(), conv);
    return text.empty() && !latin1.empty() ? latin1 : text;
}
}  // namespace

bool Cor_ReadHtml(wxString path, wxString* text, wxString* charset, const wchar_t* defaultCharset)
{
    wxStructStat st;
    if (wxStat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return false;
    const size_t size = static_cast<size_t>(st.st_size);
    if (size > Cor_ReadHtmlLimit)
        return false;
    std::unique_ptr<FILE, FileCloser> file(wxFopen(path, "rt"));
    if (!file)
        return false;

    std::string bytes(size, '\0');
    size_t got = 0;
    while (got < size)
    {
        const size_t n = std::fread(&bytes[got], 1, size - got, file.get());
        if (n == 0)
            break;  // a file that shrank is taken as far as it could be read
        got += n;
    }
    file.reset();
    bytes.resize(got);

    // The page is read up to its first NUL byte, as a C text.
    const wxString latin1(bytes.c_str(), wxConvISO8859_1);
    const wxString declared = DeclaredCharset(latin1);
    if (charset)
        *charset = declared;
    wxString effective = declared;
    if (effective.empty() && defaultCharset)
        effective = defaultCharset;
    if (text)
        *text = effective.empty() ? latin1 : Decode(bytes, effective, latin1);
    return true;
}
