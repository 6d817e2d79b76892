// The message catalogs: a refresh from the sources leaves every language complete and drops no
// translation, and the catalogs the build installs keep each text's placeholders, shortcut and
// mnemonic, and translate every interface term the help pages name.
#include "services/Cor_Html.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/translation.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kEnglish = "en_US";

// A catalog's entries, msgid to msgstr, with C escapes undone; fuzzy and obsolete entries left out.
std::map<std::string, std::string> ReadCatalog(const std::string& path)
{
    std::map<std::string, std::string> entries;
    std::string id, str;
    std::string* field = nullptr;
    bool fuzzy = false;
    // Entries are separated by blank lines; a flag comment comes before its entry's msgid.
    auto finish = [&] {
        if (!id.empty() && !fuzzy)
            entries[id] = str;
        id.clear();
        str.clear();
        field = nullptr;
        fuzzy = false;
    };
    std::istringstream lines(octest::ReadFile(path));
    for (std::string line; std::getline(lines, line);)
    {
        std::string quoted;
        if (line.empty())
            finish();
        else if (line.rfind("#,", 0) == 0)
            fuzzy = fuzzy || line.find("fuzzy") != std::string::npos;
        else if (line.rfind("msgid \"", 0) == 0)
        {
            field = &id;
            quoted = line.substr(6);
        }
        else if (line.rfind("msgstr \"", 0) == 0)
        {
            field = &str;
            quoted = line.substr(7);
        }
        else if (line.rfind("\"", 0) == 0 && field)
            quoted = line;
        for (size_t i = 1; i + 1 < quoted.size(); ++i)
        {
            char c = quoted[i];
            if (c == '\\' && i + 2 < quoted.size())
            {
                c = quoted[++i];
                c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
            field->push_back(c);
        }
    }
    finish();
    return entries;
}

std::vector<std::string> Languages(const std::string& folder)
{
    std::vector<std::string> languages;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_directory())
            languages.push_back(entry.path().filename().string());
    return languages;
}

// "Ctrl+O" of "&Open...\tCtrl+O"; empty without a tab.
std::string Shortcut(const std::string& text)
{
    const size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

std::multiset<std::string> Placeholders(const std::string& text)
{
    static const std::regex placeholder(R"(%(\d+(!d!)?|[sd%]))");
    std::multiset<std::string> found;
    for (std::sregex_iterator i(text.begin(), text.end(), placeholder), end; i != end; ++i)
        found.insert(i->str());
    return found;
}

// Mnemonic marks: single "&", not the "&&" that shows one.
size_t Mnemonics(std::string text)
{
    for (size_t at = text.find("&&"); at != std::string::npos; at = text.find("&&", at))
        text.erase(at, 2);
    return octest::Count(text, "&");
}

// The interface terms of the help pages' phrase markers, decoded as the help decodes them.
std::vector<std::string> HelpTerms(const std::string& helpFolder)
{
    std::vector<std::string> terms;
    static const std::regex marker("<!--:(.*?):-->");
    for (const fs::directory_entry& entry : fs::directory_iterator(helpFolder))
    {
        if (entry.path().extension() != ".html")
            continue;
        const std::string page = octest::ReadFile(entry.path().string());
        for (std::sregex_iterator i(page.begin(), page.end(), marker), end; i != end; ++i)
        {
            wxString term = Cor_Decode_URL(wxString::FromUTF8((*i)[1].str()));
            term.Replace("\\n", "\n");
            term.Replace("\\t", "\t");
            terms.push_back(octest::Str(term));
        }
    }
    return terms;
}

// The translations of one installed catalog alone, as a system without the toolkit's own
// catalogs has them, while the scope lasts.
class InstalledCatalog
{
public:
    InstalledCatalog(const std::string& languagesFolder, const std::string& language)
    {
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(languagesFolder);
        auto* translations = new wxTranslations;
        translations->SetLanguage(language);
        m_loaded = translations->AddCatalog("oculith");
        wxTranslations::Set(translations);
    }
    ~InstalledCatalog() { wxTranslations::Set(nullptr); }
    bool Loaded() const { return m_loaded; }
    std::string operator()(const std::string& english) const
    {
        return octest::Str(wxGetTranslation(wxString::FromUTF8(english)));
    }

private:
    bool m_loaded = false;
};

const std::string& InstalledLanguages()
{
    static const std::string folder = octest::BuildDir() + "/share/oculith/languages";
    return folder;
}
}  // namespace

// update-catalogs run on a copy of the sources: every language but English has every text
// translated, nothing fuzzy and no entry made obsolete (a translation the program still needs
// would be lost), and the English catalog gives each context key its English text.
TEST(Catalogs, ARefreshFromTheSourcesLeavesEveryLanguageCompleteAndDropsNothing)
{
    const std::string tree = octest::MakeTempDir("catalog-refresh");
    fs::create_directories(tree + "/resources");
    for (const char* folder : {"OCCore", "app", "resources/languages"})
        fs::copy(std::string(OC_SOURCE_DIR) + "/" + folder, tree + "/" + folder, fs::copy_options::recursive);
    const std::string languages = tree + "/resources/languages";
    std::string errors;
    ASSERT_EQ(octest::Run({"bash", languages + "/update-catalogs"}, nullptr, &errors), 0) << errors;

    const std::map<std::string, std::string> pot = ReadCatalog(languages + "/oculith.pot");
    ASSERT_GT(pot.size(), 1000u);
    for (const std::string& language : Languages(languages))
    {
        SCOPED_TRACE(language);
        const std::string po = languages + "/" + language + "/oculith.po";
        const std::string text = octest::ReadFile(po);
        EXPECT_EQ(octest::Count(text, "\n#~ msgid"), 0u) << "obsolete entries in " << po;
        std::string statistics;
        ASSERT_EQ(octest::Run({"msgfmt", "-c", "--statistics", "-o", "/dev/null", po}, nullptr, &statistics), 0)
            << statistics;
        const std::map<std::string, std::string> catalog = ReadCatalog(po);
        EXPECT_EQ(catalog.size(), pot.size()) << "fuzzy entries in " << po;
        for (const auto& [id, str] : catalog)
        {
            const size_t tilde = id.rfind('~');
            const bool contextKey = tilde != std::string::npos && id.rfind("language~", 0) != 0;
            if (language != kEnglish)
            {
                EXPECT_FALSE(str.empty()) << "untranslated: " << id;
            }
            else if (contextKey)
            {
                EXPECT_EQ(str, id.substr(tilde + 1));
            }
        }
    }
}

// Each installed catalog, read as the program reads it: a translation keeps the placeholders the
// program fills in, a shortcut with the English one's modifiers that the toolkit can parse, and as
// many mnemonics as the English.
TEST(Catalogs, InstalledTranslationsKeepPlaceholdersShortcutsAndMnemonics)
{
    for (const std::string& language : Languages(InstalledLanguages()))
    {
        SCOPED_TRACE(language);
        const InstalledCatalog translate(InstalledLanguages(), language);
        ASSERT_TRUE(translate.Loaded());
        const std::string source = std::string(OC_SOURCE_DIR) + "/resources/languages/" + language + "/oculith.po";
        for (const auto& entry : ReadCatalog(source))
        {
            const std::string& english = entry.first;
            const std::string shown = translate(english);
            EXPECT_EQ(Placeholders(shown), Placeholders(english)) << english << " -> " << shown;
            EXPECT_EQ(Mnemonics(shown), Mnemonics(english)) << english << " -> " << shown;
            // The toolkit drops a modifier it does not know and keeps the bare key.
            wxAcceleratorEntry wanted, got;
            if (wanted.FromString(Shortcut(english)))
            {
                EXPECT_TRUE(got.FromString(Shortcut(shown)) && got.GetFlags() == wanted.GetFlags())
                    << english << " -> " << shown;
            }
        }
    }
}

// The help takes its interface terms from the catalog: in every other language each term the
// installed help pages name has a translation, or that language's help shows it in English.
TEST(Catalogs, EveryInterfaceTermOfTheHelpIsTranslated)
{
    const std::vector<std::string> terms = HelpTerms(octest::BuildDir() + "/share/oculith/help");
    ASSERT_GT(terms.size(), 20u);
    for (const std::string& language : Languages(InstalledLanguages()))
    {
        if (language == kEnglish)
            continue;
        SCOPED_TRACE(language);
        const InstalledCatalog translate(InstalledLanguages(), language);
        ASSERT_TRUE(translate.Loaded());
        for (const std::string& term : terms)
            EXPECT_NE(translate(term), term);
    }
}
