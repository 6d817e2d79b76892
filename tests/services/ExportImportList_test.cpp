/*
 * Exercises the lists of file types used for import and export: registering filters, building the
 * wildcard of the file dialog, picking a type by file name and remembering the user's choice.
 * AddFilter keeps descriptions and wildcards in parallel arrays and adds records for the single
 * name patterns, which point back to their filter by index. FindFilterFor returns a record number,
 * and that is what Filter and FilterType expect. The profile functions work with filter indexes
 * instead and store the description, so a stored choice survives a change of order.
 */
#include "support/octest.h"

#include "dialogs/german_catalog.h"

#include "services/ExportImportList.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>

namespace
{
// Distinct objects standing for exporters; the lists never look inside them.
wxObject jpgHandler, tiffHandler, mtiffHandler;

// The export list as the start-up registers it.
void AddBuiltInExports(ExportImportList& list)
{
    // The order fixes the filter indexes the tests use, from JPEG as 0 and TIFF as 1 to PNG as 3
    // and Multiple TIFF as 5. TIFF and Multiple TIFF both claim .tiff, which is what gives the
    // preferred filter something to decide.
    list.AddFilter("JPEG", "(*.jpg)|*.jpg", false, &jpgHandler);
    list.AddFilter("TIFF", "(*.tif;*.tiff)|*.tif;*.tiff", false, &tiffHandler);
    list.AddFilter("Windows BMP", "(*.bmp)|*.bmp", false, nullptr);
    list.AddFilter("PNG", "(*.png)|*.png", false, nullptr);
    list.AddFilter("Layered Photoshop image", "(*.psd)|*.psd", false, nullptr);
    list.AddFilter("Multiple TIFF", "(*.tiff)|*.tiff", false, &mtiffHandler);
}

// Writes a record as extension@filter index, such as ".tiff@1", so one comparison covers the split
// into patterns, their order and the link to the filter.
std::vector<std::string> Extensions(const ExportImportList& list)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < list.m_records.GetCount(); ++i)
        out.push_back(list.m_records[i].m_extension.ToStdString() + "@" +
                      std::to_string(list.m_records[i].m_filterIndex));
    return out;
}
}  // namespace

TEST(FilterList, AddFilterMakesOneRecordPerPatternAfterTheBar)
{
    struct Case
    {
        const char* wildcard;
        // Expected number of descriptions and also of wildcards; the two arrays must stay equally
        // long because one index serves both.
        size_t filters;
        std::vector<std::string> records;
    } cases[] = {
        {"(*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe", 1, {".jpg@0", ".jpeg@0", ".jpe@0"}},
        {"(*.png)|*.png", 1, {".png@0"}},
        {"*.png", 1, {}},                  // listed, but nothing to match a name against
        {"(*.png)|", 1, {}},               // no pattern after the bar
        {"", 0, {}},                       // nothing at all, not even the description
        {"(*.a)|*.a|*.b", 1, {".a@0", ".b@0"}},
    };
    for (const Case& c : cases)
    {
        ExportImportList list;
        list.AddFilter("Type", c.wildcard, true, &jpgHandler);
        SCOPED_TRACE(c.wildcard);
        EXPECT_EQ(list.m_descriptions.GetCount(), c.filters);
        EXPECT_EQ(list.m_wildcards.GetCount(), c.filters);
        EXPECT_EQ(Extensions(list), c.records);
        for (size_t i = 0; i < list.m_records.GetCount(); ++i)
        {
            // The flag and the handler given to AddFilter must reach every record made from the
            // wildcard, not just the first.
            EXPECT_TRUE(list.m_records[i].m_fromExtension);
            EXPECT_EQ(list.m_records[i].m_handler, &jpgHandler);
        }
    }
}

TEST(FilterList, FilterIndexCountsEveryFilterRegistered)
{
    ExportImportList list;
    list.AddFilter("A", "(*.a)|*.a", false, nullptr);
    // Without a bar this filter gets no record, yet it still takes index 1, so C is 2 and not 1.
    // Counting only filters with records would make the indexes point at the wrong descriptions.
    list.AddFilter("B", "*.b", false, nullptr);
    list.AddFilter("C", "(*.c)|*.c", false, nullptr);
    list.AddFilter("PNG", "(*.png)|*.png", false, nullptr);
    EXPECT_EQ(Extensions(list), (std::vector<std::string>{".a@0", ".c@2", ".png@3"}));
}

TEST(FilterList, FinishFiltersBuildsTheFileDialogWildcardOnce)
{
    ExportList list;
    AddBuiltInExports(list);
    list.FinishFilters();
    // A filter contributes its description, a space and its wildcard, whose own bar separates the
    // shown text from the patterns, as wxFileDialog expects.
    const wxString expected =
        "JPEG (*.jpg)|*.jpg|TIFF (*.tif;*.tiff)|*.tif;*.tiff|Windows BMP (*.bmp)|*.bmp|"
        "PNG (*.png)|*.png|Layered Photoshop image (*.psd)|*.psd|Multiple TIFF (*.tiff)|*.tiff|"
        "All files (*.*)|*.*";
    EXPECT_EQ(list.m_wildcard, expected);
    list.FinishFilters();
    EXPECT_EQ(list.m_wildcard, expected);
    // Six built-in filters plus a single "All files"; the second call must not have appended
    // another.
    EXPECT_EQ(list.m_descriptions.GetCount(), 7u);
    EXPECT_EQ(list.m_descriptions.Last(), "All files");
    // The "All files" entry matches no name by itself.
    EXPECT_EQ(list.FindFilterFor("notes.txt", -1, ""), -1);

    // With nothing registered, the wildcard must not begin with a stray bar.
    ExportImportList empty;
    empty.FinishFilters();
    EXPECT_EQ(empty.m_wildcard, "All files (*.*)|*.*");
}

TEST(FilterList, EveryDescriptionIsTranslatedExactlyOnce)
{
    // A translation that is itself a message of the catalog shows a second lookup.
    octest::SwitchToGerman({{"All files", "Alle Dateien"}, {"Alle Dateien", "Zweimal"}, {"PNG", "PNG-Bild"},
                            {"PNG-Bild", "Zweimal"}});
    ExportList list;
    list.AddFilter("PNG", "(*.png)|*.png", false, nullptr);
    list.FinishFilters();
    // The repeated call is a second chance to translate by mistake: PNG would go from "PNG-Bild"
    // on to "Zweimal".
    list.FinishFilters();
    // The translations are global to the process, so they are removed for the tests that follow.
    // The wildcard already holds its finished text.
    wxTranslations::Set(nullptr);
    EXPECT_EQ(list.m_wildcard, "PNG-Bild (*.png)|*.png|Alle Dateien (*.*)|*.*");
}

TEST(FilterList, FindFilterForMatchesTheExtensionPreferringTheChosenFilter)
{
    ExportList list;
    AddBuiltInExports(list);
    list.FinishFilters();
    struct Case
    {
        const char* name;
        // Filter index chosen in the dialog, or -1 for none. It counts only if that filter has the
        // extension: PNG, index 3, does not stop a .jpg name from finding JPEG.
        int preferred;
        const char* extension;
        int filter;
    } cases[] = {
        {"Photo.JPG", -1, ".jpg", 0},
        {"/pano/site.v2/Photo.jpg", 3, ".jpg", 0},
        {"stitched.tiff", 5, ".tiff", 5},   // Multiple TIFF, as the dialog chose
        {"stitched.tiff", -1, ".tiff", 1},  // TIFF, registered first
        {"stitched.TIF", 5, ".tif", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Record numbers run ahead of filter indexes because TIFF has two patterns. The records
        // are .jpg 0, .tif 1, .tiff 2, .bmp 3, .png 4, .psd 5 and .tiff 6, so "stitched.tiff" with
        // filter 5 preferred gives record 6.
        const int record = list.FindFilterFor(c.name, c.preferred, "");
        ASSERT_GE(record, 0);
        EXPECT_EQ(list.FilterType(record), c.extension);
        EXPECT_EQ(list.m_records[record].m_filterIndex, c.filter);
    }
    const int mtiff = list.FindFilterFor("a.tiff", 5, "");
    EXPECT_EQ(list.Filter(mtiff), &mtiffHandler);
    EXPECT_EQ(list.Filter(list.FindFilterFor("a.jpg", -1, "")), &jpgHandler);
}

TEST(FilterList, UnknownExtensionIsReportedOnlyWhenAMessageIsGiven)
{
    ImportList list;
    list.AddFilter("PNG", "(*.png)|*.png", false, nullptr);
    list.FinishFilters();

    testing::internal::CaptureStderr();
    // An empty message asks for a silent search, so the result is -1 and nothing may be printed.
    EXPECT_EQ(list.FindFilterFor("/photos/README", -1, ""), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    EXPECT_EQ(list.FindFilterFor("/photos/scan.xyz", -1,
                                 "Can't import %1 because the file type %2 is not supported."),
              -1);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Can't import /photos/scan.xyz because the file type .xyz is not"),
              std::string::npos)
        << shown;

    // A name without an extension is reported with a lone point; a name never acts as template.
    testing::internal::CaptureStderr();
    EXPECT_EQ(list.FindFilterFor("100%1 done", -1, "Can't import %1 (%2)."), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't import 100%1 done (.)."),
              std::string::npos);
}

TEST(FilterList, RememberedChoiceIsStoredByDescription)
{
    ExportList list;
    AddBuiltInExports(list);
    list.FinishFilters();
    const wxString section = "Settings/Export test";

    list.WriteProfileFilter(section, "file type", 5);
    EXPECT_EQ(app->GetProfileString(section, "file type", ""), "Multiple TIFF");
    EXPECT_EQ(list.GetProfileFilter(section, "file type", 0), 5);

    // Written by another run whose list was different: found by description, not by position.
    ExportList shorter;
    shorter.AddFilter("Multiple TIFF", "(*.tiff)|*.tiff", false, nullptr);
    // The stored text came from index 5 of the longer list, but here it is found at 0. The default
    // of 3 differs from both, so falling back to it would be noticed.
    EXPECT_EQ(shorter.GetProfileFilter(section, "file type", 3), 0);

    // Valid indexes run from 0 to 6, "All files" being 6, so -1 and 7 lie just outside. Writing
    // such an index replaces the earlier choice with empty text, and reading then yields the
    // default.
    for (int outside : {-1, 7, 100})
    {
        list.WriteProfileFilter(section, "file type", outside);
        // The default "x" tells an entry stored as empty from one that is absent.
        EXPECT_EQ(app->GetProfileString(section, "file type", "x"), "");
        EXPECT_EQ(list.GetProfileFilter(section, "file type", 2), 2);
    }

    // A description that no filter carries, or carries in another letter case, gives the default.
    for (const char* stored : {"Extension gone", "multiple tiff"})
    {
        // Written directly to the profile, since WriteProfileFilter takes an index and could not
        // store a description the list lacks.
        app->WriteProfileString(section, "file type", stored);
        EXPECT_EQ(list.GetProfileFilter(section, "file type", 4), 4) << stored;
    }
}
