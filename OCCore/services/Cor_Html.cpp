#include "services/Cor_Html.h"

#include "services/Cor_Format.h"
#include "services/Cor_Text.h"
#include "services/HtmlScanner.h"
#include "services/HtmlSource.h"
#include "services/ocApp.h"

#include <wx/intl.h>
#include <wx/wxcrt.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

// Entity texts by character code, empty where a code has none; filled on the first encoding.
std::array<const wchar_t*, 256> aszEntity;
std::once_flag EntityArrayInitialized;

// Characters by entity text; filled on the first decoding.
typedef std::unordered_map<std::wstring, wchar_t> MapStringToChar;
MapStringToChar mapEntity(100);
std::once_flag EntityMapInitialized;

const std::array<const wchar_t*, 256>& EntityArray()
{
    std::call_once(EntityArrayInitialized, [] {
        aszEntity.fill(nullptr);
        for (const Entity& e : Entities)
            aszEntity[e.code] = e.text;
    });
    return aszEntity;
}

const MapStringToChar& EntityMap()
{
    std::call_once(EntityMapInitialized, [] {
        for (const Entity& e : Entities)
            mapEntity.emplace(e.text, static_cast<wchar_t>(e.code));
    });
    return mapEntity;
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
    const auto& byCode = EntityArray();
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
    const auto& byEntity = EntityMap();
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
// Browsers look for a page's character set in its first kilobyte; a declaration further in than
// this is no one's.
const size_t kCharsetSearch = 1 << 20;

// The character set named by the charset parameter of a content type ("text/html; charset=utf-8").
wxString CharsetParameter(const wxString& contentType)
{
    const int at = Cor_IFind(contentType, L"charset", 0);
    wxString rest = at < 0 ? wxString() : contentType.Mid(at + 7).Trim(false);
    if (!rest.StartsWith("=", &rest))
        return wxString();
    rest.Trim(false);
    if (!rest.StartsWith("\"", &rest))
        rest.StartsWith("'", &rest);
    size_t end = 0;
    while (end < rest.length() && !Cor_IsSpace(rest[end]) && rest[end] != ';' && rest[end] != '"' && rest[end] != '\'')
        ++end;
    return rest.Left(end);
}
}  // namespace

// The first META http-equiv Content-Type that names a set, else the first META charset. A tag that
// begins past the first kCharsetSearch characters declares nothing, so a long page costs no more.
wxString Cor_DeclaredCharset(const wxString& page)
{
    HtmlTagReader reader(page);
    wxString byCharset;
    for (HtmlTagSpan tag; reader.Next(tag) && tag.start < kCharsetSearch;)
    {
        if (tag.end || (tag.name != HtmlMeta && tag.name != HtmlBody))
            continue;
        if (tag.name == HtmlBody)
            break;
        wxString equiv, content, charset;
        if (HtmlTagAttribute(page, tag.start, tag.close, "HTTP-EQUIV", &equiv) &&
            equiv.IsSameAs("Content-Type", false) && HtmlTagAttribute(page, tag.start, tag.close, "CONTENT", &content))
        {
            const wxString named = CharsetParameter(content);
            if (!named.empty())
                return named;
        }
        else if (byCharset.empty() && HtmlTagAttribute(page, tag.start, tag.close, "CHARSET", &charset))
            byCharset = charset.Trim(true).Trim(false);
    }
    return byCharset;
}

namespace
{
// The tags of a page paired as its readers would at most: a tag runs from "<" to the first ">"
// (so a tag hidden in a quoted value counts), an end tag closes the nearest unclosed start tag of
// its name, and comments and the content of the elements whose content is text hold no tags.
struct PairedTags
{
    std::vector<uint32_t> start;
    std::vector<uint32_t> end;  // where the end tag begins; UINT32_MAX while unpaired
};

Cor_HtmlRefusal PairTags(const wxString& text, const HtmlProgress& progress, PairedTags& tags)
{
    const wchar_t* const s = text.wc_str();
    HtmlNameTable names;
    // The unclosed start tags of each name, the latest on top: the top of each name, and below
    // each start tag the one under it.
    std::vector<uint32_t> top(HtmlNamesKnown, UINT32_MAX), below;
    HtmlProgressTeller teller(progress, text.length());
    for (size_t pos = text.find('<'); pos != wxString::npos; pos = text.find('<', pos))
    {
        if (!teller.GoesOn(pos))
            return Cor_HtmlStopped;
        if (text.compare(pos, 4, "<!--") == 0)
        {
            pos = HtmlCommentEnd(text, pos);
            continue;
        }
        const size_t close = text.find('>', pos);
        if (close == wxString::npos)
            break;
        const bool endTag = pos + 1 < close && s[pos + 1] == '/';
        const size_t name = pos + (endTag ? 2 : 1);
        size_t nameEnd = name;
        while (nameEnd < close && nameEnd - pos < 256 && !wxIsspace(s[nameEnd]))
            ++nameEnd;
        if (tags.start.size() >= Cor_HtmlTagLimit)
            return Cor_HtmlTooManyTags;
        const uint32_t number = names.Number(s + name, nameEnd - name, !endTag);
        if (endTag)
        {
            if (number != HtmlNameTable::None && top[number] != UINT32_MAX)
            {
                tags.end[top[number]] = static_cast<uint32_t>(pos);
                top[number] = below[top[number]];
            }
        }
        else
        {
            if (number >= top.size())
                top.resize(number + 1, UINT32_MAX);
            below.push_back(top[number]);
            top[number] = static_cast<uint32_t>(tags.start.size());
            tags.start.push_back(static_cast<uint32_t>(pos));
            tags.end.push_back(UINT32_MAX);
            if (HtmlHoldsText(number))
            {
                pos = HtmlTextEnd(text, close + 1, number);
                continue;
            }
        }
        pos = close + 1;
    }
    return Cor_HtmlTaken;
}
}  // namespace

Cor_HtmlRefusal Cor_HtmlCheck(const wxString& page, const HtmlProgress& progress)
{
    if (page.length() >= UINT32_MAX)
        return Cor_HtmlTooLarge;
    PairedTags tags;
    const Cor_HtmlRefusal paired = PairTags(page, progress, tags);
    if (paired != Cor_HtmlTaken)
        return paired;
    // The ends of the paired elements enclosing the current one.
    std::vector<uint32_t> enclosing;
    for (size_t i = 0; i < tags.start.size(); ++i)
    {
        if (tags.end[i] == UINT32_MAX)
            continue;
        while (!enclosing.empty() && tags.start[i] >= enclosing.back())
            enclosing.pop_back();
        enclosing.push_back(tags.end[i]);
        if (enclosing.size() > Cor_HtmlNestingLimit)
            return Cor_HtmlTooDeep;
    }
    return Cor_HtmlTaken;
}

bool Cor_HtmlParsable(const wxString& page)
{
    return Cor_HtmlCheck(page) == Cor_HtmlTaken;
}

wxString Cor_HtmlRefusalMessage(Cor_HtmlRefusal why, const wxString& path)
{
    switch (why)
    {
    case Cor_HtmlTaken:
    case Cor_HtmlStopped:
        break;
    case Cor_HtmlUnreadable:
        return Cor_Message(_("Cannot open file %1."), path);
    case Cor_HtmlTooLarge:
        return Cor_Message(_("%1 is larger than %2 MB, the largest web page the program reads."), path,
                           static_cast<int>(Cor_ReadHtmlLimit >> 20));
    case Cor_HtmlTooManyTags:
        return Cor_Message(_("%1 holds more than %2 tags, more than the program reads in a web page."), path,
                           static_cast<int>(Cor_HtmlTagLimit));
    case Cor_HtmlTooDeep:
        return Cor_Message(_("%1 nests its elements more than %2 deep, deeper than the program reads in a web "
                             "page."),
                           path, static_cast<int>(Cor_HtmlNestingLimit));
    }
    return wxString();
}

bool Cor_ReadingGoesOn(double fraction)
{
    if (app)
    {
        app->UpdateProgress(fraction);
        // Only a gauge that moves lets the event loop run: a Cancel pressed meanwhile is looked
        // for at least every tenth of a second all the same.
        static std::chrono::steady_clock::time_point looked;
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (now - looked >= std::chrono::milliseconds(100) && CurrentProgress() == ProgressCannotCancel)
        {
            looked = now;
            app->LetProgressRun();
        }
    }
    return CurrentProgress() == ProgressCannotCancel;
}

bool Cor_ReadHtml(wxString path, wxString* text, wxString* charset, const wchar_t* defaultCharset,
                  Cor_HtmlRefusal* why)
{
    HtmlSource page;
    const Cor_HtmlRefusal refusal = page.Read(path, defaultCharset);
    if (why)
        *why = refusal;
    if (refusal != Cor_HtmlTaken)
        return false;
    if (charset)
        *charset = page.Charset();
    // A page is held as few times at once as it can be: its size is the attacker's to choose.
    if (text)
    {
        wxString taken = page.TakeText();
        text->swap(taken);
    }
    return true;
}
