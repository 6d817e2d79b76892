// Pages updated in place as the save command updates them: whatever a page holds around the old
// image code stays byte for byte (bytes its character set lacks, NUL bytes, line ends, text in
// other sets), the new code reads back as the exporter wrote it, and the previous page is the
// backup; or the update is refused, with a message that says why, and nothing is touched.
#include "decorations/ocHotspot.h"
#include "decorations/ocRectDecoration.h"
#include "services/Cor_Html.h"
#include "services/HtmlSource.h"
#include "web_fixture.h"
#include "webexport/WebText.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"
#include "webexport/ocFindHtml.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iconv.h>
#include <map>
#include <random>
#include <utility>

#include <fcntl.h>

namespace fs = std::filesystem;
using webtest::W;

namespace
{
// `text` in UTF-7 as pages are written in it: markup and other printable ASCII as it is, every
// other character in a run of base64 (the system's converter writes markup in base64 too, where
// no reader finds the character set a page names).
std::string Utf7(const std::wstring& text)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int held = 0;
    bool inRun = false;
    const auto closeRun = [&](wchar_t next) {
        if (held > 0)
            bytes += digits[(bits << (6 - held)) & 63];
        held = 0;
        bits = 0;
        if (std::strchr(digits, static_cast<char>(next)) || next == '-')
            bytes += '-';
        inRun = false;
    };
    for (wchar_t c : text)
    {
        const bool direct = (c >= 0x20 && c < 0x7F && c != '+' && c != '\\' && c != '~') || c == '\t' || c == '\r' ||
                            c == '\n';
        if (direct)
        {
            if (inRun)
                closeRun(c);
            bytes += static_cast<char>(c);
            continue;
        }
        if (!inRun)
        {
            bytes += '+';
            inRun = true;
        }
        std::vector<uint16_t> units;
        if (c > 0xFFFF)
            units = {static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<uint16_t>(0xDC00 + (c & 0x3FF))};
        else
            units = {static_cast<uint16_t>(c)};
        for (uint16_t unit : units)
        {
            bits = (bits << 16) | unit;
            held += 16;
            while (held >= 6)
            {
                held -= 6;
                bytes += digits[(bits >> held) & 63];
            }
            bits &= (1u << held) - 1;
        }
    }
    if (inRun)
        closeRun('-');
    return bytes;
}

// `text` in the character set `set` as the system's converter writes it, back in the set's
// initial shift state at its end; UTF-7 as pages write it.
std::string Encoded(const std::wstring& text, const std::string& set)
{
    if (set == "UTF-7")
        return Utf7(text);
    iconv_t cd = iconv_open(set.c_str(), "WCHAR_T");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << set;
    std::string bytes(text.size() * 8 + 16, '\0');
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
    size_t inLeft = text.size() * sizeof(wchar_t);
    char* out = &bytes[0];
    size_t outLeft = bytes.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1)) << set;
    iconv(cd, nullptr, nullptr, &out, &outLeft);
    iconv_close(cd);
    bytes.resize(bytes.size() - outLeft);
    return bytes;
}

// The bytes of a literal, NUL bytes and all.
template <size_t N>
std::string Raw(const char (&bytes)[N])
{
    return std::string(bytes, N - 1);
}

// A page as the pieces it was made of: kept[0], code[0], kept[1], ..., kept[n]; the old image
// code lies in the code pieces, and the new code takes the place of code[insertion].
struct Page
{
    std::vector<std::string> kept{std::string()};
    std::vector<std::string> code;
    size_t insertion = 0;
    bool insertionFound = false;
    // What the message of a page the update must refuse says; empty for a page it updates.
    std::string refusal;
    // The image whose code the page holds.
    std::wstring image = L"Pano";
    // The page holds the placeholder outside its code pieces too.
    bool keptPlaceholder = false;

    void Keep(const std::string& bytes) { kept.back() += bytes; }
    void Code(const std::string& bytes, bool isCode)
    {
        if (isCode && !insertionFound)
        {
            insertion = code.size();
            insertionFound = true;
        }
        code.push_back(bytes);
        kept.emplace_back();
    }
    std::string Bytes() const
    {
        std::string bytes = kept[0];
        for (size_t i = 0; i < code.size(); ++i)
            bytes += code[i] + kept[i + 1];
        return bytes;
    }
    // The bytes kept before and after the new code.
    std::string Before() const
    {
        std::string bytes;
        for (size_t i = 0; i <= insertion && i < kept.size(); ++i)
            bytes += kept[i];
        return bytes;
    }
    std::string After() const
    {
        std::string bytes;
        for (size_t i = insertion + 1; i < kept.size(); ++i)
            bytes += kept[i];
        return code.empty() ? std::string() : bytes;
    }
};

// Code as its text compares: line ends and character references as they read.
wxString Plain(wxString code)
{
    code.Replace("\r", "");
    return Cor_Decode_Entities(code);
}

// When another program changes the page while the save command updates it: while the user is
// asked whether to replace the files, while the image is written, or after the update read it.
enum Moment
{
    AtTheQuestion,
    DuringTheRender,
    AfterTheRead,
    Moments
};

// The page another program leaves in place of the one the save dialog looked at, and when.
struct Edit
{
    Moment moment;
    Page page;
};

const char ChangedMeanwhile[] = " was changed while the image was being saved. The page was not updated.";
const char CodeGone[] = " was changed while the image was being saved and no longer holds the code of image ";

// The JPEG exporter, with the page changed at the moment of the edit.
class EditedExport : public ocExport
{
public:
    EditedExport(const std::string& page, const Edit* edit) : m_page(page), m_edit(edit) {}
    bool ExportImage() override
    {
        Change(DuringTheRender);
        return ocExport::ExportImage();
    }
    wxString ViewHtml() override
    {
        Change(AfterTheRead);
        return ocExport::ViewHtml();
    }
    void Change(Moment now) const
    {
        if (m_edit && m_edit->moment == now)
            octest::WriteFile(m_page, m_edit->page.Bytes());
    }

private:
    std::string m_page;
    const Edit* m_edit;
};

struct PageUpdate : ::testing::Test
{
    void SetUp() override
    {
        folder = octest::MakeTempDir("update");
        image = pictures.Synthetic(8, 8);
        image->m_NotesTitle = W("Bay \xe2\x80\x93 \xe2\x80\x9c" "Caf\xc3\xa9\xe2\x80\x9d \xe2\x82\xac \xe6\x97\xa5");
        hotspots.DeleteContents(true);
        ocHotspot* link = new ocHotspot;
        link->SetURL("next.html");
        ocDecoration* rect = new ocRectDecoration(ocPoint(1, 1), ocSize(4, 4));
        rect->SetHotspot(link);
        hotspots.Append(rect);
        // The new code, as a page that holds nothing else reads it back.
        octest::WriteFile(PagePath(), "<img id=Pano>");
        ASSERT_TRUE(Update().saved);
        newCode = FoundCode(octest::ReadFile(PagePath()));
        ASSERT_TRUE(newCode.Contains("<map")) << newCode;
    }

    std::string PagePath() const { return folder + "/page.html"; }

    struct Result
    {
        bool saved;
        std::string told;
    };
    // What the save command does: the dialog reads the page and looks for the image's code,
    // then the export updates the page with what was found. Another program may change the page
    // meanwhile (`edit`).
    Result Update(const wxString& name = "Pano", const Edit* edit = nullptr)
    {
        wxString text;
        ocFindHtml finder;
        if (Cor_ReadHtml(W(PagePath()), &text, nullptr, nullptr))
            finder.FindImage(text, name);
        EditedExport jpeg(PagePath(), edit);
        jpeg.Change(AtTheQuestion);
        testing::internal::CaptureStderr();
        const bool saved = jpeg.Export(nullptr, image, W(folder + "/Pano.jpg"), &hotspots, Vector2(1, 1),
                                       Vector2(0, 0), W(PagePath()), &finder, nullptr, nullptr, false, 0, 0);
        return {saved, webtest::Squash(testing::internal::GetCapturedStderr())};
    }

    // The image code the scanner finds in a page, from the first piece to the last.
    wxString FoundCode(const std::string& bytes)
    {
        const std::string path = folder + "/read-back.html";
        octest::WriteFile(path, bytes);
        wxString text;
        ocFindHtml finder;
        if (!Cor_ReadHtml(W(path), &text, nullptr, nullptr) || !finder.FindImage(text, "Pano") ||
            finder.m_ImagePositions.IsEmpty())
            return wxString();
        const FindHtmlPosition& first = finder.m_ImagePositions[0];
        const FindHtmlPosition& last = finder.m_ImagePositions.Last();
        return Plain(text.Mid(first.m_Start, last.m_End - first.m_Start));
    }

    // Updates the page `rounds` times, each over the last; a failure keeps the page as
    // failed-<name>.html. With `edit` (one round), the page the update comes to is the edit's.
    void Check(const Page& page, const std::string& name, int rounds, const Edit* edit = nullptr)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(!edit || rounds == 1);
        const auto failures = [] {
            return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        };
        const int failedBefore = failures();
        octest::WriteFile(PagePath(), page.Bytes());
        octest::WriteFile(PagePath() + ".BAK", "the backup before");
        const Page& updated = edit ? edit->page : page;
        std::string before = updated.Bytes();
        for (int round = 1; round <= rounds; ++round)
        {
            SCOPED_TRACE(round);
            const Result result = Update(page.image, edit);
            const std::string after = octest::ReadFile(PagePath());
            if (!updated.refusal.empty())
            {
                EXPECT_FALSE(result.saved);
                EXPECT_NE(result.told.find(updated.refusal), std::string::npos) << result.told;
                EXPECT_EQ(after, before);
                EXPECT_EQ(octest::ReadFile(PagePath() + ".BAK"), "the backup before");
                break;
            }
            ASSERT_TRUE(result.saved) << result.told;
            EXPECT_EQ(octest::ReadFile(PagePath() + ".BAK"), before);
            const std::string kept = updated.Before(), keptAfter = updated.After();
            ASSERT_GE(after.size(), kept.size() + keptAfter.size());
            EXPECT_EQ(after.substr(0, kept.size()), kept) << "the page up to the image code";
            EXPECT_EQ(after.substr(after.size() - keptAfter.size()), keptAfter) << "the page after the image code";
            EXPECT_EQ(FoundCode(after), newCode);
            before = after;
        }
        if (failures() > failedBefore)
        {
            octest::WriteFile(folder + "/failed-" + name + ".html", page.Bytes());
            if (edit)
                octest::WriteFile(folder + "/failed-" + name + "-edit.html", edit->page.Bytes());
            ADD_FAILURE() << "the page is kept as " << folder << "/failed-" << name << ".html";
        }
    }

    webtest::Pictures pictures;
    ocImage* image = nullptr;
    ListOfDecorations hotspots;
    std::string folder;
    wxString newCode;
};

// A page in one character set, as its author wrote it: `words` are text of that set.
struct Charset
{
    const char* declared;  // what the page's head names; null for nothing
    const char* set;       // the converter's name of the set the page is written in
    const char* mark;      // a byte-order mark at the start; null for none
    const wchar_t* words;
    bool wide;  // two bytes a unit: bytes that stand for nothing come in pairs
};
const Charset Charsets[] = {
    {nullptr, "ISO-8859-1", nullptr, L"Caf\u00e9 M\u00fcnchen \u00ff", false},
    {"utf-8", "UTF-8", nullptr, L"Caf\u00e9 M\u00fcnchen \u201cquoted\u201d \u20ac \u65e5\u672c \u0416", false},
    {nullptr, "UTF-8", "\xEF\xBB\xBF", L"Caf\u00e9 \u201cquoted\u201d \u20ac \u65e5\u672c", false},
    {"windows-1252", "WINDOWS-1252", nullptr, L"\u201cCaf\u00e9\u201d \u2013 \u20ac", false},
    {"ISO-8859-1", "ISO-8859-1", nullptr, L"Caf\u00e9 \u00e0 \u00ff", false},
    {"koi8-r", "KOI8-R", nullptr, L"\u041c\u043e\u0441\u043a\u0432\u0430", false},
    {"shift_jis", "SHIFT_JIS", nullptr, L"\u65e5\u672c\u8a9e\u306e\u30da\u30fc\u30b8", false},
    {"euc-jp", "EUC-JP", nullptr, L"\u65e5\u672c\u8a9e\u306e\u30da\u30fc\u30b8", false},
    {"gbk", "GBK", nullptr, L"\u4e2d\u6587\u7f51\u9875", false},
    {"big5", "BIG5", nullptr, L"\u4e2d\u6587\u7db2\u9801", false},
    {"iso-2022-jp", "ISO-2022-JP", nullptr, L"\u65e5\u672c\u8a9e\u306e\u30da\u30fc\u30b8", false},
    {"utf-16", "UTF-16LE", "\xFF\xFE", L"Caf\u00e9 \u20ac \u65e5\u672c", true},
    {nullptr, "UTF-16BE", "\xFE\xFF", L"Caf\u00e9 \u20ac \u65e5\u672c", true},
    {"x-no-such-set", "ISO-8859-1", nullptr, L"Caf\u00e9", false},
    {"utf-16", "ISO-8859-1", nullptr, L"Caf\u00e9 named as what it is not", false},
    // Sets whose letters come after an announcement, a shift or a run of other letters.
    {"utf-7", "UTF-7", nullptr, L"Caf\u00e9 \u20ac \u65e5\u672c", false},
    {"iso-2022-kr", "ISO-2022-KR", nullptr, L"\ud55c\uad6d\uc5b4 \ud398\uc774\uc9c0", false},
};

// Characters beyond Latin-1 that an image's name may end with, and the HTML standard's names for them.
const struct
{
    wchar_t character;
    const wchar_t* name;
} NamedCharacters[] = {
    {L'\u20ac', L"&euro;"}, {L'\u2013', L"&ndash;"}, {L'\u221e', L"&infin;"},
    {L'\u0152', L"&OElig;"}, {L'\u2665', L"&hearts;"}, {L'\u03a9', L"&Omega;"},
};

// Random pages of one seed: hand-written pages of every set, the program's templates and pages it
// wrote, with NUL bytes, bytes no set has, text of other sets, line ends of every kind, comments
// closed in every way browsers close them, scripts, attribute values and elements whose content is
// text that hide image code, tags in capitals, unquoted attributes, and image names written with
// character references.
class PageMaker
{
public:
    explicit PageMaker(unsigned seed) : m_random(seed) {}

    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(m_random) < percent; }
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }
    template <typename T, size_t N>
    const T& OneOf(const T (&items)[N])
    {
        return items[Below(N)];
    }

    // A page of pieces, each written in the set.
    Page Written(const Charset& charset, std::string& name)
    {
        m_charset = &charset;
        m_announce = true;
        m_break = OneOf({L"\n", L"\r\n", L"\r\n", L"\n"});
        name = std::string(charset.declared ? charset.declared : "none") + (charset.mark ? "+mark" : "");
        Page page;
        m_identifier = Identifier(page);
        if (charset.mark)
            page.Keep(charset.mark);
        Text(page, L"<!DOCTYPE html>" + std::wstring(m_break) + L"<html><head>" + m_break);
        if (charset.declared)
        {
            const std::wstring named = Wide(charset.declared);
            Text(page, OneOf({std::wstring(L"<meta charset=\"") + named + L"\">",
                              L"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" + named + L"\">",
                              L"<meta charset=" + named + L">"}) +
                           m_break);
        }
        Text(page, L"<title>" + std::wstring(charset.words) + L"</title>" + m_break + L"</head><BODY>" + m_break);
        const bool placeholder = Chance(15);
        const size_t codes = placeholder ? 1 : 1 + Below(3);
        for (size_t c = 0; c < codes; ++c)
        {
            for (size_t n = Below(6); n-- > 0;)
                Kept(page, placeholder && c == 0);
            if (placeholder)
                page.Code(Bytes(OneOf({L"=image=", L"=IMAGE=", L"=Image="})), true);
            else
                OldCode(page);
        }
        for (size_t n = Below(6); n-- > 0;)
            Kept(page, false);
        if (Chance(3))
        {
            Text(page, Repeated(L"<div>", Cor_HtmlNestingLimit + 1) + Repeated(L"</div>", Cor_HtmlNestingLimit + 1));
            page.refusal = "nests its elements more than 2000 deep";
        }
        Text(page, L"</body></html>" + std::wstring(Chance(50) ? m_break : L""));
        if (Chance(20))
            Text(page, OneOf({std::wstring(L"<!-- left open"), std::wstring(L"<p class=\"left open"),
                              std::wstring(L"<script>left open"), std::wstring(L"<textarea>left open"),
                              L"<PLAINTEXT></plaintext><img id=" + m_identifier + L">"}));
        return page;
    }

    // The page as another program changes it, and when: a line put in (which the update keeps), or
    // the image's code taken out (which it refuses); once it read the page, any change is refused.
    Edit Changed(const Page& page)
    {
        Edit edit{static_cast<Moment>(Below(Moments)), page};
        Page& edited = edit.page;
        const bool gone = !page.keptPlaceholder && Chance(40);
        if (gone)
        {
            edited.kept = {page.kept[0]};
            edited.code.clear();
            for (size_t i = 0; i < page.code.size(); ++i)
                edited.kept[0] += Bytes(L"<p>gone</p>") + page.kept[i + 1];
            edited.refusal = CodeGone;
        }
        else
            edited.kept[Below(page.kept.size())] += Bytes(std::wstring(m_break) + m_charset->words + m_break);
        if (edit.moment == AfterTheRead)
            edited.refusal = ChangedMeanwhile;
        return edit;
    }

    // A page someone else made, with lines and bytes of the author's put in between its lines.
    Page Edited(const std::string& bytes, const std::vector<std::pair<size_t, size_t>>& code)
    {
        static const Charset asWritten = {nullptr, "UTF-8", nullptr, L"Caf\u00e9 \u20ac \u65e5\u672c", false};
        m_charset = &asWritten;
        m_break = Chance(50) ? L"\r\n" : L"\n";
        Page page;
        size_t from = 0;
        for (const auto& [start, end] : code)
        {
            EditedLines(page, bytes.substr(from, start - from));
            page.keptPlaceholder = page.keptPlaceholder || W(bytes.substr(from, start - from)).Lower().Contains("=image=");
            page.Code(bytes.substr(start, end - start), true);
            from = end;
        }
        EditedLines(page, bytes.substr(from));
        page.keptPlaceholder = page.keptPlaceholder || W(bytes.substr(from)).Lower().Contains("=image=");
        return page;
    }

private:
    static std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }
    static std::wstring Repeated(const std::wstring& piece, size_t times)
    {
        std::wstring text;
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    }

    // The image's name as the page writes it: for Pano at times with numeric references, for an
    // image whose name ends beyond Latin-1 with a name or a number for that character.
    std::wstring Identifier(Page& page)
    {
        if (Chance(75))
            return OneOf({L"Pano", L"Pano", L"P&#97;no", L"Pan&#x6F;", L"PANO"});
        const auto& named = OneOf(NamedCharacters);
        page.image = std::wstring(L"Pano") + named.character;
        const unsigned code = named.character;
        return L"Pano" + OneOf({std::wstring(named.name), std::wstring(named.name),
                                L"&#" + std::to_wstring(code) + L";",
                                L"&#x" + wxString::Format("%X", code).ToStdWstring() + L";"});
    }

    // The text in the page's set. A set that announces itself (ISO-2022-KR) does so once, at the
    // start of the page.
    std::string Bytes(const std::wstring& text)
    {
        std::string bytes = Encoded(text, m_charset->set);
        const std::string announcement = "\x1B$)C";
        if (bytes.compare(0, announcement.size(), announcement) == 0 && !std::exchange(m_announce, false))
            bytes.erase(0, announcement.size());
        return bytes;
    }
    void Text(Page& page, const std::wstring& text) { page.Keep(Bytes(text)); }

    // A tag name as the author typed it.
    std::wstring Tag(const wchar_t* name)
    {
        std::wstring tag = name;
        if (Chance(30))
            for (wchar_t& c : tag)
                c = towupper(c);
        return tag;
    }

    // Bytes that are no text of the set.
    std::string Stray()
    {
        if (m_charset->wide)
            return OneOf({std::string("\0\0", 2), std::string("\x00\xD8", 2), std::string("\xFF\xFF", 2)});
        std::string bytes(1 + Below(3), '\0');
        for (char& b : bytes)
            b = static_cast<char>(Chance(25) ? 0 : 0x80 + Below(128));
        return bytes;
    }

    // Text of another set than the page's.
    std::string Foreign()
    {
        const bool utf8 = std::string(m_charset->set) == "UTF-8";
        return Encoded(L"\u201cCaf\u00e9\u201d \u20ac", utf8 ? "WINDOWS-1252" : "UTF-8");
    }

    void Kept(Page& page, bool beforePlaceholder)
    {
        const std::wstring words = m_charset->words;
        const std::wstring br = m_break;
        const std::wstring id = m_identifier;
        switch (Below(beforePlaceholder ? 11 : 14))
        {
        case 0:
            Text(page, L"<" + Tag(L"p") + L">" + words + L"</" + Tag(L"p") + L">" + br);
            break;
        case 1:
            Text(page, L"<" + Tag(L"div") + L" class=box id=d" + std::to_wstring(Below(99)) + L">" + words + br +
                           L"</" + Tag(L"div") + L">" + br);
            break;
        case 2:
            Text(page, L"<!-- <img id=Pano src=old.jpg> <map name=Pano></map> -->" + br);
            break;
        case 3:
            Text(page, L"<" + Tag(L"script") + L">document.write('<img id=Pano>'); if (a<b) x='</map>';</" +
                           Tag(L"script") + L">" + br);
            break;
        case 4:
            Text(page, L"<style>p { color: red } /* <table title=Pano> */</style>" + br);
            break;
        case 5:
            Text(page, L"<a title=\"<img id=Pano>\" HREF=other.html>" + words + L"</a><br>" + br);
            break;
        case 6:
            Text(page, L"<img src=other.jpg id=Other><IMG ID=Panorama SRC=b.jpg>" + br);
            break;
        case 7:
            page.Keep(Stray());
            break;
        case 8:
            page.Keep(m_charset->wide ? Stray() : Foreign());
            break;
        case 9:
            Text(page, L"<table title=Other><tr><td>" + words + L"</td></tr></table>" + br + L"<li>" + br);
            break;
        case 10:
            Text(page, std::wstring(L"\r") + words + L"\n\n" + br);
            break;
        case 11:
            Text(page, L"<p>=IMAGE= stays where code was found</p>" + br);
            page.keptPlaceholder = true;
            break;
        case 12:
        {
            const wchar_t* name = OneOf({L"title", L"textarea", L"xmp", L"iframe", L"noembed", L"noframes",
                                         L"noscript"});
            Text(page, L"<" + Tag(name) + L">" + words + L" <img id=" + id + L" src=hidden.jpg><!-- </" +
                           Tag(name) + L"x> " + L"</" + Tag(name) + L">" + br);
            break;
        }
        case 13:
        {
            std::wstring comment = L"<!-- <map name=" + id + L"></map> ";
            for (size_t n = Below(3); n-- > 0;)
                comment += OneOf({L"-- >", L"--!->", L"- ->", L"-!>", L"--\t>", L"->"}) + std::wstring(L"<img id=") +
                           id + L"> ";
            Text(page, comment + OneOf({L"-->", L"--->", L"--!>", L"---!>", L"--!-->"}) + br);
            break;
        }
        }
    }

    void OldCode(Page& page)
    {
        const std::wstring br = m_break;
        const std::wstring words = m_charset->words;
        const std::wstring id = m_identifier;
        // An empty comment just before it ends there.
        if (Chance(15))
            Text(page, OneOf({L"<!-->", L"<!--->"}));
        switch (Below(7))
        {
        case 0:
            page.Code(Bytes(L"<img id=" + id + L" src=old.jpg>"), true);
            break;
        case 1:
            page.Code(Bytes(L"<IMG SRC=\"old.jpg\" ID=\"" + id + L"\" ALT=\"" + words + L"\">"), true);
            break;
        case 2:
            page.Code(Bytes(L"<map name=" + id + L">" + br + L"<area shape=rect coords=\"1,1,2,2\" href=x.html>" + br +
                            L"</map>"),
                      true);
            break;
        case 3:
            page.Code(Bytes(L"<table title=" + id + L"><tr><td><img id=" + id + L" src=old.jpg>" + words +
                            L"</td></tr></table>"),
                      false);
            break;
        case 4:
            page.Code(Bytes(L"<object id=" + id + L" data=old.swf><param name=movie value=old.swf></object>"), true);
            break;
        case 5:
            page.Code(Bytes(L"<APPLET NAME=" + id + L" CODE=x.class></APPLET>"), true);
            break;
        case 6:
            page.Code(Bytes(L"<embed name=" + id + L" src=old.mov>"), true);
            break;
        }
        Text(page, br);
    }

    // Lines kept as they were, but for line ends and lines of the author's put between them.
    void EditedLines(Page& page, const std::string& bytes)
    {
        const bool crlf = std::wstring(m_break) == L"\r\n";
        for (char b : bytes)
        {
            if (b != '\n')
            {
                page.Keep(std::string(1, b));
                continue;
            }
            page.Keep(crlf ? "\r\n" : "\n");
            if (Chance(20))
                page.Keep(OneOf({Bytes(std::wstring(m_charset->words) + m_break), Stray(), Foreign(),
                                 Bytes(L"\t \r")}));
        }
    }

    std::mt19937 m_random;
    const Charset* m_charset = nullptr;
    const wchar_t* m_break = L"\n";
    std::wstring m_identifier = L"Pano";
    bool m_announce = false;
};

// The shipped templates and pages made from them hold the image code of Pano in ranges of bytes.
struct BasePage
{
    std::string name;
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> code;
};
}  // namespace

// The faults of the user's pages that rewriting them used to spread: a stray byte that made a
// UTF-8 page read as ISO-8859-1, a byte Windows-1252 lacks that made every quote a reference, a
// NUL byte or a UTF-16 page that cut the page short.
TEST_F(PageUpdate, TheBytesAroundTheImageCodeStayAsTheyWere)
{
    const struct
    {
        const char* name;
        std::string before, code, after;
    } cases[] = {
        {"utf8-with-a-stray-byte",
         "<html><head><meta charset=\"utf-8\"></head><body><p>Caf\xc3\xa9 M\xc3\xbcnchen \x93quoted\x94 \xff</p>\n",
         "<img id=Pano src=old.jpg>", "\n<p>\xe2\x82\xac \xe6\x97\xa5</p></body></html>\n"},
        {"windows-1252-with-a-byte-it-lacks",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head>"
         "<body><p>\x93" "Caf\xe9\x94 \x96 \x80 \x81</p>\r\n",
         "<img id=Pano src=old.jpg>", "\r\n<p>\x84\x85</p></body></html>"},
        {"nul-bytes", Raw("<html><body><p>a\0b</p>\n"), "<img id=Pano>", Raw("\n<p>c\0\0d</p>\n</body></html>\n")},
        {"utf-16-with-its-mark",
         Encoded(L"\ufeff<html><head><meta charset=\"utf-16\"></head><body><p>Caf\u00e9 \u20ac</p>\n", "UTF-16LE"),
         Encoded(L"<img id=Pano src=old.jpg>", "UTF-16LE"), Encoded(L"\n</body></html>\n", "UTF-16LE")},
        // A stray byte takes itself alone, not the markup after it, in sets that write "<" in more
        // bytes after a shift or announce themselves.
        {"utf-7-with-a-stray-byte",
         "<html><head><meta charset=\"utf-7\"></head><body><p>Caf+AOk-</p>\x80<!-- <img id=Pano src=hidden.jpg> "
         "-->\n",
         "<img id=Pano src=old.jpg>", "\n<p>\xff+IKw-</p></body></html>\n"},
        {"iso-2022-kr-with-a-stray-byte",
         "\x1b$)C<html><head><meta charset=\"iso-2022-kr\"></head><body><p>\x0eGQ\x0f</p>\xa0<!-- <img id=Pano> "
         "-->\n",
         "<img id=Pano src=old.jpg>", "\n<p>\xa0<script>x='<img id=Pano>'</script></p></body></html>\n"},
    };
    for (const auto& c : cases)
    {
        Page page;
        page.Keep(c.before);
        page.Code(c.code, true);
        page.Keep(c.after);
        // The second update keeps the first one's page as the backup, which holds the user's
        // bytes too.
        Check(page, c.name, 2);
    }
}

// A page past a limit of the page reader: the update says which, and leaves the page and its
// backup. A page may pass a limit after the dialog looked at it, as the last case does.
TEST_F(PageUpdate, APagePastALimitIsRefusedWithTheLimitItPasses)
{
    const auto repeated = [](const std::string& piece, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    const struct
    {
        const char* limit;
        std::string after;
        const char* told;
    } cases[] = {
        {"tags", repeated("<b>", Cor_HtmlTagLimit), " holds more than 1000000 tags"},
        {"nesting", repeated("<div>", 2001) + repeated("</div>", 2001), " nests its elements more than 2000 deep"},
    };
    for (const auto& c : cases)
    {
        Page page;
        page.Code("<img id=Pano>", true);
        page.Keep(c.after);
        page.refusal = c.told;
        Check(page, c.limit, 1);
    }

    octest::WriteFile(PagePath(), "<img id=Pano>");
    octest::WriteFile(PagePath() + ".BAK", "the backup before");
    wxString text;
    ocFindHtml finder;
    ASSERT_TRUE(Cor_ReadHtml(W(PagePath()), &text, nullptr, nullptr));
    finder.FindImage(text, "Pano");
    fs::resize_file(PagePath(), (64 << 20) + 1);
    testing::internal::CaptureStderr();
    ocExport jpeg;
    EXPECT_FALSE(jpeg.Export(nullptr, image, W(folder + "/Pano.jpg"), &hotspots, Vector2(1, 1), Vector2(0, 0),
                             W(PagePath()), &finder, nullptr, nullptr, false, 0, 0));
    const std::string told = webtest::Squash(testing::internal::GetCapturedStderr());
    EXPECT_NE(told.find(PagePath() + " is larger than 64 MB"), std::string::npos) << told;
    EXPECT_EQ(fs::file_size(PagePath()), (64u << 20) + 1);
    EXPECT_EQ(octest::ReadFile(PagePath() + ".BAK"), "the backup before");
}

// A folder at the backup's name: the page and everything else stay as they were, and the user is
// told which name the previous page could not take, and why; not that the page could not be written.
TEST_F(PageUpdate, ABackupThatCannotBeKeptIsNamedWithWhy)
{
    const std::string page = "<p>x</p><img id=Pano src=old.jpg>\n", backup = PagePath() + ".BAK";
    const std::string imageBefore = octest::ReadFile(folder + "/Pano.jpg");
    octest::WriteFile(PagePath(), page);
    fs::remove_all(backup);
    fs::create_directory(backup);
    octest::WriteFile(backup + "/inside", "kept");
    const auto toldRight = [&](const std::string& told) {
        EXPECT_NE(told.find(PagePath() + " was not updated: its previous version could not be kept as page.html.BAK (" +
                            std::strerror(EISDIR) + ")"),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find("disk"), std::string::npos) << told;
        EXPECT_EQ(octest::ReadFile(PagePath()), page);
        EXPECT_EQ(octest::ReadFile(backup + "/inside"), "kept");
    };
    const Result result = Update();
    EXPECT_FALSE(result.saved);
    toldRight(result.told);
    EXPECT_EQ(octest::ReadFile(folder + "/Pano.jpg"), imageBefore);

    // An index page is rewritten alone, and told of the same way.
    HtmlSource index;
    ASSERT_EQ(index.Read(W(PagePath())), Cor_HtmlTaken);
    index.Replace(0, 3, "<div>");
    ASSERT_TRUE(index.Apply());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RewritePageOrSay(nullptr, W(PagePath()), index));
    toldRight(webtest::Squash(testing::internal::GetCapturedStderr()));
}

// A page rewritten alone (an index page, say) is put in place only while it holds what was read.
TEST_F(PageUpdate, APageRewrittenAloneStaysAsAnotherProgramChangedIt)
{
    const std::string page = "<div id=thumbnails></div>\n", edited = "<p>the user's</p>" + page;
    for (bool changed : {false, true})
    {
        SCOPED_TRACE(changed ? "changed since it was read" : "as it was read");
        octest::WriteFile(PagePath(), page);
        octest::WriteFile(PagePath() + ".BAK", "the backup before");
        HtmlSource index;
        ASSERT_EQ(index.Read(W(PagePath())), Cor_HtmlTaken);
        index.Replace(19, 19, "<a href=x.html>x</a>");
        ASSERT_TRUE(index.Apply());
        if (changed)
            octest::WriteFile(PagePath(), edited);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RewritePageOrSay(nullptr, W(PagePath()), index), !changed);
        const std::string told = webtest::Squash(testing::internal::GetCapturedStderr());
        EXPECT_EQ(octest::ReadFile(PagePath()), changed ? edited : "<div id=thumbnails><a href=x.html>x</a></div>\n");
        EXPECT_EQ(octest::ReadFile(PagePath() + ".BAK"), changed ? "the backup before" : page);
        EXPECT_EQ(told.empty(), !changed) << told;
        EXPECT_EQ(told.find(PagePath() + ChangedMeanwhile) != std::string::npos, changed) << told;
    }
}

namespace
{
// A run that updates the page in OCTEST_FOLDER, while another program changes it (EditedExport;
// with OCTEST_AFTER_READ, to the bytes of that file once the update read the page). Exit status
// 0: updated; 1: refused as changed meanwhile; 2: anything else.
const char kChangedUpdate[] = "changed-update";
const octest::Routine kChangedUpdateRoutine(kChangedUpdate, [] {
    const std::string folder = getenv("OCTEST_FOLDER");
    wxString text;
    ocFindHtml finder;
    if (!Cor_ReadHtml(W(folder + "/page.html"), &text, nullptr, nullptr) || !finder.FindImage(text, "Pano"))
        return 2;
    const char* afterRead = getenv("OCTEST_AFTER_READ");
    Edit edit{AfterTheRead, Page()};
    if (afterRead)
        edit.page.Keep(octest::ReadFile(afterRead));
    webtest::Pictures pictures;
    EditedExport jpeg(folder + "/page.html", afterRead ? &edit : nullptr);
    testing::internal::CaptureStderr();
    const bool saved = jpeg.Export(nullptr, pictures.Synthetic(8, 8), W(folder + "/Pano.jpg"), nullptr, Vector2(1, 1),
                                   Vector2(0, 0), W(folder + "/page.html"), &finder, nullptr, nullptr, false, 0, 0);
    const std::string told = webtest::Squash(testing::internal::GetCapturedStderr());
    std::fprintf(stderr, "%s\n", told.c_str());
    return saved ? 0 : told.find(ChangedMeanwhile) != std::string::npos ? 1 : 2;
});

// Whether the file system of `folder` swaps two names in one step.
bool SwapsNames(const std::string& folder)
{
    octest::WriteFile(folder + "/swap-a", "a");
    octest::WriteFile(folder + "/swap-b", "b");
    const std::string a = folder + "/swap-a", b = folder + "/swap-b";
    const bool swapped = renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
    fs::remove(a);
    fs::remove(b);
    return swapped;
}
}  // namespace

// Another program changes the page after the update read it, up to the very moment the new page
// would take its place, in place or by putting a file of its own there as editors do: the page
// stays as that program left it, the backup as it was, the image as it was, and the user is told.
// Where the file system cannot swap two names, the page is looked at just before it is replaced.
TEST_F(PageUpdate, APageChangedUpToTheLastMomentStaysAsChanged)
{
    const std::string page = "<p>x</p><img id=Pano src=old.jpg>\n";
    const std::string edited = "<p>x</p>\n<p>a line of the user's</p><img id=Pano src=old.jpg>\n";
    const std::string edit = folder + "/edit.txt";
    octest::WriteFile(edit, edited);
    const std::map<std::string, std::string> atTheRename = {{"OCTEST_EDIT_BEFORE_RENAME", PagePath()},
                                                            {"OCTEST_EDIT_WITH", edit}};
    std::map<std::string, std::string> replacedAtTheRename = atTheRename;
    replacedAtTheRename["OCTEST_EDIT_BY_RENAME"] = "1";
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> env;
        int status;
    };
    std::vector<Case> cases = {
        {"changed after the read, where names cannot be swapped", {{"OCTEST_NO_EXCHANGE", "1"}, {"OCTEST_AFTER_READ", edit}},
         1},
        {"unchanged, where names cannot be swapped", {{"OCTEST_NO_EXCHANGE", "1"}}, 0},
    };
    if (SwapsNames(folder))
    {
        cases.push_back({"written over just before it is replaced", atTheRename, 1});
        cases.push_back({"replaced just before it is replaced", replacedAtTheRename, 1});
    }
    else
        std::fprintf(stderr, "The file system of %s cannot swap two names: the last moment is not tried.\n",
                     folder.c_str());
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        octest::WriteFile(PagePath(), page);
        octest::WriteFile(PagePath() + ".BAK", "the backup before");
        const std::string imageBefore = octest::ReadFile(folder + "/Pano.jpg");
        c.env["OCTEST_FOLDER"] = folder;
        ASSERT_EQ(octest::RunRoutine(kChangedUpdate, octest::WithFileCalls(c.env)), c.status);
        if (c.status == 0)
        {
            const std::string updated = octest::ReadFile(PagePath());
            EXPECT_EQ(updated.rfind("<p>x</p><img id=\"Pano\" src=\"Pano.jpg\"", 0), 0u) << updated;
            EXPECT_EQ(octest::ReadFile(PagePath() + ".BAK"), page);
            continue;
        }
        EXPECT_EQ(octest::ReadFile(PagePath()), edited);
        EXPECT_EQ(octest::ReadFile(PagePath() + ".BAK"), "the backup before");
        EXPECT_EQ(octest::ReadFile(folder + "/Pano.jpg"), imageBefore);
        // Nothing of the update is left beside the page.
        for (const auto& entry : fs::directory_iterator(folder))
        {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.rfind(".page.html.", 0) != 0 && name.find(".ocprev") == std::string::npos) << name;
        }
    }
}

// One property, over a few hundred pages of a seed (OCTEST_SEED to run one seed again; a failure
// names the seed and keeps the page).
TEST_F(PageUpdate, RandomPagesKeepEveryByteOrAreRefusedWithTheReason)
{
    // The program's page templates, as pages with the placeholder, and the pages it makes from them.
    std::vector<BasePage> bases;
    for (const auto& entry : fs::directory_iterator(webtest::Templates()))
    {
        ExportTemplateInfo info;
        if (entry.path().extension() != ".html" ||
            !ocExport::ParseTemplate(W(entry.path().string()), &info, "<!--webtemplate", wxString(), false))
            continue;
        BasePage page{entry.path().stem().string(), octest::ReadFile(entry.path().string()), {}};
        const size_t placeholder = page.bytes.find("=image=");
        ASSERT_NE(placeholder, std::string::npos) << page.name;
        page.code.push_back({placeholder, placeholder + 7});
        bases.push_back(page);

        const std::string made = folder + "/made/Pano.jpg";
        fs::create_directories(folder + "/made");
        ocExport jpeg;
        ASSERT_TRUE(jpeg.Export(nullptr, image, W(made), &hotspots, Vector2(1, 1), Vector2(0, 0), wxString(), nullptr,
                                &info, nullptr, false, 0, 0));
        BasePage written{page.name + "-written", octest::ReadFile(jpeg.m_HtmlFile.utf8_string()), {}};
        wxString text;
        ocFindHtml finder;
        ASSERT_TRUE(Cor_ReadHtml(jpeg.m_HtmlFile, &text, nullptr, nullptr));
        finder.FindImage(text, "Pano");
        ASSERT_EQ(finder.m_ImagePositions.GetCount(), 2u) << written.bytes;
        // The program writes UTF-8: the bytes before a character are those of the text before it.
        for (size_t i = 0; i < finder.m_ImagePositions.GetCount(); ++i)
            written.code.push_back({text.Mid(0, finder.m_ImagePositions[i].m_Start).utf8_str().length(),
                                    text.Mid(0, finder.m_ImagePositions[i].m_End).utf8_str().length()});
        bases.push_back(written);
    }
    ASSERT_GE(bases.size(), 4u);

    const char* const only = std::getenv("OCTEST_SEED");
    const unsigned first = only ? static_cast<unsigned>(std::atoi(only)) : 1;
    const unsigned count = only ? 1 : 300;
    for (unsigned seed = first; seed < first + count; ++seed)
    {
        PageMaker maker(seed);
        std::string kind;
        Page page;
        if (maker.Chance(25))
        {
            const BasePage& base = bases[maker.Below(bases.size())];
            kind = base.name;
            page = maker.Edited(base.bytes, base.code);
        }
        else
            page = maker.Written(Charsets[maker.Below(std::size(Charsets))], kind);
        if (page.refusal.empty() && maker.Chance(25))
        {
            const Edit edit = maker.Changed(page);
            Check(page, "seed-" + std::to_string(seed) + "-" + kind + "-edited-" + std::to_string(edit.moment), 1,
                  &edit);
        }
        else
            Check(page, "seed-" + std::to_string(seed) + "-" + kind, 1);
    }
}
