#include "services/HtmlSource.h"

#include <wx/filefn.h>
#include <wx/fontmap.h>
#include <wx/wxcrt.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace
{
// One conversion of the system's converter, closed with it.
class IconvHandle
{
public:
    IconvHandle(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~IconvHandle()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts what it can of in[0, inLeft) into out[0, outLeft), both moved on past what was
    // converted; false when it stopped short.
    bool Convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft)
    {
        char* from = const_cast<char*>(in);
        const size_t result = iconv(m_cd, &from, &inLeft, &out, &outLeft);
        in = from;
        return result == 0;
    }
    // Back to the initial shift state, writing what takes the output there.
    void Finish(char*& out, size_t& outLeft) { iconv(m_cd, nullptr, nullptr, &out, &outLeft); }
    void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

const char WideName[] = "WCHAR_T";

// The name the converter knows a character set by: as the page writes it, or as the toolkit's
// table of names maps it; empty for a set no converter knows.
std::string ConverterName(const wxString& name)
{
    const std::string written = name.utf8_string();
    if (IconvHandle(WideName, written).Ok())
        return written;
    const wxFontEncoding encoding = wxFontMapperBase::Get()->CharsetToEncoding(name, false);
    if (encoding == wxFONTENCODING_SYSTEM || encoding == wxFONTENCODING_DEFAULT || encoding >= wxFONTENCODING_MAX)
        return std::string();
    const std::string mapped = wxFontMapperBase::GetEncodingName(encoding).utf8_string();
    return IconvHandle(WideName, mapped).Ok() ? mapped : std::string();
}

bool IsUtf8Name(const std::string& name)
{
    return wxString(name).IsSameAs("UTF-8", false) || wxString(name).IsSameAs("UTF8", false);
}

// Collects the characters a codec reads, with the bytes each takes.
class DecodedText
{
public:
    DecodedText(wxString& text, std::vector<uint8_t>& lengths, std::vector<HtmlSource::Gap>& gaps, bool keepLengths)
        : m_text(text), m_lengths(lengths), m_gaps(gaps), m_keepLengths(keepLengths)
    {
    }
    ~DecodedText() { Flush(); }

    void Character(wchar_t c, size_t bytes)
    {
        m_piece[m_held++] = c;
        if (m_held == m_piece.size())
            Flush();
        if (m_keepLengths)
            m_lengths.push_back(static_cast<uint8_t>(bytes));
        ++m_count;
    }
    // The byte that is no character of the set stands for the character of its value.
    void Stray(unsigned char byte) { Character(byte, 1); }
    void Gap(size_t bytes)
    {
        if (!m_gaps.empty() && m_gaps.back().before == m_count)
            m_gaps.back().bytes += static_cast<uint32_t>(bytes);
        else
            m_gaps.push_back({m_count, static_cast<uint32_t>(bytes)});
    }

private:
    void Flush()
    {
        m_text.append(m_piece.data(), m_held);
        m_held = 0;
    }

    wxString& m_text;
    std::vector<uint8_t>& m_lengths;
    std::vector<HtmlSource::Gap>& m_gaps;
    const bool m_keepLengths;
    // Characters are appended a piece at a time: a conversion through a second wide text would
    // hold the page twice for a moment.
    std::array<wchar_t, 4096> m_piece;
    size_t m_held = 0;
    uint32_t m_count = 0;
};
}  // namespace

// Reads a page's bytes as characters of its set and writes characters as bytes of it.
class HtmlCodec
{
public:
    // `converter` is the converter's name of the set; empty for a set no converter knows, whose
    // bytes are read as ISO-8859-1 and to which only ASCII is written.
    explicit HtmlCodec(std::string converter) : m_converter(std::move(converter)) {}
    virtual ~HtmlCodec() = default;

    virtual bool OneBytePerCharacter() const { return false; }
    // Whether the bytes of each character read alone, whatever stands before and after them, so
    // that bytes written between two characters read as written.
    virtual bool BytesStandAlone() const { return true; }
    virtual void Decode(const std::string& bytes, size_t from, DecodedText& text) const = 0;

    // The text with the characters the set lacks written as decimal character references, which
    // every page reads as those characters.
    std::wstring Writable(const wxString& text) const
    {
        std::wstring held;
        held.reserve(text.length());
        IconvHandle probe(m_converter.empty() ? std::string("US-ASCII") : m_converter, WideName);
        for (wxUniChar ch : text)
        {
            const wchar_t c = static_cast<wchar_t>(ch.GetValue());
            if (Writes(probe, c))
                held += c;
            else
                held += wxString::Format("&#%u;", static_cast<unsigned>(c)).ToStdWstring();
        }
        return held;
    }

    // The text as Writable makes it, in the set's bytes, ending in the set's initial shift state.
    std::string Encode(const wxString& text) const
    {
        const std::wstring held = Writable(text);
        IconvHandle conv(m_converter.empty() ? std::string("US-ASCII") : m_converter, WideName);
        std::string bytes;
        const char* in = reinterpret_cast<const char*>(held.data());
        size_t inLeft = held.size() * sizeof(wchar_t);
        // Every character can be written, so only a full piece stops the converter short.
        char piece[4096];
        for (bool full = true; full;)
        {
            char* out = piece;
            size_t outLeft = sizeof piece;
            full = !conv.Convert(in, inLeft, out, outLeft) && errno == E2BIG;
            bytes.append(piece, sizeof piece - outLeft);
        }
        char* out = piece;
        size_t outLeft = sizeof piece;
        conv.Finish(out, outLeft);
        return bytes.append(piece, sizeof piece - outLeft);
    }

protected:
    const std::string m_converter;

private:
    static bool Writes(IconvHandle& probe, wchar_t c)
    {
        probe.Reset();
        char buffer[32];
        const char* in = reinterpret_cast<const char*>(&c);
        size_t inLeft = sizeof c;
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        return probe.Ok() && probe.Convert(in, inLeft, out, outLeft);
    }
};

namespace
{
// A set of one byte a character, read through a table of the 256 bytes.
class ByteTableCodec : public HtmlCodec
{
public:
    ByteTableCodec(std::string converter, const std::array<wchar_t, 256>& table)
        : HtmlCodec(std::move(converter)), m_table(table)
    {
    }
    bool OneBytePerCharacter() const override { return true; }
    void Decode(const std::string& bytes, size_t from, DecodedText& text) const override
    {
        for (size_t i = from; i < bytes.size(); ++i)
            text.Character(m_table[static_cast<unsigned char>(bytes[i])], 1);
    }

    // The table of a set whose every byte the converter reads alone, as one character or as none
    // of the set; false for a set of more bytes a character, or with shifts.
    static bool TableOf(const std::string& converter, std::array<wchar_t, 256>& table)
    {
        IconvHandle conv(WideName, converter);
        for (int b = 0; b < 256; ++b)
        {
            conv.Reset();
            const char byte = static_cast<char>(b);
            wchar_t c = 0;
            const char* in = &byte;
            size_t inLeft = 1;
            char* out = reinterpret_cast<char*>(&c);
            size_t outLeft = sizeof c;
            const bool read = conv.Convert(in, inLeft, out, outLeft);
            if (read && inLeft == 0 && outLeft == 0)
                table[b] = c;
            else if (!read && errno == EILSEQ)
                table[b] = static_cast<wchar_t>(b);
            else
                return false;
        }
        return true;
    }

    static std::array<wchar_t, 256> Latin1Table()
    {
        std::array<wchar_t, 256> table;
        for (int b = 0; b < 256; ++b)
            table[b] = static_cast<wchar_t>(b);
        return table;
    }

private:
    const std::array<wchar_t, 256> m_table;
};

class Utf8Codec : public HtmlCodec
{
public:
    Utf8Codec() : HtmlCodec("UTF-8") {}
    void Decode(const std::string& bytes, size_t from, DecodedText& text) const override
    {
        const auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
        const auto follows = [&](size_t i, unsigned low, unsigned high) {
            const unsigned b = byte(i);
            return i < bytes.size() && b >= low && b <= high;
        };
        for (size_t i = from; i < bytes.size();)
        {
            const unsigned b = byte(i);
            size_t n = 0;
            unsigned low = 0x80, high = 0xBF;  // the range of the byte after the first
            if (b < 0x80)
                n = 1;
            else if (b >= 0xC2 && b <= 0xDF)
                n = 2;
            else if (b >= 0xE0 && b <= 0xEF)
            {
                n = 3;
                low = b == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
                high = b == 0xED ? 0x9F : 0xBF;  // no surrogates
            }
            else if (b >= 0xF0 && b <= 0xF4)
            {
                n = 4;
                low = b == 0xF0 ? 0x90 : 0x80;
                high = b == 0xF4 ? 0x8F : 0xBF;
            }
            bool whole = n > 0 && (n == 1 || follows(i + 1, low, high));
            for (size_t k = 2; whole && k < n; ++k)
                whole = follows(i + k, 0x80, 0xBF);
            if (!whole)
            {
                text.Stray(static_cast<unsigned char>(b));
                ++i;
                continue;
            }
            unsigned long c = n == 1 ? b : b & (0x7F >> n);
            for (size_t k = 1; k < n; ++k)
                c = (c << 6) | (byte(i + k) & 0x3F);
            text.Character(static_cast<wchar_t>(c), n);
            i += n;
        }
    }
};

// Any other set, read one character at a time: the converter is given one byte more until it
// gives a character, so each character knows its bytes, and shifts between them are gaps. Bytes
// that are no character are taken a unit at a time (a byte, or the two bytes of UTF-16), so the
// text after them keeps its place in the units. The unit is what one more letter adds to a text:
// what the first one brings along, a byte-order mark, a shift or a set's announcement (UTF-7 writes
// "<" in five bytes, ISO-2022-KR begins with four), is no part of it.
class SteppingCodec : public HtmlCodec
{
public:
    explicit SteppingCodec(std::string converter)
        : HtmlCodec(std::move(converter)), m_unit(Unit())
    {
    }
    bool BytesStandAlone() const override { return false; }
    void Decode(const std::string& bytes, size_t from, DecodedText& text) const override
    {
        IconvHandle conv(WideName, m_converter);
        const size_t longest = 8;
        for (size_t pos = from; pos < bytes.size();)
        {
            size_t taken = 0;  // bytes read, as a character or a shift
            bool character = false;
            wchar_t c = 0;
            for (size_t n = 1; n <= longest && pos + n <= bytes.size(); ++n)
            {
                const char* in = bytes.data() + pos;
                size_t inLeft = n;
                char* out = reinterpret_cast<char*>(&c);
                size_t outLeft = sizeof c;
                const bool read = conv.Convert(in, inLeft, out, outLeft);
                character = outLeft == 0;
                taken = n - inLeft;
                if (character || (read && taken > 0) || (!read && errno != EINVAL))
                    break;
            }
            if (character)
                text.Character(c, taken);
            else if (taken > 0)
                text.Gap(taken);
            else if (m_unit == 1)
            {
                text.Stray(static_cast<unsigned char>(bytes[pos]));
                taken = 1;
            }
            else
            {
                taken = std::min(m_unit, bytes.size() - pos);
                text.Character(0xFFFD, taken);
            }
            pos += taken;
        }
    }

private:
    size_t Unit() const
    {
        const size_t one = Encode("a").size(), two = Encode("aa").size();
        return two > one ? two - one : 1;
    }

    const size_t m_unit;
};

std::unique_ptr<HtmlCodec> CodecFor(const std::string& converter)
{
    if (converter.empty())
        return std::unique_ptr<HtmlCodec>(new ByteTableCodec(std::string(), ByteTableCodec::Latin1Table()));
    if (IsUtf8Name(converter))
        return std::unique_ptr<HtmlCodec>(new Utf8Codec);
    std::array<wchar_t, 256> table;
    if (ByteTableCodec::TableOf(converter, table))
        return std::unique_ptr<HtmlCodec>(new ByteTableCodec(converter, table));
    return std::unique_ptr<HtmlCodec>(new SteppingCodec(converter));
}

// The codec of a set a page names in its markup, which it can only do in a set that writes
// markup as ASCII does; any other is no set the page is in.
std::unique_ptr<HtmlCodec> CodecOfNamedSet(const wxString& name)
{
    std::unique_ptr<HtmlCodec> codec = CodecFor(ConverterName(name.empty() ? wxString("ISO-8859-1") : name));
    const std::string markup = "<a b=\"c\" d='e'>\n";
    wxString read;
    std::vector<uint8_t> lengths;
    std::vector<HtmlSource::Gap> gaps;
    {
        DecodedText text(read, lengths, gaps, false);
        codec->Decode(markup, 0, text);
    }
    return read == wxString(markup) ? std::move(codec) : CodecFor(std::string());
}

struct ByteOrderMark
{
    const char* bytes;
    size_t length;
    const char* converter;
};
const ByteOrderMark ByteOrderMarks[] = {
    {"\xEF\xBB\xBF", 3, "UTF-8"},
    {"\xFF\xFE", 2, "UTF-16LE"},
    {"\xFE\xFF", 2, "UTF-16BE"},
};
}  // namespace

HtmlSource::HtmlSource() = default;
HtmlSource::~HtmlSource() = default;

Cor_HtmlRefusal HtmlSource::Read(const wxString& path, const wchar_t* defaultCharset)
{
    wxStructStat st;
    if (wxStat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return Cor_HtmlUnreadable;
    if (static_cast<unsigned long long>(st.st_size) > Cor_ReadHtmlLimit)
        return Cor_HtmlTooLarge;
    FILE* file = wxFopen(path, "rb");
    if (!file)
        return Cor_HtmlUnreadable;
    // Read to its end, however it grew since it was looked at: a page is never taken shorter
    // than it is.
    std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t got = 0;
    for (size_t n; (n = std::fread(&bytes[got], 1, bytes.size() - got, file)) > 0;)
    {
        got += n;
        if (got > Cor_ReadHtmlLimit)
            break;
        if (got == bytes.size())
            bytes.resize(std::min(bytes.size() * 2, Cor_ReadHtmlLimit + 1));
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return Cor_HtmlUnreadable;
    if (got > Cor_ReadHtmlLimit)
        return Cor_HtmlTooLarge;
    bytes.resize(got);
    return Take(std::move(bytes), defaultCharset);
}

Cor_HtmlRefusal HtmlSource::Take(std::string bytes, const wchar_t* defaultCharset)
{
    m_bytes = std::move(bytes);
    m_read = std::string();
    m_applied = false;
    m_codec.reset();
    m_mark = 0;
    m_charset.clear();
    m_replacements.clear();
    for (const ByteOrderMark& mark : ByteOrderMarks)
        if (m_bytes.compare(0, mark.length, mark.bytes) == 0)
        {
            m_mark = mark.length;
            m_codec = CodecFor(mark.converter);
            break;
        }
    if (m_mark == 0)
    {
        // The declaration is found in the bytes read one a character: the markup around it is
        // ASCII in every set a page can name itself in.
        DecodeWith(*CodecFor(std::string()));
        m_charset = Cor_DeclaredCharset(m_text);
        m_codec = CodecOfNamedSet(m_charset.empty() && defaultCharset ? wxString(defaultCharset) : m_charset);
    }
    DecodeWith(*m_codec);
    const Cor_HtmlRefusal refusal = Cor_HtmlCheck(m_text, Cor_ReadingGoesOn);
    if (refusal != Cor_HtmlTaken)
    {
        m_bytes.clear();
        m_text.clear();
        return refusal;
    }
    if (m_mark > 0)
        m_charset = Cor_DeclaredCharset(m_text);
    return Cor_HtmlTaken;
}

namespace
{
// Reads `bytes` from `from` on, the `from` bytes before standing for no character.
void Decode(const HtmlCodec& codec, const std::string& bytes, size_t from, wxString& text,
            std::vector<uint8_t>& lengths, std::vector<HtmlSource::Gap>& gaps)
{
    text.clear();
    lengths.clear();
    gaps.clear();
    // No set takes less than a byte a character; growing the text as it comes would hold it twice.
    text.reserve(bytes.size());
    DecodedText decoded(text, lengths, gaps, !codec.OneBytePerCharacter());
    if (from > 0)
        decoded.Gap(from);
    codec.Decode(bytes, from, decoded);
}

// How many bytes a reader starting afresh reads ahead before it agrees, or not, with the page; and
// how far from a change it looks for such a place.
const size_t FreshWindow = 64;
const size_t FreshReach = 4096;
}  // namespace

void HtmlSource::DecodeWith(const HtmlCodec& codec)
{
    Decode(codec, m_bytes, m_mark, m_text, m_lengths, m_gaps);
}

wxString HtmlSource::TakeText()
{
    wxString text;
    text.swap(m_text);
    return text;
}

wxString HtmlSource::InPageLineBreaks(const wxString& text) const
{
    const size_t feed = m_text.find('\n');
    if (feed == wxString::npos || feed == 0 || m_text[feed - 1] != '\r')
        return text;
    wxString written;
    written.reserve(text.length() + text.length() / 16);
    for (size_t i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            written += '\r';
        written += text[i];
    }
    return written;
}

void HtmlSource::Replace(size_t start, size_t end, const wxString& with)
{
    m_replacements.push_back({start, end, with});
}

size_t HtmlSource::ByteStart(Walk& walk, size_t index) const
{
    if (m_lengths.empty())
        walk.byte += index - walk.character;
    else
        for (size_t c = walk.character; c < index; ++c)
            walk.byte += m_lengths[c];
    for (; walk.gap < m_gaps.size() && m_gaps[walk.gap].before < index; ++walk.gap)
        walk.byte += m_gaps[walk.gap].bytes;
    walk.character = index;
    const bool gapHere = walk.gap < m_gaps.size() && m_gaps[walk.gap].before == index;
    return walk.byte + (gapHere ? m_gaps[walk.gap].bytes : 0);
}

bool HtmlSource::Apply()
{
    std::vector<Replacement> replacements;
    replacements.swap(m_replacements);
    for (Replacement& r : replacements)
        r.with = m_codec->Writable(r.with);
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
    size_t reached = 0;
    for (const Replacement& r : replacements)
    {
        if (r.start < reached || r.end < r.start || r.end > m_text.length())
            return false;
        reached = r.end;
    }
    if (replacements.empty())
        return true;

    std::string bytes;
    if (!Spliced(replacements, false, bytes))
        return false;
    if (!m_codec->BytesStandAlone())
    {
        // In a set whose characters share bytes, or that shifts, the bytes around a change may
        // read otherwise next to the new ones: they are read back, and where they do, the change
        // takes in the bytes up to places where a reader starts afresh.
        wxString text;
        std::vector<uint8_t> lengths;
        std::vector<Gap> gaps;
        Decode(*m_codec, bytes, m_mark, text, lengths, gaps);
        if (!Replaced(replacements, text))
        {
            bytes.clear();
            if (!Spliced(replacements, true, bytes))
                return false;
            Decode(*m_codec, bytes, m_mark, text, lengths, gaps);
            if (!Replaced(replacements, text))
                return false;
        }
        Keep(std::move(bytes));
        m_text.swap(text);
        m_lengths.swap(lengths);
        m_gaps.swap(gaps);
        return true;
    }
    Keep(std::move(bytes));
    DecodeWith(*m_codec);
    return true;
}

void HtmlSource::Keep(std::string bytes)
{
    m_bytes.swap(bytes);
    if (!m_applied)
        m_read.swap(bytes);
    m_applied = true;
}

bool HtmlSource::Spliced(const std::vector<Replacement>& replacements, bool widened, std::string& bytes) const
{
    bytes.reserve(m_bytes.size() + m_bytes.size() / 8);
    Walk walk;
    size_t copied = 0;
    for (const Replacement& r : replacements)
    {
        // The characters [first, last) in the bytes [start, end) are written anew. A range ends
        // with the bytes of its last character: a shift after it belongs to what follows.
        size_t first = r.start, start = ByteStart(walk, r.start);
        size_t last = r.end, end = r.end == r.start ? start : ByteStart(walk, r.end - 1) + Length(r.end - 1);
        if (widened && (!FreshStart(first, start) || !FreshEnd(last, end)))
            return false;
        if (start < copied)
            return false;
        bytes.append(m_bytes, copied, start - copied);
        const wxString with = m_text.substr(first, r.start - first) + r.with + m_text.substr(r.end, last - r.end);
        if (!with.empty())
            bytes += m_codec->Encode(with);
        copied = end;
    }
    bytes.append(m_bytes, copied, std::string::npos);
    return true;
}

bool HtmlSource::Replaced(const std::vector<Replacement>& replacements, const wxString& text) const
{
    size_t from = 0, at = 0;  // in this text, and in `text`
    const auto same = [&](const wxString& piece, size_t pieceFrom, size_t length) {
        const bool equal = at + length <= text.length() && text.compare(at, length, piece, pieceFrom, length) == 0;
        at += length;
        return equal;
    };
    for (const Replacement& r : replacements)
    {
        if (!same(m_text, from, r.start - from) || !same(r.with, 0, r.with.length()))
            return false;
        from = r.end;
    }
    return same(m_text, from, m_text.length() - from) && at == text.length();
}

bool HtmlSource::FreshAt(size_t at, size_t character) const
{
    if (at >= m_bytes.size())
        return character == m_text.length();
    for (size_t window = FreshWindow;; window *= 4)
    {
        const size_t end = std::min(at + window, m_bytes.size());
        wxString text;
        std::vector<uint8_t> lengths;
        std::vector<Gap> gaps;
        Decode(*m_codec, m_bytes.substr(at, end - at), 0, text, lengths, gaps);
        // The last few characters of a window may be cut short.
        const size_t sure = end == m_bytes.size() ? text.length() : text.length() > 4 ? text.length() - 4 : 0;
        if (sure > 0 || end == m_bytes.size())
            return (end == m_bytes.size() ? character + sure == m_text.length() : character + sure <= m_text.length()) &&
                   m_text.compare(character, sure, text, 0, sure) == 0;
        if (window >= FreshReach)
            return false;
    }
}

size_t HtmlSource::GapBefore(size_t character) const
{
    const auto gap = std::lower_bound(m_gaps.begin(), m_gaps.end(), character,
                                      [](const Gap& g, size_t c) { return g.before < c; });
    return gap != m_gaps.end() && gap->before == character ? gap->bytes : 0;
}

bool HtmlSource::FreshStart(size_t& character, size_t& at) const
{
    // Back through the gap in front of the character, then through the character before it.
    for (size_t step = 0, inGap = 0; step < FreshReach; ++step)
    {
        if (FreshAt(at, character))
            return true;
        // A byte-order mark stands before the first character, and stays.
        const size_t gap = GapBefore(character) - (character == 0 ? m_mark : 0);
        if (inGap < gap)
        {
            --at;
            ++inGap;
            continue;
        }
        if (character == 0)
            return false;
        --character;
        at -= Length(character);
        inGap = 0;
    }
    return false;
}

bool HtmlSource::FreshEnd(size_t& character, size_t& at) const
{
    for (size_t step = 0, inGap = 0; step < FreshReach; ++step)
    {
        if (FreshAt(at, character))
            return true;
        if (inGap < GapBefore(character))
        {
            ++at;
            ++inGap;
            continue;
        }
        if (character == m_text.length())
            return false;
        at += Length(character);
        ++character;
        inGap = 0;
    }
    return false;
}
