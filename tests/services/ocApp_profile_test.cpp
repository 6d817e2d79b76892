/*
 * Checks how the application's typed settings accessors turn values into text and back. The
 * fixture puts a file store of its own in the place of the global wxConfigBase, so accessor calls
 * land in a file the test can read, while Put writes to the store behind the accessors' back.
 * Values written to paths beginning with "-" are kept in a map in memory, yet a reader looks in
 * the store first. The later tests check that the float and folder accessors pass through the
 * virtual string accessors, and that a damaged settings file is still read.
 */
#include "services/GermanNumbers.h"
#include "services/ocApp.h"
#include "support/environment.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <map>
#include <vector>

#include <unistd.h>

namespace
{
// A text-file store, as the program uses, that can also claim typed entries, as a store that
// keeps types would report them.
class TypedStore : public wxFileConfig
{
public:
    explicit TypedStore(const wxString& file)
        : wxFileConfig("oculith", wxEmptyString, file, wxEmptyString, wxCONFIG_USE_LOCAL_FILE)
    {
    }

    // A claimed type changes what is reported, not the stored text, so an entry can call itself an
    // integer and still fail to read as one. Unclaimed names get the base answer, a string for an
    // entry that exists.
    EntryType GetEntryType(const wxString& name) const override
    {
        const auto it = types.find(name);
        return it != types.end() ? it->second : wxFileConfig::GetEntryType(name);
    }

    std::map<wxString, EntryType> types;
};

// Each test gets a fresh store in its own file, so what reaches the disk can be read back.
class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file = octest::MakeTempDir("settings") + "/oculith.conf";
        m_store = new TypedStore(wxString::FromUTF8(m_file.c_str()));
        // Set hands back the former store without deleting it; it is kept for TearDown to put
        // back.
        m_previous = wxConfigBase::Set(m_store);
    }

    // Set returns the store it replaces, here the test's own, so this restores the former one
    // first and then deletes m_store.
    void TearDown() override { delete wxConfigBase::Set(m_previous); }

    void Put(const wxString& path, const wxString& text) { m_store->Write(path, text); }

    std::string FileText()
    {
        m_store->Flush();
        return octest::ReadFile(m_file);
    }

    TypedStore* m_store = nullptr;

private:
    wxConfigBase* m_previous = nullptr;
    std::string m_file;
};
}  // namespace

TEST_F(SettingsStore, StoredTextsDecodeByType)
{
    Put("T/int1", "12abc");
    Put("T/int2", "abc");
    Put("T/int3", "");
    Put("T/int4", "  -7");
    Put("T/bool1", "false");
    Put("T/bool2", "no");
    Put("T/bool3", "true");
    Put("T/bool4", "0");
    Put("T/bool5", "");
    Put("T/colour1", "33023");
    Put("T/colour2", "red");
    Put("T/float1", "3,5");
    Put("T/float2", "1e-07");
    Put("T/float3", "none");

    // Reading stops where the number ends: "12abc" gives 12, and "abc", with no number at its
    // start, gives the default 99. Leading blanks are skipped.
    EXPECT_EQ(app->GetProfileInt("T", "int1", 99), 12);
    EXPECT_EQ(app->GetProfileInt("T", "int2", 99), 99);
    EXPECT_EQ(app->GetProfileInt("T", "int3", 99), 99);
    EXPECT_EQ(app->GetProfileInt("T", "int4", 99), -7);
    // Words are not interpreted: "false" and "no" are true just like "true", and "0" is false.
    EXPECT_TRUE(app->GetProfileBool("T", "bool1", false));
    EXPECT_TRUE(app->GetProfileBool("T", "bool2", false));
    EXPECT_TRUE(app->GetProfileBool("T", "bool3", false));
    EXPECT_FALSE(app->GetProfileBool("T", "bool4", true));
    EXPECT_TRUE(app->GetProfileBool("T", "bool5", true));
    EXPECT_FALSE(app->GetProfileBool("T", "bool5", false));
    // The number holds red in its lowest byte, then green, then blue: 33023 = 255 + 128 * 256 + 0
    // * 65536.
    EXPECT_EQ(app->GetProfileColor("T", "colour1", *wxBLACK), wxColour(255, 128, 0));
    EXPECT_EQ(app->GetProfileColor("T", "colour2", *wxBLUE), *wxBLUE);
    // A comma counts as a decimal point, so text typed by hand in the German manner is understood.
    EXPECT_DOUBLE_EQ(app->GetProfileFloat("T", "float1", 0), 3.5);
    EXPECT_DOUBLE_EQ(app->GetProfileFloat("T", "float2", 0), 1e-07);
    EXPECT_DOUBLE_EQ(app->GetProfileFloat("T", "float3", 7.25), 7.25);
    EXPECT_EQ(app->GetProfileString("T", "missing", "def"), "def");
    EXPECT_EQ(app->GetProfileInt("T", "missing", 4), 4);
    EXPECT_FALSE(m_store->HasEntry("T/missing")) << "a reader never writes its default back";
}

TEST_F(SettingsStore, WrittenTextForms)
{
    app->WriteProfileColor("W", "colour", wxColour(255, 128, 0));
    app->WriteProfileInt("W", "int", -42);
    app->WriteProfileBool("W", "on", true);
    app->WriteProfileBool("W", "off", false);
    app->WriteProfileFloat("W", "f1", 0.1234567);
    app->WriteProfileFloat("W", "f2", 0.0000001);
    app->WriteProfileFloat("W", "f3", 90);
    app->WriteProfileFolderName("W", "folder", "/tmp");

    const std::string file = FileText();
    // Floats keep six significant digits, so 0.1234567 becomes 0.123457, and 90 gets no decimal
    // part; very small ones turn to exponent form.
    for (const char* line : {"colour=33023", "int=-42", "on=1", "off=0", "f1=0.123457", "f2=1e-07",
                             "f3=90", "folder=/tmp/"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " missing in:\n" << file;
    EXPECT_EQ(app->GetProfileColor("W", "colour", *wxBLACK), wxColour(255, 128, 0));
    EXPECT_EQ(app->GetProfileInt("W", "int", 0), -42);
    EXPECT_TRUE(app->GetProfileBool("W", "on", false));
    EXPECT_FALSE(app->GetProfileBool("W", "off", true));
}

TEST_F(SettingsStore, FloatKeepsItsPointUnderAGermanLocale)
{
    GermanNumbers german;
    ASSERT_GERMAN_NUMBERS(german);
    // Formatting by the C locale in force would write "2,5" here; the file must stay readable
    // under another language, so the point is fixed.
    app->WriteProfileFloat("Settings/Blend", "ratio", 2.5);
    app->WriteProfileFloat("-Blend", "ratio", 0.75);
    Put("Settings/Blend/hand", "3,5");
    EXPECT_NE(FileText().find("ratio=2.5\n"), std::string::npos) << FileText();
    EXPECT_DOUBLE_EQ(app->GetProfileFloat("Settings/Blend", "ratio", 0), 2.5);
    EXPECT_DOUBLE_EQ(app->GetProfileFloat("-Blend", "ratio", 0), 0.75);
    EXPECT_DOUBLE_EQ(app->GetProfileFloat("Settings/Blend", "hand", 0), 3.5);
}

TEST_F(SettingsStore, TextsComeBackAsWritten)
{
    ASSERT_TRUE(m_store->IsExpandingEnvVars()) << "the store's default would expand $HOME";
    app->WriteProfileString("Settings/Recent folders", "import", "/photos/$HOME/${USER} 100%");
    app->WriteProfileFolderName("Settings/Recent folders", "project", "/x/$HOME");
    Put("Settings/Recent folders/count", "$HOME");
    // Expansion would replace $HOME when the entry is read, so the reader has to keep the store
    // from expanding for the length of the call.
    EXPECT_EQ(app->GetProfileString("Settings/Recent folders", "import", ""), "/photos/$HOME/${USER} 100%");
    EXPECT_EQ(app->GetProfileFolderName("Settings/Recent folders", "project", ""), "/x/$HOME/");
    EXPECT_EQ(app->GetProfileInt("Settings/Recent folders", "count", 3), 3);
    EXPECT_TRUE(m_store->IsExpandingEnvVars()) << "the store's own setting is left as it was";
}

TEST_F(SettingsStore, PathsJoinSectionAndKey)
{
    app->WriteProfileString("", "a/b", "1");
    app->WriteProfileString("S", "", "2");
    app->WriteProfileString("S2", "k", "3");
    EXPECT_EQ(m_store->Read("a/b", "?"), "1");
    EXPECT_EQ(m_store->Read("S", "?"), "2");
    EXPECT_EQ(m_store->Read("S2/k", "?"), "3");
    EXPECT_EQ(app->GetProfileString("a", "b", "?"), "1");

    // An empty section and a key beginning with "-" is a transient path too.
    app->WriteProfileString("", "-loose", "4");
    EXPECT_EQ(app->GetProfileString("", "-loose", "?"), "4");
    EXPECT_FALSE(m_store->HasEntry("-loose"));
}

TEST_F(SettingsStore, TransientSectionsStayInMemory)
{
    app->WriteProfileInt("-Dialog", "count", 5);
    app->WriteProfileBool("-Dialog", "flag", false);
    app->WriteProfileColor("-Dialog", "colour", wxColour(1, 2, 3));
    app->WriteProfileFloat("-Dialog", "angle", 12.5);
    app->WriteProfileFolderName("-Dialog", "folder", "/pictures");
    app->WriteProfileString("-/Rotate image", "direction", "left");
    // An ordinary entry beside the transient ones proves that the file was written, so the missing
    // names below mean something.
    app->WriteProfileString("Settings/Kept", "visible", "yes");

    EXPECT_EQ(app->GetProfileInt("-Dialog", "count", 0), 5);
    EXPECT_FALSE(app->GetProfileBool("-Dialog", "flag", true));
    EXPECT_EQ(app->GetProfileColor("-Dialog", "colour", *wxBLACK), wxColour(1, 2, 3));
    EXPECT_DOUBLE_EQ(app->GetProfileFloat("-Dialog", "angle", 0), 12.5);
    EXPECT_EQ(app->GetProfileFolderName("-Dialog", "folder", ""), "/pictures/");
    EXPECT_EQ(app->GetProfileString("-/Rotate image", "direction", ""), "left");

    const std::string file = FileText();
    EXPECT_NE(file.find("visible=yes"), std::string::npos) << file;
    EXPECT_EQ(file.find("Dialog"), std::string::npos) << file;
    EXPECT_EQ(file.find("Rotate"), std::string::npos) << file;
    EXPECT_EQ(file.find("count"), std::string::npos) << file;
    EXPECT_FALSE(m_store->HasGroup("-Dialog"));
}

TEST_F(SettingsStore, EmptyTextReadsAsDefaultOnlyInMemory)
{
    app->WriteProfileString("-Empty", "name", "");
    EXPECT_EQ(app->GetProfileString("-Empty", "name", "default"), "default");
    EXPECT_EQ(app->GetProfileFolderName("-Empty", "name", "Pictures"), "Pictures/");
    app->WriteProfileString("Empty", "name", "");
    EXPECT_EQ(app->GetProfileString("Empty", "name", "default"), "");
    EXPECT_EQ(app->GetProfileFolderName("Empty", "name", "Pictures"), "");
    app->WriteProfileInt("-Empty", "bad", 3);
    app->WriteProfileString("-Empty", "bad", "x");  // the map holds text; an int reader finds none
    EXPECT_EQ(app->GetProfileInt("-Empty", "bad", 8), 8);
}

TEST_F(SettingsStore, StoreEntryUnderATransientPathWins)
{
    app->WriteProfileInt("-Hand", "n", 1);
    Put("-Hand/n", "2");
    // The store is asked before the map, so the 2 put in by hand hides the 1 written through the
    // accessor.
    EXPECT_EQ(app->GetProfileInt("-Hand", "n", 0), 2);
}

TEST_F(SettingsStore, FolderNamesEndWithOneSeparator)
{
    Put("F/a", "/Users/me/Pictures");
    Put("F/b", "/Users/me/Pictures/");
    // The separator is added on reading when it is missing, to the default as well; text that
    // already has one is left alone.
    EXPECT_EQ(app->GetProfileFolderName("F", "a", ""), "/Users/me/Pictures/");
    EXPECT_EQ(app->GetProfileFolderName("F", "b", ""), "/Users/me/Pictures/");
    EXPECT_EQ(app->GetProfileFolderName("F", "none", "Pictures"), "Pictures/");
    EXPECT_EQ(app->GetProfileFolderName("F", "none", ""), "");
    app->WriteProfileFolderName("F", "c", "/tmp/");
    EXPECT_EQ(m_store->Read("F/c", "?"), "/tmp/");
}

TEST_F(SettingsStore, TypedEntries)
{
    // The value is stored as text in any case; the next line makes the store claim it as an
    // integer, as a typed store would.
    m_store->Write("N/n", 33023L);
    m_store->types["N/n"] = wxConfigBase::Type_Integer;
    EXPECT_EQ(app->GetProfileInt("N", "n", 0), 33023);
    EXPECT_EQ(app->GetProfileColor("N", "n", *wxBLACK), wxColour(255, 128, 0));
    EXPECT_TRUE(app->GetProfileBool("N", "n", false));
    EXPECT_DOUBLE_EQ(app->GetProfileFloat("N", "n", 0), 33023.0);
    EXPECT_EQ(app->GetProfileString("N", "n", "def"), "def") << "a string reader takes no integer";

    // An integer entry that fails to read gives the default, not the transient value.
    app->WriteProfileString("-N", "i", "7");
    Put("-N/i", "x");
    m_store->types["-N/i"] = wxConfigBase::Type_Integer;
    EXPECT_EQ(app->GetProfileInt("-N", "i", 1), 1);
    EXPECT_EQ(app->GetProfileString("-N", "i", "def"), "7") << "the string reader goes on to the map";

    // A boolean entry serves only the flag reader; the others go on to the map.
    app->WriteProfileInt("-N", "b", 9);
    Put("-N/b", "0");
    m_store->types["-N/b"] = wxConfigBase::Type_Boolean;
    EXPECT_FALSE(app->GetProfileBool("-N", "b", true));
    EXPECT_EQ(app->GetProfileInt("-N", "b", 0), 9);
    // 9 is red 9, green 0, blue 0; the 0 in the store would have given black, the same as the
    // default, so red 9 shows that the map was read.
    EXPECT_EQ(app->GetProfileColor("-N", "b", *wxBLACK), wxColour(9, 0, 0));
}

namespace
{
// Replaces only the string accessors, as a program could.
class StringRecordingApp : public ocApp
{
public:
    wxString GetProfileString(wxString section, wxString key, wxString def) override
    {
        calls.push_back("get " + section + "|" + key + "|" + def);
        // No separator at the end, so the "/replaced/" expected below shows that the folder reader
        // adds it to what the string reader returns.
        return "/replaced";
    }
    void WriteProfileString(wxString section, wxString key, wxString value) override
    {
        calls.push_back("write " + section + "|" + key + "|" + value);
    }

    std::vector<wxString> calls;
};
}  // namespace


// Runs in a child: a second application object takes over the process's globals.
[[noreturn]] void CheckStringAccessorDispatch()
{
    StringRecordingApp* replaced = new StringRecordingApp;  // the child ends below
    ocApp* base = replaced;
    base->WriteProfileFloat("S", "f", 90);
    base->WriteProfileFolderName("S", "d", "/tmp");
    const wxString folder = base->GetProfileFolderName("S", "d", "x");
    base->WriteProfileInt("S", "i", 1);  // not a string accessor's business
    // The values arrive finished, 90 already as text and /tmp with its separator, while the
    // reader's default x is passed on as given. WriteProfileInt leaves no entry.
    const std::vector<wxString> expected = {"write S|f|90", "write S|d|/tmp/", "get S|d|x"};
    for (const wxString& call : replaced->calls)
        fprintf(stderr, "%s\n", static_cast<const char*>(call.utf8_str()));
    _exit(replaced->calls == expected && folder == "/replaced/" ? 0 : 1);
}

TEST(SettingsDispatch, FloatAndFolderAccessorsGoThroughTheStringAccessors)
{
    EXPECT_EXIT(CheckStringAccessorDispatch(), ::testing::ExitedWithCode(0), "");
}

// A settings file edited by hand may hold a group twice: it is read whole, without the toolkit's
// assertion stopping the start-up, and a key written to it survives the next start.
TEST(SettingsFile, AGroupWrittenTwiceIsReadAndKept)
{
    // The group stands on both sides of [Other], so 91 and 57 are both found only if the two parts
    // are merged.
    const octest::SettingsFileSwap file(
        "[Settings/Thumbnails]\nimported width=91\n[Other]\nx=1\n[Settings/Thumbnails]\nimported height=57\n");
    app->WriteProfileInt("Settings/Thumbnails", "computed width", 33);
    // The written key must be on disk before the store is made anew, which stands in for the next
    // start of the program.
    wxConfigBase::Get()->Flush();
    ocApp::CreateConfigStore();
    EXPECT_EQ(app->GetProfileInt("Settings/Thumbnails", "imported width", 0), 91);
    EXPECT_EQ(app->GetProfileInt("Settings/Thumbnails", "imported height", 0), 57);
    EXPECT_EQ(app->GetProfileInt("Settings/Thumbnails", "computed width", 0), 33);
    EXPECT_EQ(app->GetProfileInt("Other", "x", 0), 1);
}

// Lines the toolkit cannot read are left out, and the user hears of them once, in the program's own
// message rather than in the toolkit's log window.
TEST(SettingsFile, UnreadableLinesAreLeftOutWithOneMessage)
{
    // Capture starts before the file is swapped in, and the inner block ends the swap before the
    // capture is read, so output from both steps is included.
    testing::internal::CaptureStderr();
    {
        // Three kinds of bad line: a key given twice, text after a group header, and a value
        // without a key. The header's group still counts, so j is found under H.
        const octest::SettingsFileSwap file("[G]\nk=1\nk=2\n[H] junk\nj=5\n=3\n");
        EXPECT_EQ(app->GetProfileInt("H", "j", 0), 5);
    }
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Some lines of the settings file"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Warning"), std::string::npos) << messages;
}
