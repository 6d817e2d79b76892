#include "support/octest.h"

#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/intl.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

// The C library looks for locales in LOCPATH: the suite compiles its own, so that which names the
// system accepts is known: "iw_IL" (Hebrew under its old code, not "he_IL") and "de_DE".
class LanguageLookup : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_locales = octest::MakeTempDir("locales");
        s_ready = octest::Run({"localedef", "-i", "he_IL", "-f", "UTF-8", s_locales + "/iw_IL"}) == 0 &&
                  octest::Run({"localedef", "-i", "de_DE", "-f", "UTF-8", s_locales + "/de_DE"}) == 0;
    }

    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "localedef could not compile the test locales";
        setenv("LOCPATH", s_locales.c_str(), 1);
        m_before = std::setlocale(LC_ALL, nullptr);
    }

    void TearDown() override
    {
        if (!s_ready)
            return;
        std::setlocale(LC_ALL, m_before.c_str());
        unsetenv("LOCPATH");
    }

    // Records may move when languages are added: keep what a test needs, not the pointer.
    struct Record
    {
        int language = -1;
        wxString canonicalName;
        wxString localeTag;
        wxString localeName;
    };

    static Record Find(const wxString& code)
    {
        Record r;
        if (const wxLanguageInfo* info = ocApp::FindLanguageInfo(code))
            r = {info->Language, info->CanonicalName, info->LocaleTag,
                 ocApp::LanguageLocaleName(info)};
        return r;
    }

    static Record Library(const wxString& code)
    {
        const wxLanguageInfo* info = wxLocale::FindLanguageInfo(code);
        return {info->Language, info->CanonicalName, info->LocaleTag, wxString()};
    }

    static std::string s_locales;
    static bool s_ready;
    std::string m_before;
};

std::string LanguageLookup::s_locales;
bool LanguageLookup::s_ready = false;

TEST_F(LanguageLookup, KnownCodeGivesTheLibraryRecordAndRegistersNothing)
{
    const Record registered = Find("fr_XQ");
    EXPECT_EQ(Find("en_US").language, wxLANGUAGE_ENGLISH_US);
    EXPECT_EQ(Find("de_AT").language, wxLANGUAGE_GERMAN_AUSTRIAN);
    const Record german = Find("de_DE");
    EXPECT_EQ(german.language, Library("de_DE").language);
    EXPECT_EQ(german.canonicalName, "de_DE");
    EXPECT_EQ(german.localeName, "de_DE");  // accepted as it is
    // Identifiers of registered records follow each other: the known codes above took none.
    EXPECT_EQ(Find("de_XQ").language, registered.language + 1);
}

TEST_F(LanguageLookup, UnknownRegionIsRegisteredAsACopyOfItsLanguage)
{
    const Record r = Find("pt_BR_x");  // pt_BR_x, then pt_BR
    EXPECT_GE(r.language, static_cast<int>(wxLANGUAGE_USER_DEFINED));
    EXPECT_EQ(r.canonicalName, "pt_BR_x");
    EXPECT_EQ(r.localeTag, Library("pt_BR").localeTag);

    const Record next = Find("it_XQ");
    EXPECT_EQ(next.language, r.language + 1);
    EXPECT_EQ(next.localeTag, Library("it").localeTag);

    // Found directly once registered: the same record, no second registration.
    EXPECT_EQ(Find("pt_BR_x").language, r.language);
    EXPECT_EQ(Find("zh_XQ").language, next.language + 1);
}

TEST_F(LanguageLookup, UnknownLanguageIsModelledOnUsEnglish)
{
    const Record english = Find("en_US");
    const Record r = Find("qx");
    EXPECT_GE(r.language, static_cast<int>(wxLANGUAGE_USER_DEFINED));
    EXPECT_EQ(r.canonicalName, "qx");
    EXPECT_EQ(r.localeTag, Library("en_US").localeTag);
    EXPECT_EQ(r.localeName, english.localeName);
    // The locale library can create a locale for the new identifier.
    EXPECT_NE(wxLocale::GetLanguageInfo(r.language), nullptr);
}

TEST_F(LanguageLookup, AliasNamesTheLocaleTheSystemKnows)
{
    const Record hebrew = Find("he_IL");
    EXPECT_EQ(hebrew.language, wxLANGUAGE_HEBREW_ISRAEL);
    EXPECT_EQ(hebrew.localeName, "iw_IL");

    // Neither the code, nor its language, nor an alias: the locale name falls back to US English.
    EXPECT_EQ(Find("pt_PT").localeName, "en_US");
    EXPECT_EQ(Find("nb_NO").localeName, "en_US");
}

TEST_F(LanguageLookup, TrialsLeaveTheProcessLocaleAsItWas)
{
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    for (const char* code : {"he_IL", "de_DE", "fr_FR", "qy"})
    {
        Find(code);
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "de_DE") << code;
        EXPECT_STREQ(std::localeconv()->decimal_point, ",") << code;
    }
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    Find("he_IL");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST_F(LanguageLookup, TheLocaleIsMadeWithTheNameTheLookupChose)
{
    // The system knows Hebrew only as "iw_IL": dates and numbers follow that locale.
    const Record hebrew = Find("he_IL");
    ASSERT_EQ(hebrew.localeName, "iw_IL");
    std::unique_ptr<wxLocale> locale(ocApp::CreateLocale(hebrew.language));
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)).rfind("iw_IL", 0), 0u)
        << std::setlocale(LC_NUMERIC, nullptr);
    EXPECT_EQ(locale->GetLanguage(), wxLANGUAGE_HEBREW_ISRAEL);

    // A name the system takes as it is stays the library's own choice.
    locale.reset();
    locale.reset(ocApp::CreateLocale(Find("de_DE").language));
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)).rfind("de_DE", 0), 0u);
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

TEST_F(LanguageLookup, ALanguageThatCannotBeSetLeavesTheLocaleInForceBeforeThePreviousOne)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const Record hebrew = Find("he_IL");
    const Record french = Find("fr_FR");
    std::unique_ptr<wxLocale> locale(ocApp::CreateLocale(hebrew.language));
    ASSERT_EQ(std::string(std::setlocale(LC_TIME, nullptr)).rfind("iw_IL", 0), 0u);
    // The program switches language by deleting the locale and making the next one.
    locale.reset();
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    locale.reset(ocApp::CreateLocale(french.language));
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    locale.reset();
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}
