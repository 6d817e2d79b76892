/*
 * Turns HTML help pages into plain text and tells whether that text mentions a given label of the
 * program. SectionText cuts a page or one section out of its file, strips the markup and decodes
 * the entities, while Term reduces a menu or control label to its bare words. Both finish with
 * SingleBlanks, so their results can be compared by Names, which accepts whole words only.
 * WordCount measures how much text there is.
 */
#include "help_text.h"

#include "support/octest.h"

#include <wx/utils.h>

#include <cctype>
#include <regex>

namespace helptest
{
namespace
{
// Leading blanks are dropped because `out` is still empty, and a run of blanks or line breaks
// becomes one space: "  a \n b " gives "a b".
std::string SingleBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The text of the character references the pages use, as a browser shows them.
std::string DecodeEntities(const std::string& text)
{
    // The ampersand comes last, so that "&amp;lt;" ends as the text "&lt;" and is not decoded a
    // second time into "<".
    static const std::pair<const char*, const char*> named[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&mdash;", "\xe2\x80\x94"},
        {"&copy;", "\xc2\xa9"}, {"&amp;", "&"}};
    std::string out = text;
    for (const auto& [entity, character] : named)
        out = std::regex_replace(out, std::regex(entity), character);
    return out;
}

// Bytes with the high bit set count as well, which keeps the bytes of an accented UTF-8 letter
// inside its word.
bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80);
}
}  // namespace

std::string InstalledHelpFolder()
{
    return octest::InstalledResources() + "help/";
}

// A topic is a page name, optionally followed by "#" and a heading's id. On failure the result is
// empty and `why` receives the reason; otherwise `why` is left alone.
std::string SectionText(const std::string& folder, const std::string& topic, std::string* why)
{
    const size_t hash = topic.find('#');
    const std::string page = topic.substr(0, hash);
    std::string html = octest::ReadFile(folder + page);
    if (html.empty())
    {
        *why = "no page " + folder + page;
        return std::string();
    }
    // [\s\S] also matches line breaks, which a dot does not, and the lazy *? stops at the nearest
    // closing marker, so text between two excluded stretches survives.
    html = std::regex_replace(html, std::regex("<!--searcher off-->[\\s\\S]*?<!--searcher on-->"), " ");
    size_t begin = html.find("<body");
    size_t end = html.find("</body>");
    if (hash != std::string::npos)
    {
        const std::string section = topic.substr(hash + 1);
        std::smatch heading;
        const std::regex opening("<h([1-6])[^>]*\\sid=\"" + section + "\"[^>]*>");
        if (!std::regex_search(html, heading, opening))
        {
            *why = "no heading of section \"" + section + "\" in " + page;
            return std::string();
        }
        begin = static_cast<size_t>(heading.position(0));
        const std::string rank = heading[1];
        std::smatch next;
        // A section runs to the next heading of its own or a higher rank: for an h2 the pattern is
        // <h[1-2], so an h3 stays inside. Positions found in `rest` need the offset of its start
        // added. With no such heading the section ends where the body does.
        const std::string rest = html.substr(begin + heading.length(0));
        if (std::regex_search(rest, next, std::regex("<h[1-" + rank + "][\\s>]")))
            end = begin + heading.length(0) + static_cast<size_t>(next.position(0));
    }
    if (begin == std::string::npos)
        begin = 0;
    const std::string part = html.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // Tags become blanks so that words of neighbouring cells do not join, and they go before
    // decoding, or a written "&lt;b&gt;" would be removed as a tag.
    std::string plain = DecodeEntities(std::regex_replace(part, std::regex("<[^>]*>"), " "));
    // A page in another character set than UTF-8 is read as ISO-8859-1, which the pages declare.
    if (wxString::FromUTF8(plain).empty() && !plain.empty())
        plain = wxString(plain.c_str(), wxConvISO8859_1).utf8_string();
    return SingleBlanks(plain);
}

size_t WordCount(const std::string& text)
{
    size_t words = 0;
    bool inWord = false;
    for (char c : text)
    {
        // Digits and punctuation end a word without starting one, so "3 hills" counts as 1 and
        // "don't" as 2.
        const bool letter = std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80);
        if (letter && !inWord)
            ++words;
        inWord = letter;
    }
    return words;
}

// A label such as "&Open...\tCtrl+O" becomes "Open".
std::string Term(const wxString& label)
{
    std::string term = SingleBlanks(wxStripMenuCodes(label, wxStrip_Mnemonics | wxStrip_Accel).utf8_string());
    while (!term.empty() && term.front() == ' ')
        term.erase(0, 1);
    // Each ending is tried once, in this order, so "Size...:" loses both the colon and the dots.
    for (const std::string ending : {":", "...", "\xe2\x80\xa6"})
        if (term.size() >= ending.size() && term.compare(term.size() - ending.size(), ending.size(), ending) == 0)
            term.erase(term.size() - ending.size());
    term = SingleBlanks(term);
    bool letters = false;
    for (char c : term)
        letters = letters || std::isalpha(static_cast<unsigned char>(c));
    // A label without letters has nothing to look up in the help and gives an empty term.
    return letters ? term : std::string();
}

bool Names(const std::string& text, const std::string& term)
{
    for (size_t at = text.find(term); at != std::string::npos; at = text.find(term, at + 1))
    {
        const size_t after = at + term.size();
        // An edge is checked only where the term itself has a word character there: "Crop" is not
        // found in "Cropping", but "%" is found in "50%".
        if ((at == 0 || !IsWordCharacter(text[at - 1]) || !IsWordCharacter(term.front())) &&
            (after == text.size() || !IsWordCharacter(text[after]) || !IsWordCharacter(term.back())))
            return true;
    }
    return false;
}
}  // namespace helptest
