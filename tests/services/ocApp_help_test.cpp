/*
 * Checks how the application chooses its help folder, makes a local copy of the help with
 * translated terms and a new search index, and opens web and help addresses. Most tests lay out
 * help pages and a catalog, install the translations through a scope object, drop any earlier
 * local copy, run HelpInitialize or HelpLocalize and read the files it wrote. The catalog must
 * exist before its scope is opened, since the scope loads it at once. The app object, the locale,
 * the translations and the page launcher are shared by the whole process, so scope destructors or
 * a test's last lines reset them.
 */
#include "services/ocApp.h"
#include "services/ocApp_help.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/translation.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;

using octest::Str;

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The current translations come from one compiled catalog, and letters are classified as in a
// UTF-8 locale, while the scope lasts.
class CatalogScope
{
public:
    CatalogScope(const std::string& languagesFolder, const std::string& language)
    {
        // With a null pointer setlocale only reports the current setting. The text is copied,
        // because the next call may overwrite the buffer it lies in.
        m_ctype = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C.UTF-8");
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(languagesFolder);
        auto* translations = new wxTranslations;
        translations->SetLanguage(language);
        translations->AddCatalog("oculith");
        // wxTranslations takes ownership of the object, so it is not deleted here; setting null in
        // the destructor deletes it.
        wxTranslations::Set(translations);
    }

    ~CatalogScope()
    {
        wxTranslations::Set(nullptr);
        std::setlocale(LC_CTYPE, m_ctype.c_str());
    }

private:
    std::string m_ctype;
};

// A resource folder of the test's own: it keeps the application's resource folder and help
// choice as they were when it ends.
class ResourceScope
{
public:
    // The separator is added once here, because paths below it are made by plain joining.
    explicit ResourceScope(const std::string& hint) : m_folder(octest::MakeTempDir(hint) + "/")
    {
        // m_savedResources is empty before this swap and holds the application's folder after it;
        // the destructor swaps it back.
        std::swap(app->m_resourceFolder, m_savedResources);
        app->m_resourceFolder = wxString::FromUTF8(m_folder);
    }
    ~ResourceScope()
    {
        std::swap(app->m_resourceFolder, m_savedResources);
        // The next test starts with no help folder chosen and an empty setting, so a folder
        // configured in one case cannot decide another.
        app->m_helpFolder.clear();
        app->WriteProfileString("Settings/Help", "help folder", wxString());
    }

    const std::string& Folder() const { return m_folder; }

    // The help and the German catalog as the build ships them.
    void AddShippedHelp(const std::string& language = "de") const
    {
        const std::string share = octest::BuildDir() + "/share/oculith/";
        fs::copy(share + "help", m_folder + "help", fs::copy_options::recursive);
        fs::create_directories(m_folder + "languages/" + language);
        // The German catalog is stored under whatever language is asked for, so a case for "en_GB"
        // also finds a catalog in a folder of its own name.
        fs::copy(share + "languages/de/oculith.mo", m_folder + "languages/" + language + "/oculith.mo");
    }

private:
    std::string m_folder;
    wxString m_savedResources;
};

// The path ends with a separator, and callers append file names to it directly.
std::string LocalFolder(const std::string& language)
{
    return Str(ocLocalHelpFolder(language));
}

// Removes an earlier run's copy, so each test starts without one.
void ForgetLocalCopy(const std::string& language)
{
    // remove_all accepts a folder that does not exist, so a first run passes here too.
    fs::remove_all(LocalFolder(language));
}

bool NodeAccepts(const std::string& script)
{
    // With --check node parses the script without running it, so this shows that the syntax is
    // right, not that the search works.
    return octest::Run({"node", "--check", script}) == 0;
}

// Callers skip the syntax check where node is not installed instead of failing.
bool HaveNode()
{
    return octest::Run({"node", "--version"}) == 0;
}

void SetModificationTime(const std::string& path, time_t when)
{
    const struct utimbuf times = {when, when};
    // A failed assertion leaves only this helper: the test is marked as failed, but its next lines
    // still run.
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

TEST(HelpLocalization, ShippedHelpGetsGermanTermsLinksAndIndex)
{
    ResourceScope resources("help-de");
    resources.AddShippedHelp();
    CatalogScope catalog(resources.Folder() + "languages", "de");
    // Must come before HelpInitialize: a copy left by an earlier run could count as fresh, and the
    // pass under test would not run.
    ForgetLocalCopy("de");

    app->HelpInitialize("de");
    const std::string local = LocalFolder("de");
    ASSERT_EQ(Str(app->m_helpFolder), local);
    EXPECT_TRUE(app->m_progressStates.IsEmpty());

    // The copy lies in the user's own cache, private to the user; the installed help is untouched.
    EXPECT_TRUE(Contains(local, octest::Root() + "/home/.cache/oculith/help/de/"));
    struct stat st;
    // The folder above the language's copy is the one examined; the mask below drops the file type
    // bits and leaves the permissions.
    ASSERT_EQ(stat((local + "..").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(resources.Folder() + "help/de"));

    // A marker gives way to the translation and " / ", and the English wording after it stays, as
    // in "Weiter / Next". Some expected texts stop in the middle of a term because only this joint
    // matters.
    const std::string wizard = octest::ReadFile(local + "wizard.html");
    for (const char* expected :
         {"<h2 id=\"import\">Bilder importieren / Import your images</h2>", "Stitching-Methode wählen / Choose",
          "Vorschau in niedriger Auflösung / Preview", "Panorama speichern &amp; drucken / Save &amp; print",
          "<span class=\"term\">Weiter / Next</span>", "<span class=\"term\">Zurück / Back</span>",
          "<img src=\"../images/oculith.png\""})
        EXPECT_TRUE(Contains(wizard, expected)) << expected;
    // No marker may be left over in the finished page.
    EXPECT_FALSE(Contains(wizard, "<!--:"));

    const std::string menus = octest::ReadFile(local + "menus.html");
    for (const char* expected :
         {"<h2 id=\"file\">Datei / File</h2>", "Projekt öffnen... / Open project</span>",
          "Projekt speichern unter... / Save project as", "Einstellungen... / Preferences",
          "<h3 id=\"importrotation\">Drehung beim Importieren / Rotation when importing images</h3>",
          "Zusammengefügtes Bild klonen / Clone the stitched image (for HDR)"})
        EXPECT_TRUE(Contains(menus, expected)) << expected;

    // A page in another character set is stored in UTF-8 and says so.
    const std::string start = octest::ReadFile(local + "help.html");
    EXPECT_TRUE(Contains(start, "charset=utf-8\">"));
    EXPECT_TRUE(Contains(start, "\xc2\xa9 The Oculith authors"));
    // Other files are copied as they are, and the shared pictures are reached one folder up.
    EXPECT_EQ(octest::ReadFile(local + "help.css"), octest::ReadFile(resources.Folder() + "help/help.css"));
    EXPECT_TRUE(fs::exists(local + "../images/oculith.png"));

    const std::string data = octest::ReadFile(local + "search_data.js");
    EXPECT_EQ(data.compare(0, 18, "var compressed=0;\n"), 0);
    for (const char* expected : {"g(\"wizard.html\",\"The stitching wizard\");", "v(\"bilder\",\"",
                                 "v(\"zur\\u00fcck\",\"", "v(\"einstellungen\",\""})
        EXPECT_TRUE(Contains(data, expected)) << expected;
    // The navigation bar is kept out of the index.
    EXPECT_FALSE(Contains(data, "v(\"contents\""));
    if (HaveNode())
    {
        EXPECT_TRUE(NodeAccepts(local + "search_data.js"));
    }

    // The whole file must match: exactly two lines, the English index first and the catalog
    // second, each with a time of one four-digit and five two-digit groups, such as
    // 2024.05.01.12.00.00.
    EXPECT_TRUE(std::regex_match(octest::ReadFile(local + "timestamps"),
                                 std::regex(R"(search_data\.js \d{4}(\.\d\d){5}\nde/oculith\.mo \d{4}(\.\d\d){5}\n)")));
}

// A fresh copy is reused as it is; a changed source, a damaged record or a missing page brings a
// new one.
TEST(HelpLocalization, CopyIsRemadeOnlyWhenItsSourcesChange)
{
    ResourceScope resources("help-fresh");
    resources.AddShippedHelp();
    CatalogScope catalog(resources.Folder() + "languages", "de");
    ForgetLocalCopy("de");
    app->HelpInitialize("de");
    const std::string local = LocalFolder("de");
    const std::string page = local + "wizard.html";
    const std::string mark = "<!-- seen before -->";
    // The mark is added to the copy, not to its source, so it survives as long as the copy is
    // reused and vanishes when the page is written again. After each remake it has to be added
    // anew.
    const auto markCopy = [&]() { octest::WriteFile(page, octest::ReadFile(page) + mark); };
    const auto remade = [&]() { return !Contains(octest::ReadFile(page), mark); };

    markCopy();
    app->HelpInitialize("de");
    EXPECT_FALSE(remade()) << "a second start rewrote a fresh copy";
    EXPECT_EQ(Str(app->m_helpFolder), local);

    // The time is moved back, not forward: a source differing from the recorded time in either
    // direction makes the copy stale, so a test for "newer" alone would not do.
    SetModificationTime(resources.Folder() + "languages/de/oculith.mo", 1000000000);
    app->HelpInitialize("de");
    EXPECT_TRUE(remade()) << "older catalog";

    markCopy();
    // The other recorded source is checked in the same way, this time with a later date.
    SetModificationTime(resources.Folder() + "help/search_data.js", 2000000000);
    app->HelpInitialize("de");
    EXPECT_TRUE(remade()) << "newer English index";

    markCopy();
    // The two proper lines are kept, so the surplus line alone makes the record invalid.
    octest::WriteFile(local + "timestamps", octest::ReadFile(local + "timestamps") + "extra\n");
    app->HelpInitialize("de");
    EXPECT_TRUE(remade()) << "third line in the record";

    markCopy();
    // Both recorded times still agree here, so the missing page itself must be noticed.
    fs::remove(local + "index.html");
    app->HelpInitialize("de");
    EXPECT_TRUE(remade()) << "copy without its index page";
    EXPECT_TRUE(fs::exists(local + "index.html"));
}

// One start of the program: which of the shipped files are present, what is configured, and which
// folder must be chosen.
struct ChoiceCase
{
    const char* name;
    const char* language;
    // False removes help/index.html, the start page.
    bool englishIndex;
    // False removes help/search_data.js. This is the file meant by "foreign without English
    // index", not the start page.
    bool searchData;
    bool catalog;
    const char* configured;  // "help folder" setting; "@" stands for an existing folder
    const char* expected;    // "english", "local", "configured" or ""
};

TEST(HelpInitialize, ChoosesFolderForLanguageAndSettings)
{
    // A foreign language that lacks one of its sources ends with no help at all, not with the
    // English pages, and "en_GB" counts as foreign while "en_US" does not. A configured folder
    // wins even where a local copy could be made, and a configured folder that is missing is not
    // replaced by the English help.
    const ChoiceCase cases[] = {
        {"English", "en", true, true, false, "", "english"},
        {"American English", "en_US", true, true, false, "", "english"},
        {"English without pages", "en", false, true, false, "", ""},
        {"British English is foreign", "en_GB", true, true, false, "", ""},
        {"foreign without English index", "de", true, false, true, "", ""},
        {"foreign without catalog", "de", true, true, false, "", ""},
        {"foreign, stale copy, no English pages", "de", false, true, true, "", ""},
        {"foreign with everything", "de", true, true, true, "", "local"},
        {"configured folder without separator", "de", true, true, true, "@", "configured"},
        {"configured folder missing", "en", true, true, false, "/nonexistent/help", ""},
    };
    for (const ChoiceCase& c : cases)
    {
        // Each case gets scopes of its own, which are undone at the end of the round, the catalog
        // before the resources.
        ResourceScope resources("help-choice");
        resources.AddShippedHelp(c.language);
        CatalogScope catalog(resources.Folder() + "languages", c.language);
        ForgetLocalCopy(c.language);
        if (!c.englishIndex)
            fs::remove(resources.Folder() + "help/index.html");
        if (!c.searchData)
            fs::remove(resources.Folder() + "help/search_data.js");
        // Removed after the scope has installed its translations, so what HelpInitialize can miss
        // is the file on disk.
        if (!c.catalog)
            fs::remove_all(resources.Folder() + "languages");
        std::string configured = c.configured;
        // The temporary folder is known only at run time, hence the "@" in the table. It has no
        // closing separator, and the expected result shows that one is added.
        if (configured == "@")
            configured = octest::MakeTempDir("configured-help");
        // Written for an empty value as well, so that no setting from before applies.
        app->WriteProfileString("Settings/Help", "help folder", wxString::FromUTF8(configured));

        app->HelpInitialize(c.language);
        const std::string expected = std::string(c.expected) == "english"    ? resources.Folder() + "help/"
                                     : std::string(c.expected) == "local"      ? LocalFolder(c.language)
                                     : std::string(c.expected) == "configured" ? configured + "/"
                                                                               : "";
        EXPECT_EQ(Str(app->m_helpFolder), expected) << c.name;
        // Besides choosing the right folder, a start that does not use the local copy must not
        // have made one.
        if (std::string(c.expected) != "local")
        {
            EXPECT_FALSE(fs::exists(LocalFolder(c.language) + "index.html")) << c.name << ": generated";
        }
    }
}

// The pass over a folder of the test's own: each marker rule, the index's escapes and counts.
class LocalizeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The English folder carries a closing separator, as HelpLocalize is given it, while the
        // languages folder is used without one.
        m_english = octest::MakeTempDir("help-en") + "/";
        m_languages = octest::MakeTempDir("languages");
        fs::create_directories(m_languages + "/fr");
        // In the raw string "\t", "\n" and "\"" stay as two characters each; msgfmt turns them
        // into the real ones, so the catalog holds "&Open...", a tab and "Ctrl+O".
        octest::WriteFile(m_languages + "/fr/oculith.po", R"po(msgid ""
msgstr ""
"Project-Id-Version: oculith test\n"
"PO-Revision-Date: 2024-05-01 12:00+0200\n"
"Last-Translator: tests\n"
"Language-Team: French\n"
"Language: fr\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"

msgid "&Open...\tCtrl+O"
msgstr "&Ouvrir...\tCtrl+O"

msgid "Save %1 (%2!d! images)"
msgstr "Enregistrer %1 (%2!d! images)"

msgid "Fish && Chips"
msgstr "Poisson && Frites"

msgid "a <b> c"
msgstr "a <b> c"

msgid "Next -->"
msgstr "Suivant -->"

msgid "<-- Back"
msgstr "<-- Retour"

msgid "ABC"
msgstr "Abc"

msgid "Only (hidden)"
msgstr "(rien)"

msgid "Two\nlines"
msgstr "Deux\nlignes"

msgid "Say \"hi\" 100%%"
msgstr "Dire \"salut\" 100%%"
)po");
        // Needs msgfmt on the machine. A fatal failure in SetUp keeps the test body from running,
        // so no test goes on without a catalog.
        ASSERT_EQ(octest::Run({"msgfmt", "-c", "-o", m_languages + "/fr/oculith.mo",
                               m_languages + "/fr/oculith.po"}),
                  0);
        // Held by pointer because the scope can only be made once the catalog is compiled, and it
        // then has to last until the fixture is destroyed.
        m_catalog = std::make_unique<CatalogScope>(m_languages, "fr");
        ForgetLocalCopy("fr");
    }

    std::string Localized(const std::string& name) { return octest::ReadFile(LocalFolder("fr") + name); }

    std::string m_english;
    std::string m_languages;
    std::unique_ptr<CatalogScope> m_catalog;
};

TEST_F(LocalizeFixture, PhrasesBecomeTheirProcessedTranslations)
{
    // The text in a marker is decoded before it is looked up: a backslash and "t" stand for a tab,
    // and %25 for a percent sign, so "Save %251" finds "Save %1". "Next --%3E" needs its %3E
    // because a plain "-->" would end the marker. %41BC becomes "ABC", whereas "%zz" is no
    // hexadecimal code and stays as written.
    const std::pair<const char*, const char*> cases[] = {
        {"&Open...\\tCtrl+O", "Ouvrir... / "},
        {"Save %251 (%252!d! images)", "Enregistrer / "},
        {"Fish && Chips", "Poisson &amp; Frites / "},
        {"a %3Cb%3E c", "a &lt;b&gt; c / "},
        {"Next --%3E", "Suivant / "},
        {"%3C-- Back", "Retour / "},
        {"%41BC", "Abc / "},
        {"Untranslated &term", "Untranslated term / "},
        {"Only (hidden)", " / "},
        {"Two\\nlines", "Deux / "},
        {"Say \"hi\" 100%%", "Dire &quot;salut&quot; 100% / "},
        {"100% or %zz", "100% or %zz / "},
    };
    // What is found is cut down before it is shown. "&Ouvrir..." loses its ampersand, its tab and
    // the key name; "Enregistrer %1 (%2!d! images)" loses the placeholder and the bracket;
    // "(rien)" leaves nothing but " / "; of two lines the first is kept. Doubled signs become
    // single, so "100%%" gives "100%", and the rest is escaped for HTML. A phrase without a
    // translation goes through the same steps.
    std::string page = "<html><head><title>Phrases</title></head><body>\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        page += "<p id=\"" + std::to_string(i) + "\">[<!--:" + cases[i].first + ":-->]</p>\n";
    // This must stay behind the numbered cases: a later "-->" on the page would close the first of
    // these markers. The %3E does not, since codes are decoded only inside a marker already cut
    // out.
    page += "<p id=\"open\">[<!--:ABC unclosed <!--:Next --%3E]</p>\n";
    page += "<p id=\"web\"><a href=\"https://help.example/help/menus.html\">web</a></p>\n</body></html>\n";
    octest::WriteFile(m_english + "phrases.html", page);

    ASSERT_TRUE(app->HelpLocalize(wxString::FromUTF8(m_english), "fr"));
    const std::string out = Localized("phrases.html");
    // The brackets around each result show stray or missing spaces, and the number ties a failure
    // to its phrase.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Contains(out, "<p id=\"" + std::to_string(i) + "\">[" + cases[i].second + "]</p>"))
            << cases[i].first << "\n" << out;
    // A marker without its end leaves it and every later marker as written.
    EXPECT_TRUE(Contains(out, "[<!--:ABC unclosed <!--:Next --%3E]"));
    // A link to the web help goes to the help of the copy's language.
    EXPECT_TRUE(Contains(out, "<a href=\"https://help.example/fr/help/menus.html\">")) << out;
}

// The search index the English help ships with is the one its pages make: a page changed without
// its index would be found by words it no longer holds.
TEST(HelpSearchIndex, TheShippedIndexIsTheOneItsPagesMake)
{
    const std::string folder = octest::InstalledResources() + "help/";
    const std::string made = ocHelpSearchData(wxString::FromUTF8(folder)).utf8_string();
    const std::string shipped = octest::ReadFile(folder + "search_data.js");
    // The index just made is written out so that, on a difference, the message can name a file to
    // compare with the shipped one.
    const std::string fresh = octest::MakeTempDir("index") + "/search_data.js";
    octest::WriteFile(fresh, made);
    EXPECT_EQ(shipped, made) << "resources/help/search_data.js is not the index of the pages; the one they make is "
                             << fresh;
    EXPECT_TRUE(Contains(made, "g(\"wizard.html\",\"The stitching wizard\");"));
    if (HaveNode())
    {
        EXPECT_TRUE(NodeAccepts(fresh));
    }
}

TEST_F(LocalizeFixture, IndexCountsWordsEscapesTitlesAndSkipsExclusions)
{
    // This page has no title and names no character set. Its name must serve as the title, and the
    // entity and the single byte \xe9 must count as the same word.
    octest::WriteFile(m_english + "a&b.html",
                      "<p>Stitch stitch <b>Caf&eacute;</b> caf\xe9</p>\n<!--searcher off-->hidden<!--searcher on-->"
                      " kept <!--searcher off-->secret<!--searcher on-->\n");
    // Here the character set is declared, the title tags are in mixed case, and the title holds
    // quotes, a backslash and accented letters, which all need escaping in a script.
    octest::WriteFile(m_english + "quote.html",
                      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><TITLE>Say \"cheese\" \\ d\xc3\xa9j\xc3\xa0</Title></head>\n"
                      "<body>stitch</body></html>\n");
    octest::WriteFile(m_english + "other.html", "<title>Other</title>\nnothing in common");
    // An index already in the English folder must be made anew, not copied, or "old.html" would
    // turn up in the result.
    octest::WriteFile(m_english + "search_data.js", "var compressed=0;\ng(\"old.html\",\"Old\");\n");
    // The length is given because the first byte is zero and would otherwise end the string.
    octest::WriteFile(m_english + "picture.bin", std::string("\x00\x01\xff", 3));
    fs::create_directories(m_english + "images");
    octest::WriteFile(m_english + "images/nested.html", "<title>Nested</title>nested");

    ASSERT_TRUE(app->HelpLocalize(wxString::FromUTF8(m_english), "fr"));
    const std::string data = Localized("search_data.js");

    std::map<std::string, int> pageOf;
    // Each group takes a quoted string in which a backslash covers the next character, so an
    // escaped quote does not end the title.
    const std::regex pageLine(R"re(g\("((?:[^"\\]|\\.)*)","((?:[^"\\]|\\.)*)"\);)re");
    int number = 0;
    std::map<std::string, std::string> titles;
    for (auto it = std::sregex_iterator(data.begin(), data.end(), pageLine); it != std::sregex_iterator(); ++it)
    {
        // A page has no number in its own line: its place among the g(...) lines, counted from 0,
        // is the number the word lines use.
        pageOf[(*it)[1].str()] = number++;
        titles[(*it)[1].str()] = (*it)[2].str();
    }
    ASSERT_EQ(pageOf.size(), 3u) << data;
    EXPECT_EQ(titles["a&b.html"], "a&#38;b.html");
    EXPECT_EQ(titles["quote.html"], "Say \\\"cheese\\\" \\\\ d\\u00e9j\\u00e0");
    EXPECT_EQ(titles["other.html"], "Other");

    const std::string ab = std::to_string(pageOf["a&b.html"]);
    const std::string quote = std::to_string(pageOf["quote.html"]);
    // Entries read "page.count" in ascending order of page. With a&b.html as page 0 and quote.html
    // as page 2 this gives "0.2 2.1". The test does not rely on the order in which the folder is
    // listed; comparing the numbers as text works because three pages have one digit each.
    const std::string stitch = ab < quote ? ab + ".2 " + quote + ".1" : quote + ".1 " + ab + ".2";
    EXPECT_TRUE(Contains(data, "v(\"stitch\",\"" + stitch + "\");\n")) << data;
    // The two spellings together give a count of 2.
    EXPECT_TRUE(Contains(data, "v(\"caf\\u00e9\",\"" + ab + ".2\");\n")) << data;
    EXPECT_TRUE(Contains(data, "v(\"kept\",\"" + ab + ".1\");\n"));
    EXPECT_FALSE(Contains(data, "hidden"));
    EXPECT_FALSE(Contains(data, "secret"));
    EXPECT_FALSE(Contains(data, "old.html"));
    EXPECT_FALSE(Contains(data, "nested"));

    // Words in ascending order of their character codes.
    std::vector<std::string> words;
    const std::regex wordLine(R"re(v\("([^"]*)",)re");
    for (auto it = std::sregex_iterator(data.begin(), data.end(), wordLine); it != std::sregex_iterator(); ++it)
        words.push_back((*it)[1].str());
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));

    if (HaveNode())
    {
        EXPECT_TRUE(NodeAccepts(LocalFolder("fr") + "search_data.js"));
    }
    // A file that is no page is copied byte for byte, while the subfolder is neither indexed nor
    // copied.
    EXPECT_EQ(Localized("picture.bin"), std::string("\x00\x01\xff", 3));
    EXPECT_FALSE(fs::exists(LocalFolder("fr") + "images"));
}

TEST_F(LocalizeFixture, EmptyFolderGivesAnIndexWithoutEntries)
{
    // A folder without pages is no failure; the pass still writes the first line of the index.
    ASSERT_TRUE(app->HelpLocalize(wxString::FromUTF8(m_english), "fr"));
    EXPECT_EQ(Localized("search_data.js"), "var compressed=0;\n");
    EXPECT_TRUE(app->m_progressStates.IsEmpty());
}

// Unattended, every problem is answered with Cancel: the pass ends with false and leaves no help.
TEST_F(LocalizeFixture, UnwritableCopyIsCancelled)
{
    octest::WriteFile(m_english + "page.html", "<title>Page</title>text");
    fs::create_directories(LocalFolder("fr"));
    // A folder of that name makes writing the page fail whatever rights the user has, so the test
    // works for root too.
    fs::create_directories(LocalFolder("fr") + "page.html");  // a folder where the page should go
    EXPECT_FALSE(app->HelpLocalize(wxString::FromUTF8(m_english), "fr"));
    EXPECT_FALSE(fs::exists(LocalFolder("fr") + "search_data.js"));
    EXPECT_TRUE(app->m_progressStates.IsEmpty());

    // A language code that would name another folder is never localised.
    EXPECT_FALSE(app->HelpLocalize(wxString::FromUTF8(m_english), "../fr"));
    EXPECT_TRUE(ocLocalHelpFolder("../fr").empty());
}

// A page the reader refuses is told with the limit it passes, and answered with Cancel, ends the
// pass.
TEST_F(LocalizeFixture, APagePastALimitIsToldWithTheLimit)
{
    std::string deep = "<title>Page</title>";
    // Counting from 0 up to and including 2000 opens 2001 elements, one more than the limit in the
    // message.
    for (int i = 0; i <= 2000; ++i)
        deep += "<div>";
    for (int i = 0; i <= 2000; ++i)
        deep += "</div>";
    octest::WriteFile(m_english + "page.html", deep);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app->HelpLocalize(wxString::FromUTF8(m_english), "fr"));
    // The message path folds long lines where the words fall, as long as the folder's name.
    std::string told = testing::internal::GetCapturedStderr();
    std::replace(told.begin(), told.end(), '\n', ' ');
    EXPECT_NE(told.find("page.html nests its elements more than 2000 deep"), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(LocalFolder("fr") + "search_data.js"));
}

// Another running copy of the program that writes the same local help (a second copy started
// with the same language) never lets a page or a picture be seen part way written or missing.
const char kLocalizeAgain[] = "localize-help-again";
const octest::Routine kLocalizeAgainRoutine(kLocalizeAgain, [] {
    // The test must pass both variables to the process, since getenv gives null for a missing one.
    const wxString english = wxString::FromUTF8(std::getenv("OCTEST_ENGLISH_HELP"));
    // Each pass done is told by a file of its number.
    for (int pass = 1;; ++pass)
    {
        if (!app->HelpLocalize(english, "fr"))
            return 1;
        // Written after the pass, so file "20" means that twenty passes are complete.
        octest::WriteFile(std::string(std::getenv("OCTEST_PASSES")) + "/" + std::to_string(pass), "");
    }
});

TEST_F(LocalizeFixture, AnotherCopyWritingTheSameHelpNeverShowsAPartOfAFile)
{
    // Two files of 2 MiB each, a page and a plain copy, make every write long enough to be caught
    // half done. Neither holds a marker, so the routine, which installs no catalog, must still
    // write the same bytes.
    octest::WriteFile(m_english + "long.html",
                      "<html><head><title>Long</title></head><body><p>" + std::string(1 << 21, 'w') + "</p></body></html>\n");
    octest::WriteFile(m_english + "picture.png", std::string(1 << 21, 'p'));
    ASSERT_TRUE(app->HelpLocalize(wxString::FromUTF8(m_english), "fr"));
    // Taken before the other process starts, so these are the complete contents to compare with.
    const std::map<std::string, std::string> whole{{"long.html", Localized("long.html")},
                                                   {"picture.png", Localized("picture.png")}};

    const std::string passes = octest::MakeTempDir("help-copies");
    octest::BackgroundRoutine other(kLocalizeAgain, {{"OCTEST_ENGLISH_HELP", m_english}, {"OCTEST_PASSES", passes}});
    // Reading starts only once the other process is known to be at work.
    ASSERT_TRUE(other.WaitForFile(passes + "/1"));
    int parts = 0;
    // The limit on rounds ends the loop if the other process stalls, and the last check then
    // reports it.
    for (int round = 0; !fs::exists(passes + "/20") && round < 20000; ++round)
        for (const auto& [name, bytes] : whole)
        {
            std::string seen;
            try
            {
                seen = Localized(name);
            }
            catch (const std::runtime_error&)
            {
                // A file absent for a moment counts as a fault just as a shortened one does.
                seen = "(missing)";
            }
            // Every difference is counted, but only the first three are reported in detail.
            if (seen != bytes && ++parts <= 3)
                ADD_FAILURE() << name << " seen with " << seen.size() << " of its " << bytes.size() << " bytes";
        }
    EXPECT_EQ(parts, 0);
    EXPECT_TRUE(fs::exists(passes + "/20")) << "the other copy wrote the help again and again meanwhile";
}

// Filled by RecordLaunch, which is a plain function and has no test object to write to.
std::vector<std::pair<std::string, bool>> opened;

bool RecordLaunch(const wxString& address, bool isFile)
{
    opened.emplace_back(Str(address), isFile);
    // Reports success without opening anything, so OpenWebPage acts as if a browser had started.
    return true;
}

TEST(OpenWebPage, OpensWebAddressesExistingFilesAndInstalledHelpPagesOnly)
{
    // The setter hands back the launcher it replaces, which the last line of the test puts in
    // place again.
    const ocWebPageLauncher previous = ocSetWebPageLauncher(RecordLaunch);
    const std::string folder = octest::MakeTempDir("page");
    // The name is full of characters that have a meaning in a shell or need escaping in an
    // address, and must arrive unchanged.
    const std::string file = folder + "/a \"$`\\ page.html";
    octest::WriteFile(file, "<html></html>");
    fs::create_directories(folder + "/help");
    fs::create_directories(folder + "/bin");
    fs::create_directory_symlink(folder + "/help", folder + "/linked");
    octest::WriteFile(folder + "/help/tools.html", "<html></html>");
    // A page inside the help that leads out of it is no page of the help.
    fs::create_symlink(file, folder + "/help/out.html");
    const wxString helpFolder = app->m_helpFolder;
    // The same existing file as an address: it is accepted as a plain path but refused in this
    // form, since it lies outside the help.
    const std::string outside = wxFileSystem::FileNameToURL(wxString::FromUTF8(file)).utf8_string();
    // The help folder as the program names it: the installed program finds its resources through
    // its own folder, "bin/../share/oculith/", and a configured folder may be a link.
    for (const std::string& named : {folder + "/help/", folder + "/bin/../help/", folder + "/linked/"})
    {
        SCOPED_TRACE(named);
        app->m_helpFolder = wxString::FromUTF8(named);
        const std::string helpPage = wxFileSystem::FileNameToURL(wxString::FromUTF8(named + "tools.html")).utf8_string();
        // The refused addresses mostly point to files that exist, so a mere test for existence
        // would let them through. "../a%20%22$%60%5C%20page.html" decodes to the oddly named file
        // above the help folder, and "out.html" lies in the help but is a link to that file.
        const std::pair<std::string, bool> cases[] = {
            {"HTTP://www.oculith.invalid/help/", true},
            {"https://www.oculith.invalid/report?x=\"$`\\", true},
            {"file:///etc/hostname", false},
            {"ftp://www.oculith.invalid/", false},
            {"javascript:alert(1)", false},
            {"", false},
            {file, true},
            {file + ".missing", false},
            // Addresses of files: a page of the installed help, at its section, and nothing else.
            {helpPage + "#colour", true},
            {helpPage, true},
            {"file://" + folder + "/help/tools.html#colour", true},
            {outside, false},
            {"file://" + named + "../a%20%22$%60%5C%20page.html", false},
            {"file://" + named + "out.html", false},
            {"file://" + named + "missing.html#colour", false},
        };
        for (const auto& [address, opens] : cases)
        {
            // Emptied for every address, so the count below is 1 for an opened address and 0 for a
            // refused one.
            opened.clear();
            EXPECT_EQ(app->OpenWebPage(wxString::FromUTF8(address)), opens) << address;
            ASSERT_EQ(opened.size(), opens ? 1u : 0u) << address;
            if (opens)
            {
                // The address is passed on as given, its section and quotes included. Only a plain
                // path is marked as a file; a help page's file address is not.
                EXPECT_EQ(opened[0].first, address);
                EXPECT_EQ(opened[0].second, address == file);
            }
        }
    }
    app->m_helpFolder = helpFolder;
    ocSetWebPageLauncher(previous);
}
}  // namespace
