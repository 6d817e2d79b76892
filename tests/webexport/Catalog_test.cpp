/*
 * Checks the message catalogs from both ends: the .po sources must pass msgfmt and the built .mo
 * files must exist, then the German one is loaded through wxLocale and must translate both a
 * direct lookup and an error raised by the template parser.
 */
#include "support/octest.h"

#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cstdlib>
#include <filesystem>

namespace
{
std::string CatalogFolder()
{
    return octest::BuildDir() + "/share/oculith/languages";
}
}  // namespace

TEST(Catalog, BuiltForEveryLanguageAndValid)
{
    for (const char* lang : {"en_US", "de"})
    {
        const std::string mo = CatalogFolder() + "/" + lang + "/oculith.mo";
        EXPECT_TRUE(std::filesystem::exists(mo)) << mo;
        const std::string po = std::string(OC_SOURCE_DIR) + "/resources/languages/" + lang + "/oculith.po";
        // The output goes to a scratch file, so the built catalog stays as it is.
        EXPECT_EQ(octest::Run({"msgfmt", "-c", "-o", octest::Root() + "/check.mo", po}), 0) << po;
    }
}

// The German catalog, loaded the way the start-up loads catalogs, translates the core's messages.
TEST(Catalog, GermanTranslatesTemplateMessages)
{
    const std::string locales = octest::MakeTempDir("locales");
    // localedef exits with 1 when it only warned and still wrote the locale, so 0 and 1 both count
    // as success.
    if (octest::Run({"localedef", "-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"}) <= 1)
        setenv("LOCPATH", locales.c_str(), 1);
    // Declared outside the block because the text is compared after the German locale is gone.
    wxString error;
    {
        wxLocale::AddCatalogLookupPathPrefix(CatalogFolder());
        wxLocale german;
        {
            // Without a German system locale Init complains; the catalog is what counts here.
            wxLogNull quiet;
            german.Init(wxLANGUAGE_GERMAN, wxLOCALE_DONT_LOAD_DEFAULT);
        }
        ASSERT_TRUE(german.AddCatalog("oculith"));
        // The literal is split after \xb6 because the hex escape would otherwise swallow the
        // following "ff" as more digits.
        EXPECT_EQ(wxGetTranslation("Cannot open file %1."),
                  wxString::FromUTF8("Die Datei %1 kann nicht ge\xc3\xb6""ffnet werden."));
        ExportTemplateInfo info;
        ocExport::ParseTemplate("", &info, "<!--webtemplate", "", false);
        error = info.m_Error;
    }
    unsetenv("LOCPATH");
    EXPECT_EQ(error, "Der Vorlagenname ist leer.");
    // Destroying the wxLocale ended the translation, so the lookup returns its English key again.
    EXPECT_EQ(wxGetTranslation("The template name is empty."), "The template name is empty.");
}
