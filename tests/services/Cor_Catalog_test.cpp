// Message catalogs are checked whole before the toolkit reads them: every table and text they name
// within the file, each text ended, in either byte order.
#include "support/octest.h"

#include "services/Cor_Catalog.h"

#include <gtest/gtest.h>
#include <wx/translation.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
// A catalog compiled by msgfmt in the byte order `order` ("little" or "big").
std::string Compiled(const std::string& order)
{
    const std::string folder = octest::MakeTempDir("catalog");
    octest::WriteFile(folder + "/de.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                         "msgid \"&Help\"\nmsgstr \"&Hilfe\"\n\n"
                                         "msgid \"File\"\nmsgstr \"Datei\"\n");
    std::string out, err;
    EXPECT_EQ(octest::Run({"msgfmt", "--endianness=" + order, "-o", folder + "/de.mo", folder + "/de.po"}, &out, &err),
              0)
        << err;
    return octest::ReadFile(folder + "/de.mo");
}

bool Whole(const std::string& bytes)
{
    return Cor_IsWholeCatalog(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

uint32_t Word(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void PutWord(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(value >> (8 * i));
}

// A catalog of its header alone, as msgfmt lays one out.
std::string HeaderOnly(const std::string& header)
{
    std::string bytes;
    const uint32_t texts = 28 + 16;
    for (uint32_t word : {0x950412deu, 0u, 1u, 28u, 36u, 0u, texts, 0u, texts, static_cast<uint32_t>(header.size()),
                          texts + 1})
        PutWord(bytes, word);
    return bytes + '\0' + header + '\0';
}

// Reads the catalog in `folder` as the program reads its own, through the check, and ends the
// process: with 0 when the toolkit took the catalog, with 1 when the check refused it.
[[noreturn]] void LoadThroughTheCheck(const std::string& folder)
{
    wxTranslations* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage("de");
    Cor_CheckCatalogs(wxString::FromUTF8(folder));
    const bool loaded = translations->AddCatalog("formula");
    _exit(loaded ? 0 : 1);
}

std::string WithWord(std::string bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
}
}  // namespace

TEST(CorCatalog, OnlyACatalogWhoseTablesAndTextsLieWithinItIsWhole)
{
    const std::string whole = Compiled("little");
    ASSERT_GT(whole.size(), 28u);
    EXPECT_TRUE(Whole(whole));
    EXPECT_TRUE(Whole(Compiled("big")));

    const uint32_t count = Word(whole, 8), texts = Word(whole, 12), translations = Word(whole, 16);
    const uint32_t size = static_cast<uint32_t>(whole.size());
    // The last entries of the tables: a length, then a place.
    const uint32_t lastText = texts + 8 * (count - 1), lastTranslation = translations + 8 * (count - 1);
    const struct
    {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"a header cut short", whole.substr(0, 27)},
        {"cut off in the middle", whole.substr(0, whole.size() / 2)},
        {"no catalog's magic number", WithWord(whole, 0, 0x12345678)},
        {"a revision no reader knows", WithWord(whole, 4, 2u << 16)},
        {"more texts than the file holds", WithWord(whole, 8, 0x10000000)},
        {"its table of texts past its end", WithWord(whole, 12, 0x7ffffff0)},
        {"its table of translations past its end", WithWord(whole, 16, size - 4)},
        {"a text placed past its end", WithWord(whole, lastText + 4, size + 100)},
        {"a text whose place and length wrap around 4 GB",
         WithWord(WithWord(whole, texts, 0x100), texts + 4, 0xffffff80)},
        {"a translation that runs to its very end, with no zero byte after it",
         WithWord(whole, lastTranslation, size - Word(whole, lastTranslation + 4))},
    };
    for (const auto& d : damaged)
        EXPECT_FALSE(Whole(d.bytes)) << d.what;
}

// The toolkit works a catalog's plural formula out by descending into every bracket and operator;
// a formula nested past any language's sent it past the end of its stack. A formula as long as a
// language's is read; a far longer one makes the catalog damaged, and the program goes on.
TEST(CorCatalog, OnlyAPluralFormulaAsLongAsALanguagesIsRead)
{
    const std::string deep(100000, '(');
    std::string alternatives = "nplurals=2; plural=n";
    for (int i = 0; i < 100000; ++i)
        alternatives += "||n";
    const struct
    {
        const char* what;
        std::string formula;
        bool read;
    } cases[] = {
        {"the longest language's", "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
                                   "n%100>=11 ? 4 : 5);", true},
        {"brackets 100,000 deep", "nplurals=2; plural=" + deep + "n" + std::string(deep.size(), ')') + ";", false},
        {"100,000 alternatives", alternatives + ";", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = octest::MakeTempDir("formula");
        const std::string catalog =
            HeaderOnly("Content-Type: text/plain; charset=UTF-8\nPlural-Forms: " + c.formula + "\n");
        std::filesystem::create_directories(folder + "/de");
        EXPECT_EQ(Whole(catalog), c.read);
        octest::WriteFile(folder + "/de/formula.mo", catalog);
        EXPECT_EXIT(LoadThroughTheCheck(folder), ::testing::ExitedWithCode(c.read ? 0 : 1), "");
    }
}
