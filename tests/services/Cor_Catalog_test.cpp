// Message catalogs are checked whole before the toolkit reads them: every table and text they name
// within the file, each text ended, in either byte order.
#include "support/octest.h"

#include "services/Cor_Catalog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
