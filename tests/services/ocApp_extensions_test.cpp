/*
 * Runs ocApp::LoadExtensions over real shared libraries and checks what reaches the application's
 * extension, component and file-type lists. The first fixture loads the test tree's folder once
 * for its suite and keeps the messages; its tests then read the lists held in app. The second
 * copies one library into a folder prepared by the test, changes modes, owner or links, loads that
 * folder and looks for the entry it would make. Nothing here empties the extension and component
 * lists, so those later tests search for an entry that carries their own folder's path.
 */
#include "support/octest.h"

#include "services/ocApp.h"
#include "services/ocExtensionInfo.h"
#include "webexport/ocExport.h"
#include "webexport/ocImport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

using octest::Count;

namespace
{
// The build has to define the macro. The path is used without a closing separator, and component
// entries are compared with it letter for letter.
const std::string ExtensionDir = OC_TEST_EXTENSION_DIR;

// Works on its own copy of the text, so that a message folded over several lines can be searched
// for as one string.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}
}  // namespace

// The real extension libraries of the test tree, loaded once the way the start-up does: after the
// built-in file types, before the lists are finished.
class ExtensionLoading : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The lists belong to app and may hold types already, while the tests count on fixed
        // positions: two built-in types at 0 and 1, the extension's type at 2, "All files" at 3.
        app->m_exportList.Clear();
        app->m_exportList.AddFilter("JPEG", "(*.jpg)|*.jpg", false, nullptr);
        app->m_exportList.AddFilter("Multiple TIFF", "(*.tiff)|*.tiff", false, nullptr);
        app->m_importList.Clear();
        app->m_importList.AddFilter("PNG", "(*.png)|*.png", false, nullptr);
        app->m_importList.AddFilter("HTML imagemap", "(*.html;*.htm)|*.html;*.htm", false, nullptr);
        // The capture spans the load alone, so the message count below is not disturbed by other
        // output.
        testing::internal::CaptureStderr();
        app->LoadExtensions(ExtensionDir);
        s_messages = OneLine(testing::internal::GetCapturedStderr());
        app->m_exportList.FinishFilters();
        app->m_importList.FinishFilters();
    }

    // at() throws for a missing record instead of reading past the end.
    static const ocExtensionInfo* Record(size_t i) { return app->m_extensions.at(i); }

    static std::string s_messages;
};

std::string ExtensionLoading::s_messages;

TEST_F(ExtensionLoading, AcceptedRecordsAreNumberedFrom3000InListingOrder)
{
    // Fatal, because the loop below reads four records.
    ASSERT_EQ(app->m_extensions.size(), 4u);
    const struct
    {
        const wchar_t* tool;
        int kind;
    } expected[] = {{L"Test rotate", 0}, {L"Test raw", 3}, {L"Test warp", 1}, {L"Test blend", 2}};
    // The refused "Old stitcher" between warp and blend leaves no gap in the numbers: rotate 3000,
    // raw 3001, warp 3002, blend 3003.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Record(i)->m_commandId, 3000 + static_cast<int>(i));
        EXPECT_EQ(wxString(Record(i)->m_toolName), wxString(expected[i].tool));
        EXPECT_EQ(Record(i)->m_kind, expected[i].kind);
        EXPECT_EQ(Record(i)->m_size, sizeof(ocExtensionInfo));
    }
}

TEST_F(ExtensionLoading, RecordsForAnotherVersionAreRefusedWithAMessage)
{
    // One message is for the second command of the mixed library and one for the old library; the
    // build-only library must cause none.
    EXPECT_EQ(Count(s_messages, "Can't load the "), 2u) << s_messages;
    EXPECT_NE(s_messages.find("Can't load the Old stitcher extension because libocext_mixed.so was "
                              "built for version 5.1 but the application is version 5.2."),
              std::string::npos)
        << s_messages;
    // A record of another layout is named by its library.
    EXPECT_NE(s_messages.find("Can't load the libocext_old.so extension because libocext_old.so "
                              "was built for version 4.0 but the application is version 5.2."),
              std::string::npos)
        << s_messages;
}

TEST_F(ExtensionLoading, FileTypeCommandsAddExportAndImportTypes)
{
    const ocExtensionInfo* raw = Record(1);
    ASSERT_NE(raw->m_exporter, nullptr);
    ASSERT_NE(raw->m_importer, nullptr);
    const struct
    {
        ExportImportList& list;
        const char* name;
        wxObject* handler;
    } lists[] = {
        {app->m_exportList, "pano.TRW", raw->m_exporter},
        {app->m_importList, "scan.traw", raw->m_importer},
    };
    for (const auto& l : lists)
    {
        SCOPED_TRACE(l.name);
        // After the built-in types, before "All files"; commands of other kinds add none.
        ASSERT_EQ(l.list.m_descriptions.GetCount(), 4u);
        EXPECT_EQ(l.list.m_descriptions[2], "Test raw image");
        EXPECT_EQ(l.list.m_descriptions[3], "All files");
        // The upper-case "TRW" and the second pattern "*.traw" must both be matched. The result
        // indexes m_records, which is a different number from the position among the descriptions,
        // so m_filterIndex is checked separately.
        const int record = l.list.FindFilterFor(l.name, -1, "");
        ASSERT_GE(record, 0);
        EXPECT_TRUE(l.list.m_records[record].m_fromExtension);
        EXPECT_EQ(l.list.m_records[record].m_filterIndex, 2);
        EXPECT_EQ(l.list.m_records[record].m_handler, l.handler);
    }
    // The exporter is an object of the extension's own class, known to the core as an exporter.
    ExportList& exports = app->m_exportList;
    // The object was made inside the extension library, so the cast succeeds only if library and
    // core agree on the type information of ocExport.
    EXPECT_NE(dynamic_cast<ocExport*>(exports.Filter(exports.FindFilterFor("a.trw", -1, ""))), nullptr);
}

TEST_F(ExtensionLoading, LibrariesThatOnlyNameTheirBuildAreComponents)
{
    // An entry is the build string followed directly by the library's full path.
    const wxString entry =
        "{OcTestComponent.2009.01.06.5.2.00042}" + ExtensionDir + "/libocext_buildonly.so";
    EXPECT_NE(app->m_components.Index(entry), wxNOT_FOUND);
    // Extensions are not components, though the good one names its build too.
    for (const wxString& component : app->m_components)
        EXPECT_EQ(component.Find("OcTestGood"), wxNOT_FOUND) << component;

}

TEST_F(ExtensionLoading, TheCoreLibraryIsNeverAComponent)
{
    const wxString folder = ocApp::ExtensionFolder();
    // Without the core library in this folder the unchanged counts below would prove nothing.
    ASSERT_TRUE(wxFileName::FileExists(folder + "libOCCore.so")) << folder;
    const size_t components = app->m_components.GetCount();
    const size_t extensions = app->m_extensions.size();
    app->LoadExtensions(folder);
    EXPECT_EQ(app->m_components.GetCount(), components);
    EXPECT_EQ(app->m_extensions.size(), extensions);
}

// Code is loaded only from files and folders that no other user can change.
class ExtensionSafety : public testing::Test
{
protected:
    // A private folder holding a copy of the build-only library; returns the entry it would make.
    wxString Prepare(const std::string& hint)
    {
        // Each call replaces m_folder and m_library, so a test that needs an earlier path must
        // save it first.
        m_folder = octest::MakeTempDir(hint);
        // The modes are set outright, here and for the library, so that neither the umask nor the
        // copied file's mode decides a test.
        chmod(m_folder.c_str(), 0755);
        m_library = m_folder + "/libcomponent.so";
        fs::copy_file(ExtensionDir + "/libocext_buildonly.so", m_library);
        chmod(m_library.c_str(), 0644);
        return "{OcTestComponent.2009.01.06.5.2.00042}" + m_library;
    }

    bool Listed(const wxString& entry) const { return app->m_components.Index(entry) != wxNOT_FOUND; }

    std::string m_folder;
    std::string m_library;
};

TEST_F(ExtensionSafety, TrustedCopyIsListedOnce)
{
    const wxString entry = Prepare("trusted");
    octest::WriteFile(m_folder + "/broken.so", "not a library");
    app->LoadExtensions(m_folder);
    app->LoadExtensions(m_folder);
    // The first search runs from the front and the second from the back; equal positions mean one
    // entry. They would also be equal if both found nothing, which the next check rules out.
    EXPECT_EQ(app->m_components.Index(entry), app->m_components.Index(entry, true, true));
    EXPECT_TRUE(Listed(entry));
}

TEST_F(ExtensionSafety, WritableOrForeignFilesAndFoldersAreSkipped)
{
    // Each row departs in one point from the accepted 0644 file in a 0755 folder: 0664 and 0775
    // add writing for the group, 0646 and 0757 for others. Owner 0 means the owner is left alone.
    const struct
    {
        const char* hint;
        mode_t fileMode;
        mode_t folderMode;
        uid_t owner;
    } cases[] = {
        {"group-file", 0664, 0755, 0},
        {"other-file", 0646, 0755, 0},
        {"group-folder", 0644, 0775, 0},
        {"other-folder", 0644, 0757, 0},
        {"foreign-file", 0644, 0755, 4242},
    };
    for (const auto& c : cases)
    {
        if (c.owner != 0 && geteuid() != 0)
            continue;  // only root can give a file away
        const wxString entry = Prepare(c.hint);
        chmod(m_library.c_str(), c.fileMode);
        chmod(m_folder.c_str(), c.folderMode);
        if (c.owner != 0)
        {
            ASSERT_EQ(chown(m_library.c_str(), c.owner, c.owner), 0);
        }
        app->LoadExtensions(m_folder);
        EXPECT_FALSE(Listed(entry)) << c.hint;
    }
}

TEST_F(ExtensionSafety, LinksAreJudgedByWhatTheyPointTo)
{
    // The first folder holds the target, writable by everyone; the second call makes the folder
    // whose library is replaced by a link. Both folders keep mode 0755, so the target's mode is
    // the one reason to refuse the link.
    const wxString entry = Prepare("link-target");
    chmod(m_library.c_str(), 0666);
    const std::string target = m_library;
    Prepare("link");
    fs::remove(m_library);
    fs::create_symlink(target, m_library);
    app->LoadExtensions(m_folder);
    EXPECT_FALSE(Listed("{OcTestComponent.2009.01.06.5.2.00042}" + m_library));
}
