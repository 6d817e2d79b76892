#include "services/Cor_Format.h"

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>

namespace
{
// The buffer holds at most this many characters of text.
constexpr size_t kMaxText = 9999;
// A converted argument is inserted only while more room than this remains.
constexpr size_t kConversionRoom = 100;
// A conversion spec between exclamation marks must be shorter than this.
constexpr size_t kMaxSpec = 100;

bool IsBreakSpace(wchar_t c)
{
    if (c < 128)
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// The parts of a printf conversion spec ("-8s", "04d", "lx") that we accept.
struct ConversionSpec
{
    std::string flags;      // any of "-+ #0"
    std::string width;      // digits
    std::string precision;  // "." and digits, or empty
    std::string length;     // "", "h", "hh", "l", "ll", "z", "j" or "t"
    char conversion = 0;    // one of "diouxXcs"
};

bool ParseSpec(const std::wstring& spec, ConversionSpec& out)
{
    size_t i = 0;
    auto take = [&](const char* set, std::string& into) {
        while (i < spec.size() && spec[i] < 128 && spec[i] != 0 && std::strchr(set, static_cast<char>(spec[i])))
            into += static_cast<char>(spec[i++]);
    };
    take("-+ #0", out.flags);
    take("0123456789", out.width);
    if (i < spec.size() && spec[i] == '.')
    {
        out.precision = ".";
        ++i;
        take("0123456789", out.precision);
    }
    take("hlzjt", out.length);
    static const char* const lengths[] = {"", "h", "hh", "l", "ll", "z", "j", "t"};
    bool lengthOk = false;
    for (const char* l : lengths)
        lengthOk = lengthOk || out.length == l;
    if (!lengthOk || i + 1 != spec.size() || spec[i] >= 128 || spec[i] == 0 ||
        !std::strchr("diouxXcs", static_cast<char>(spec[i])))
        return false;
    out.conversion = static_cast<char>(spec[i]);
    // Widths beyond the output buffer cannot matter and would only cost time.
    return out.width.size() <= 5 && out.precision.size() <= 6;
}

// The value an integer conversion sees, narrowed as the directive's length modifier says.
long long NarrowForSpec(long long value, const ConversionSpec& spec)
{
    // Each branch widens on its own: a conditional of int and unsigned int would be unsigned and
    // turn a negative %d into a large number.
    const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
    if (spec.length == "hh")
        return isSigned ? static_cast<long long>(static_cast<signed char>(value))
                        : static_cast<long long>(static_cast<unsigned char>(value));
    if (spec.length == "h")
        return isSigned ? static_cast<long long>(static_cast<short>(value))
                        : static_cast<long long>(static_cast<unsigned short>(value));
    if (spec.length.empty())
        return isSigned ? static_cast<long long>(static_cast<int>(value))
                        : static_cast<long long>(static_cast<unsigned int>(value));
    return value;
}

std::wstring FormatInteger(long long value, const ConversionSpec& spec)
{
    const std::string format = "%" + spec.flags + spec.width + spec.precision + "ll" + spec.conversion;
    const long long narrowed = NarrowForSpec(value, spec);
    const int n = std::snprintf(nullptr, 0, format.c_str(), narrowed);
    if (n < 0)
        return std::wstring();
    std::string buffer(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&buffer[0], buffer.size(), format.c_str(), narrowed);
    return std::wstring(buffer.begin(), buffer.end() - 1);
}

std::wstring FormatText(const wxString& text, const ConversionSpec& spec)
{
    std::wstring value = text.ToStdWstring();
    if (spec.precision.size() > 1)
        value.resize(std::min(value.size(), std::stoul(spec.precision.substr(1))));
    else if (spec.precision == ".")
        value.clear();
    const size_t width = spec.width.empty() ? 0 : std::stoul(spec.width);
    if (value.size() < width)
    {
        const std::wstring pad(width - value.size(), L' ');
        value = spec.flags.find('-') != std::string::npos ? value + pad : pad + value;
    }
    return value;
}

// An argument converted by a "%n!spec!" directive. A spec we cannot honour safely (floating
// point, "*", "%n") inserts the argument as plain text.
std::wstring Convert(const ocMessageArg& arg, const std::wstring& specText)
{
    ConversionSpec spec;
    const bool valid = ParseSpec(specText, spec);
    if (arg.GetKind() == ocMessageArg::Integer)
    {
        if (valid && spec.conversion == 'c')
            return FormatText(wxString(static_cast<wchar_t>(arg.GetInteger())), spec);
        if (valid && spec.conversion != 's')
            return FormatInteger(arg.GetInteger(), spec);
        const std::wstring digits = std::to_wstring(arg.GetInteger());
        return valid ? FormatText(digits, spec) : digits;
    }
    if (!valid)
        return arg.GetText().ToStdWstring();
    spec.conversion = 's';
    return FormatText(arg.GetText(), spec);
}

std::wstring PlainText(const ocMessageArg& arg)
{
    if (arg.GetKind() == ocMessageArg::Integer)
        return std::to_wstring(arg.GetInteger());
    return arg.GetText().ToStdWstring();
}

class Formatter
{
public:
    Formatter(const wchar_t* templ, const ocMessageArg* args, size_t count)
        : m_templ(templ), m_args(args), m_count(count)
    {
        m_out.reserve(kMaxText + 1);
    }

    std::wstring Run()
    {
        const wchar_t* rest = m_templ;
        while (const wchar_t* percent = std::wcschr(rest, L'%'))
        {
            if (!AppendIfFits(rest, static_cast<size_t>(percent - rest)))
                return m_out;
            const wchar_t c = percent[1];
            if (c == 0)
            {
                rest = percent + 1;
                break;
            }
            if (c >= L'1' && c <= L'9')
            {
                rest = Argument(percent + 1);
                if (!rest)
                    return m_out;
                continue;
            }
            if (Room() == 0)
                return m_out;
            m_out += c == L'n' ? L'\n' : c == L't' ? L'\t' : c;
            rest = percent + 2;
        }
        AppendIfFits(rest, std::wcslen(rest));
        return m_out;
    }

private:
    size_t Room() const { return kMaxText - m_out.size(); }

    bool AppendIfFits(const wchar_t* text, size_t length)
    {
        if (length > Room())
            return false;
        m_out.append(text, length);
        return true;
    }

    // An argument the caller did not pass inserts nothing.
    const ocMessageArg* Arg(int n) const
    {
        return static_cast<size_t>(n) <= m_count ? &m_args[n - 1] : nullptr;
    }

    // Handles the directive whose digit is at `digit`; returns where the template continues,
    // or null when formatting stops.
    const wchar_t* Argument(const wchar_t* digit)
    {
        const ocMessageArg* arg = Arg(*digit - L'0');
        const wchar_t* after = digit + 1;
        if (*after == L'!')
        {
            if (const wchar_t* close = std::wcschr(after + 1, L'!'))
            {
                const std::wstring spec(after + 1, close);
                if (spec.size() >= kMaxSpec || Room() <= kConversionRoom)
                    return nullptr;
                if (arg)
                {
                    const std::wstring converted = Convert(*arg, spec);
                    m_out.append(converted, 0, std::min(converted.size(), Room()));
                }
                return close + 1;
            }
            ++after;
        }
        if (arg)
        {
            const std::wstring text = PlainText(*arg);
            if (!AppendIfFits(text.c_str(), text.size()))
                return nullptr;
        }
        return after;
    }

    const wchar_t* m_templ;
    const ocMessageArg* m_args;
    size_t m_count;
    std::wstring m_out;
};

// Breaks `text` in place so that no line is longer than `width`, except a single word that is
// longer on its own; each break turns the last whitespace before the overflowing word into a
// line end.
void BreakLines(std::wstring& text, size_t width)
{
    size_t column = 0;
    size_t lastSpace = std::wstring::npos;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        if (IsBreakSpace(text[i]))
        {
            ++column;
            lastSpace = i;
            if (text[i] == L'\n' || text[i] == L'\r')
                column = 0;
            ++i;
        }
        else
        {
            const size_t start = i;
            while (i < n && !IsBreakSpace(text[i]))
                ++i;
            column += i - start;
        }
        const bool wordEnded = i == n || (i > 0 && !IsBreakSpace(text[i - 1]));
        if (wordEnded && column > width && lastSpace != std::wstring::npos)
        {
            text[lastSpace] = L'\n';
            column = 0;
            i = lastSpace + 1;
            lastSpace = std::wstring::npos;
        }
    }
}
}  // namespace

wxString Cor_FormatMessage(const wchar_t* templ, int width, const ocMessageArg* args, size_t count)
{
    std::wstring text = Formatter(templ, args, count).Run();
    if (width > 0 && width != 255)
        BreakLines(text, static_cast<size_t>(width));
    return wxString(text);
}

wxString Cor_String(const wxString& templ, const ocMessageArg* args, size_t count)
{
    return Cor_FormatMessage(templ.wc_str(), 0, args, count);
}

wxString Cor_Message(const wxString& templ, const ocMessageArg* args, size_t count)
{
    return Cor_FormatMessage(templ.wc_str(), 80, args, count);
}

wxString Cor_ByteSize(unsigned long long bytes)
{
    const double megabytes = static_cast<double>(bytes) / (1 << 20);
    return megabytes >= 1024 ? wxString::Format("%.1f GB", megabytes / 1024) : wxString::Format("%.0f MB", megabytes);
}
