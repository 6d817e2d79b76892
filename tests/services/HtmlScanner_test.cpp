// The tag scanner every web page reader walks: tags read as browsers read them, elements paired so
// that they nest, attributes as written, and work that grows with the page and no faster,
// whatever the page holds.
#include "services/HtmlScanner.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace
{
// The elements of a page, each as its start tag written, followed by "…" and its end tag when it
// has one.
std::string Elements(const wxString& text)
{
    HtmlPage page;
    EXPECT_TRUE(page.Read(text));
    std::string out;
    for (const HtmlPage::Element& e : page.Elements())
    {
        out += out.empty() ? "" : " ";
        out += text.Mid(e.start, e.close + 1 - e.start).utf8_string();
        if (e.HasEnd())
            out += "…" + text.Mid(e.endStart, e.endClose + 1 - e.endStart).utf8_string();
    }
    return out;
}
}  // namespace

TEST(HtmlScanner, TagsAreReadAsBrowsersReadThem)
{
    const struct
    {
        const char* what;
        const wchar_t* text;
        const char* elements;
    } cases[] = {
        {"paired", L"a<b>c</b>d", "<b>…</b>"},
        {"a > in a quoted value", L"<img alt=\"1>2\" title='3>4' src=x><p>", "<img alt=\"1>2\" title='3>4' src=x> <p>"},
        {"tags in a quoted value", L"<img alt=\"<b>\"></b>", "<img alt=\"<b>\">"},
        {"an apostrophe in an unquoted value", L"<img alt=it's><b>x</b>", "<img alt=it's> <b>…</b>"},
        {"a comment", L"<!-- <img> --><p>", "<p>"},
        {"a comment left open", L"<p><!-- <img>", "<p>"},
        {"declarations", L"<!DOCTYPE html><?xml x?><p>", "<p>"},
        {"a script", L"<script>if (a<b) w('<img>')</script><p>", "<script>…</script> <p>"},
        {"a style in capitals", L"<STYLE>p>b{}<img></Style ><p>", "<STYLE>…</Style > <p>"},
        {"a script left open", L"<p><script><img>", "<p> <script>"},
        {"a quote left open", L"<p><img alt=\"x><b>", "<p>"},
        {"a tag left open", L"<p><img", "<p>"},
        {"a < that opens no tag", L"1 < 2 <3 <= <p>", "<p>"},
        {"broken end tags", L"</ p></><p>", "<p>"},
        {"stray end tags", L"</i></b><p>", "<p>"},
        {"the nearest unclosed of its name", L"<div><div></div></div>", "<div>…</div> <div>…</div>"},
        {"letter case", L"<DIV><Div></div></dIV>", "<DIV>…</dIV> <Div>…</div>"},
        {"unclosed", L"<p>a<p>b</p>", "<p> <p>…</p>"},
        {"an end beyond the element around", L"<div><b></div></b>", "<div>…</div> <b>"},
        {"self-closing", L"<br/><img src=a/>", "<br/> <img src=a/>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Elements(c.text), c.elements) << c.what;

    // A text with NULs is read to its end.
    const wxString nuls(L"<p>\0<b x=\"\0\">\0</b>", 19);
    EXPECT_EQ(Elements(nuls), std::string("<p> <b x=\"\0\">…</b>", 20));

    HtmlPage page;
    page.Read("<Img><imgs><MAP></map><x-map>");
    std::vector<uint32_t> names;
    for (const HtmlPage::Element& e : page.Elements())
        names.push_back(e.name);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], HtmlImg);
    EXPECT_GE(names[1], HtmlNamesKnown);
    EXPECT_EQ(names[2], HtmlMap);
    EXPECT_GE(names[3], HtmlNamesKnown);
    EXPECT_NE(names[1], names[3]);
}

// A comment ends only where browsers end it: at "-->" or "--!>" (with any more dashes before them),
// or at once when empty; "-- >" and the rest leave it open, and the tags after them are in it.
TEST(HtmlScanner, CommentsEndWhereBrowsersEndThem)
{
    for (const wchar_t* ending : {L"-->", L"--->", L"---->", L"--!>", L"---!>", L"--!-->", L"--!--!>"})
        EXPECT_EQ(Elements(wxString(L"<p><!-- <img> ") + ending + L"<b>"), "<p> <b>") << wxString(ending);
    // What is no ending leaves the comment open up to the next ending, or to the end of the text.
    for (const wchar_t* none : {L"-- >", L"--\t>", L"--\n>", L"- ->", L"-!>", L"->", L"!>", L"--!->", L"-- !>"})
    {
        EXPECT_EQ(Elements(wxString(L"<p><!-- <img> ") + none + L"<img> --><b>"), "<p> <b>") << wxString(none);
        EXPECT_EQ(Elements(wxString(L"<p><!-- <img> ") + none + L"<img>"), "<p>") << wxString(none);
    }
    const struct
    {
        const wchar_t* text;
        const char* elements;
    } empty[] = {
        {L"<!--><p>", "<p>"},          {L"<!---><p>", "<p>"},          {L"<!----><p>", "<p>"},
        {L"<!--!><p>--><b>", "<b>"},   {L"<!---!><p>--><b>", "<b>"},   {L"<!-- <!-- --><p>", "<p>"},
    };
    for (const auto& c : empty)
        EXPECT_EQ(Elements(c.text), c.elements) << wxString(c.text);
}

// The content of SCRIPT, STYLE, TITLE, TEXTAREA, XMP, IFRAME, NOEMBED, NOFRAMES and NOSCRIPT is text
// up to the element's own end tag, whatever it holds; PLAINTEXT's is text to the end of the page.
TEST(HtmlScanner, TheContentOfTextElementsHoldsNoTags)
{
    for (const wchar_t* name :
         {L"script", L"style", L"title", L"textarea", L"xmp", L"iframe", L"noembed", L"noframes", L"noscript"})
    {
        const wxString n(name), N = n.Upper();
        const std::string start = ("<" + n + " a=1>").utf8_string(), end = ("</" + N + " >").utf8_string();
        EXPECT_EQ(Elements("<" + n + " a=1><img><!--</" + n + "x></" + N + " ><p>"), start + "…" + end + " <p>")
            << n;
        EXPECT_EQ(Elements("<" + N + "/><b></b></" + n + "/><p>"),
                  ("<" + N + "/>").utf8_string() + "…" + ("</" + n + "/> <p>").utf8_string())
            << n;
        EXPECT_EQ(Elements("<p><" + n + "><img></" + n), ("<p> <" + n + ">").utf8_string()) << n;
    }
    EXPECT_EQ(Elements("<p><PlainText><img></plaintext><b>"), "<p> <PlainText>");
}

TEST(HtmlScanner, AttributesAsWritten)
{
    const struct
    {
        const wchar_t* tag;
        const char* name;
        bool found;
        const wchar_t* value;
    } cases[] = {
        {L"<a HREF=\"x&amp;y\">", "href", true, L"x&y"},
        {L"<a href = 'Q.html' >", "HREF", true, L"Q.html"},
        {L"<a href=Page.HTML>", "href", true, L"Page.HTML"},
        {L"<a nohref>", "nohref", true, L""},
        {L"<a title=x>", "href", false, L""},
        {L"<a hrefx=1 href=2>", "href", true, L"2"},
        {L"<a title=\"a>b\" href=c>", "href", true, L"c"},
        {L"<img/src=a.jpg>", "src", true, L"a.jpg"},
        {L"<img alt=it's src=b>", "src", true, L"b"},
        {L"<area coords=\"1, 2,3\">", "coords", true, L"1, 2,3"},
        // References as browsers read them in attribute values: every name of the HTML standard, the
        // legacy ones also without ";" unless a letter, digit or "=" follows, numbers with or without
        // ";", and what browsers make of numbers that are no characters.
        {L"<img id=\"pic&euro;\">", "id", true, L"pic\u20ac"},
        {L"<a title='&NotEqualTilde;&fjlig;&bne;'>", "title", true, L"\u2242\u0338fj=\u20e5"},
        {L"<a href=\"x?a=1&copy=2&copyy&copy;&copy z\">", "href", true, L"x?a=1&copy=2&copyy\u00a9\u00a9 z"},
        {L"<a title=\"&notin;&notit;&not;it &AMP&amp;\">", "title", true, L"\u2209&notit;\u00acit &&"},
        {L"<a title=\"&#128;&#x80;&#X20AC&#65&#0;&#xD800;&#x110000;&#99999999999;\">", "title", true,
         L"\u20ac\u20ac\u20acA\ufffd\ufffd\ufffd\ufffd"},
        {L"<a title=\"&#;&#x;&unknown;&;& &#x1F600;\">", "title", true, L"&#;&#x;&unknown;&;& \U0001F600"},
    };
    for (const auto& c : cases)
    {
        const wxString text(c.tag);
        wxString value;
        EXPECT_EQ(HtmlTagAttribute(text, 0, text.length() - 1, c.name, &value), c.found) << text;
        EXPECT_EQ(value, wxString(c.value)) << text;
    }
}

// Each page is a piece of markup many times over; four times the pieces cost four times the work,
// however the piece breaks the rules.
TEST(HtmlScanner, WorkGrowsWithThePageAndNoFaster)
{
    const wchar_t* const pieces[] = {
        L"<b>x</b>\n",      L"<p>x<br>",          L"</i>x",        L"<td>",
        L"<!--",            L"<!-- x -- >",       L"<a b=\"",      L"<a b='<a c=\"",
        L"<a \"<\"<\"",     L"<script>",          L"<script></",   L"<style>x</styl",
        L"<!x",             L"</ ",               L"<?",           L"< a",
        L"<div><b></div>",  L"<x y=1 z=2 w=3>",   L"<aaaaaaaaaa",  L"\0<\0",
    };
    const size_t pieceCount = 2000;
    for (const wchar_t* piece : pieces)
    {
        const wxString unit(piece, piece[0] ? wcslen(piece) : 3);
        size_t steps[2];
        size_t lengths[2];
        for (int run = 0; run < 2; ++run)
        {
            wxString text;
            for (size_t i = 0; i < pieceCount << (2 * run); ++i)
                text += unit;
            HtmlPage page;
            ASSERT_TRUE(page.Read(text));
            steps[run] = page.Steps();
            lengths[run] = text.length();
        }
        EXPECT_LE(steps[1], 4 * steps[0] + 64) << wxString(unit);
        EXPECT_LE(steps[1], 8 * lengths[1]) << wxString(unit);
    }
}

TEST(HtmlScanner, ALongReadTellsHowFarItCameAndStopsWhenTold)
{
    wxString text;
    while (text.length() < (1 << 20))
        text += "<p>short <b>tags</b>\n";
    std::vector<double> told;
    HtmlPage page;
    EXPECT_FALSE(page.Read(text, [&](double fraction) {
        told.push_back(fraction);
        return told.size() < 3;
    }));
    EXPECT_TRUE(page.Elements().empty());
    ASSERT_EQ(told.size(), 3u);
    EXPECT_GT(told[0], 0.0);
    EXPECT_LT(told[0], told[1]);
    EXPECT_LT(told[2], 0.25);
    // Stopped where it was told, not at the end of the page.
    EXPECT_LT(page.Steps(), text.length() / 2);

    told.clear();
    EXPECT_TRUE(page.Read(text, [&](double fraction) {
        told.push_back(fraction);
        return true;
    }));
    EXPECT_GT(told.size(), 10u);
    EXPECT_LE(told.back(), 1.0);
    EXPECT_EQ(page.Elements().size(), 2 * (text.length() / wxString("<p>short <b>tags</b>\n").length()));
}
