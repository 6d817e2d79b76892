// The settings file: changes reach the file in one rename and only when there are changes, the
// store writes itself out when it goes, a disk that stays full is told about once, not at every
// idle moment, and two running copies of the program each change only what they changed.
#include "support/octest.h"

#include "services/Cor_Text.h"
#include "services/ocApp.h"
#include "services/ocSettingsFile.h"
#include "services/ocSettingsStore.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
ino_t Inode(const std::string& path)
{
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

long ReadBack(const std::string& path, const wxString& key)
{
    ocSettingsStore store(wxString::FromUTF8(path));
    return store.ReadLong(key, -1);
}

void LimitFileSize(rlim_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

const char kTold[] = "Could not write";

// Ends the process with the number of times the user was told while the disk was full for two
// flushes, then had room for one, then was full again for two. The messages go into a pipe,
// which the file-size limit does not cut short.
[[noreturn]] void FlushOnAFillingDisk(const std::string& path)
{
    std::signal(SIGXFSZ, SIG_IGN);
    ocSettingsStore store(wxString::FromUTF8(path));
    int messages[2];
    if (pipe(messages) != 0 || dup2(messages[1], 2) < 0)
        _exit(99);
    const rlimit room = [] { rlimit r{}; getrlimit(RLIMIT_FSIZE, &r); return r; }();
    for (const bool full : {true, false, true})
    {
        LimitFileSize(full ? 64 : room.rlim_cur);
        store.Write("Sweep/long", wxString(full ? 4000 : 40, full ? 'x' : 'y'));
        store.Flush();
        if (full)
            store.Flush();
    }
    close(2);
    close(messages[1]);
    std::string told;
    char buffer[4096];
    for (ssize_t n; (n = read(messages[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<size_t>(n));
    int count = 0;
    for (size_t at = told.find(kTold); at != std::string::npos; at = told.find(kTold, at + 1))
        ++count;
    _exit(count);
}
// Changes one running copy makes to its settings, by name.
const std::map<std::string, std::function<void(ocSettingsStore&)>> kChanges = {
    {"tick a tip option", [](ocSettingsStore& s) { s.Write("/Tips/do not show automatically", 1L); }},
    {"move the window", [](ocSettingsStore& s) { s.Write("/Settings/Main window/left", 40L); }},
    {"delete profile P1", [](ocSettingsStore& s) { s.DeleteGroup("/Profiles/P1"); }},
    {"save profile P3", [](ocSettingsStore& s) { s.Write("/Profiles/P3/size", 3L); }},
    {"rename profile P2 to P4",
     [](ocSettingsStore& s) {
         s.SetPath("/Profiles");
         s.RenameGroup("P2", "P4");
         s.SetPath("/");
     }},
    {"delete an option", [](ocSettingsStore& s) { s.DeleteEntry("/Options/units"); }},
};

// Another running copy of the program: it reads the settings file `OCTEST_SETTINGS`, makes the
// change named `OCTEST_CHANGE`, says so with the file `OCTEST_READY`, writes its settings once
// the file `OCTEST_GO` is there and then makes the file `OCTEST_DONE`.
const char kOtherCopy[] = "settings-other-copy";
const octest::Routine kOtherCopyRoutine(kOtherCopy, [] {
    ocSettingsStore store(wxString::FromUTF8(getenv("OCTEST_SETTINGS")));
    kChanges.at(getenv("OCTEST_CHANGE"))(store);
    octest::WriteFile(getenv("OCTEST_READY"), "ready");
    while (!fs::exists(getenv("OCTEST_GO")))
        usleep(10000);
    if (!store.Flush())
        return 1;
    octest::WriteFile(getenv("OCTEST_DONE"), "done");
    return 0;
});

// A running copy that writes `OCTEST_COUNT` settings of its own one by one, each write at once,
// from the moment the file `OCTEST_GO` is there; then it makes the file `OCTEST_DONE`.
const char kBusyCopy[] = "settings-busy-copy";
const octest::Routine kBusyCopyRoutine(kBusyCopy, [] {
    ocSettingsStore store(wxString::FromUTF8(getenv("OCTEST_SETTINGS")));
    while (!fs::exists(getenv("OCTEST_GO")))
        usleep(1000);
    const wxString group = wxString::FromUTF8(getenv("OCTEST_GROUP"));
    bool written = true;
    for (long i = 0; i < atol(getenv("OCTEST_COUNT")); ++i)
    {
        store.Write(group + wxString::Format("/key%ld", i), i);
        written = store.Flush() && written;
    }
    octest::WriteFile(getenv("OCTEST_DONE"), "done");
    return written ? 0 : 1;
});

// A running copy on a file system that keeps no locks: it writes two changes of its settings
// `OCTEST_SETTINGS`, each at once; ends with 0 when both are in the file and the user was told
// once that settings may be lost.
const char kUnlockedCopy[] = "settings-unlocked-copy";
const octest::Routine kUnlockedCopyRoutine(kUnlockedCopy, [] {
    const wxString path = wxString::FromUTF8(getenv("OCTEST_SETTINGS"));
    testing::internal::CaptureStderr();
    ocSettingsStore store(path);
    bool written = true;
    for (long i = 1; i <= 2; ++i)
    {
        store.Write(wxString::Format("/Unlocked/key%ld", i), i);
        written = store.Flush() && written;
    }
    const std::string told = std::regex_replace(testing::internal::GetCapturedStderr(), std::regex("\\s+"), " ");
    std::fprintf(stderr, "%s", told.c_str());
    return written && ReadBack(getenv("OCTEST_SETTINGS"), "/Unlocked/key2") == 2 &&
                   octest::Count(told, "may be lost") == 1
               ? 0
               : 1;
});

const char kBefore[] = "[Tips]\nshown=3\n[Settings/Main window]\nleft=10\ntop=20\n[Options]\nunits=cm\n"
                       "[Profiles/P1]\nsize=1\n[Profiles/P2]\nsize=2\n";
}  // namespace

// Two copies running at once, each with the settings as they were when it started: one makes its
// change and writes, then the other writes its own. Both changes are in the file, and nothing
// else of it changed.
TEST(SettingsFile, TwoRunningCopiesEachChangeOnlyWhatTheyChanged)
{
    struct Case
    {
        const char* first;
        const char* second;
        std::map<std::string, long> expected;  // -1: gone
    };
    const Case cases[] = {
        {"tick a tip option", "move the window",
         {{"/Tips/do not show automatically", 1}, {"/Settings/Main window/left", 40}, {"/Tips/shown", 3}}},
        {"delete profile P1", "save profile P3",
         {{"/Profiles/P1/size", -1}, {"/Profiles/P3/size", 3}, {"/Profiles/P2/size", 2}}},
        {"save profile P3", "delete profile P1",
         {{"/Profiles/P1/size", -1}, {"/Profiles/P3/size", 3}, {"/Profiles/P2/size", 2}}},
        {"rename profile P2 to P4", "save profile P3",
         {{"/Profiles/P2/size", -1}, {"/Profiles/P4/size", 2}, {"/Profiles/P3/size", 3}}},
        {"delete an option", "move the window", {{"/Options/units", -1}, {"/Settings/Main window/left", 40}}},
        {"move the window", "delete an option", {{"/Options/units", -1}, {"/Settings/Main window/left", 40}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.first) + ", then " + c.second);
        const std::string folder = octest::MakeTempDir("settings-copies");
        const std::string path = folder + "/oculith.conf";
        octest::WriteFile(path, kBefore);
        octest::BackgroundRoutine other(kOtherCopy, {{"OCTEST_SETTINGS", path},
                                                     {"OCTEST_CHANGE", c.second},
                                                     {"OCTEST_READY", folder + "/ready"},
                                                     {"OCTEST_GO", folder + "/go"},
                                                     {"OCTEST_DONE", folder + "/done"}});
        ASSERT_TRUE(other.WaitForFile(folder + "/ready"));
        {
            ocSettingsStore store(wxString::FromUTF8(path));
            kChanges.at(c.first)(store);
            ASSERT_TRUE(store.Flush());
        }
        octest::WriteFile(folder + "/go", "go");
        ASSERT_TRUE(other.WaitForFile(folder + "/done"));
        ocSettingsStore store(wxString::FromUTF8(path));
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(store.ReadLong(wxString::FromUTF8(key), -1), value) << key;
        EXPECT_EQ(store.ReadLong("/Settings/Main window/top", -1), 20);
    }
}

// Two copies writing their settings one after the other, as fast as they can, at the same time:
// every setting of each is in the file at the end.
TEST(SettingsFile, RunningCopiesWritingAtOnceLoseNothing)
{
    const std::string folder = octest::MakeTempDir("settings-busy");
    const std::string path = folder + "/oculith.conf";
    octest::WriteFile(path, kBefore);
    const int kCount = 60;
    const std::string groups[] = {"A", "B"};
    std::vector<std::unique_ptr<octest::BackgroundRoutine>> copies;
    for (const std::string& group : groups)
        copies.push_back(std::make_unique<octest::BackgroundRoutine>(
            kBusyCopy, std::map<std::string, std::string>{{"OCTEST_SETTINGS", path},
                                                          {"OCTEST_GO", folder + "/go"},
                                                          {"OCTEST_GROUP", "/" + group},
                                                          {"OCTEST_DONE", folder + "/done" + group},
                                                          {"OCTEST_COUNT", std::to_string(kCount)}}));
    octest::WriteFile(folder + "/go", "go");
    for (size_t i = 0; i < copies.size(); ++i)
        ASSERT_TRUE(copies[i]->WaitForFile(folder + "/done" + groups[i]));
    ocSettingsStore store(wxString::FromUTF8(path));
    for (const char* group : {"/A", "/B"})
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(store.ReadLong(wxString::Format("%s/key%d", group, i), -1), i) << group << i;
    EXPECT_EQ(store.ReadLong("/Profiles/P2/size", -1), 2);
}

TEST(SettingsFile, ChangesReachTheFileInOneRenameAndOnlyWhenThereAreAny)
{
    const std::string folder = octest::MakeTempDir("settings");
    const std::string path = folder + "/oculith.conf";
    {
        ocSettingsStore store(wxString::FromUTF8(path));
        store.Write("Group/number", 12L);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(ReadBack(path, "Group/number"), 12);

        const ino_t written = Inode(path);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(Inode(path), written) << "an unchanged store rewrote its file";

        store.Write("Group/number", 13L);
        store.DeleteGroup("Nothing");
        ASSERT_TRUE(store.Flush());
        EXPECT_NE(Inode(path), written) << "the file was not replaced by a rename";
        EXPECT_EQ(ReadBack(path, "Group/number"), 13);

        store.Write("Group/number", 14L);
    }
    EXPECT_EQ(ReadBack(path, "Group/number"), 14) << "a store that goes writes its changes";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A file edited by hand may hold a sequence the toolkit decodes to no character at all; writing it
// back would stop on the toolkit's assertion. It reads as a replacement character, and the rest of
// the file, its other values and its next write hold.
TEST(SettingsFile, ACharacterNoEncoderCanWriteIsReadAsAReplacementAndTheFileStaysWritable)
{
    const std::string folder = octest::MakeTempDir("settings");
    const std::string path = folder + "/oculith.conf";
    octest::WriteFile(path, "[Group]\nbeyond=a\xF4\x90\x80\x80z\nhalf=a\xED\xA0\x80z\nnumber=7\nname=caf\xC3\xA9\n");
    {
        ocSettingsStore store(wxString::FromUTF8(path));
        EXPECT_EQ(store.Read("Group/beyond", wxString()).ToStdWstring(), L"a\uFFFDz");
        EXPECT_TRUE(Cor_IsUnicode(store.Read("Group/half", wxString())));
        EXPECT_EQ(store.ReadLong("Group/number", -1), 7);
        EXPECT_EQ(store.Read("Group/name", wxString()).ToStdWstring(), L"caf\u00E9");
        store.Write("Group/number", 8L);
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(ReadBack(path, "Group/number"), 8);
    const std::string written = octest::ReadFile(path);
    EXPECT_TRUE(Cor_IsUnicode(wxString::FromUTF8(written.data(), written.size())));
    EXPECT_NE(written.find("name=caf\xC3\xA9"), std::string::npos) << written;
}

TEST(SettingsFile, AFullDiskIsToldOnceUntilAWriteSucceeds)
{
    // The same path in the process that runs this test again up to the flushes.
    const std::string path = octest::Root() + "/settings-full.conf";
    fs::remove(path);
    EXPECT_EXIT(FlushOnAFillingDisk(path), ::testing::ExitedWithCode(2), "");
    ocSettingsStore store(wxString::FromUTF8(path));
    EXPECT_EQ(store.Read("Sweep/long", wxString()), wxString(40, 'y'));
}

// Another running copy keeps the settings folder's turn: a write waits for it a moment at the most
// and says so, the next ones do not wait again, and once the turn is free the settings are written.
TEST(SettingsFile, AnotherCopyKeepingTheTurnHoldsAWriteAMomentAtTheMostAndIsTold)
{
    const std::string folder = octest::MakeTempDir("settings-turn");
    const std::string path = folder + "/oculith.conf";
    octest::WriteFile(path, kBefore);
    const int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    // The other copy gives the turn up after a while, whoever waits for it.
    std::thread giveUp([other] {
        std::this_thread::sleep_for(std::chrono::seconds(6));
        close(other);
    });
    const auto seconds = [](const std::function<void()>& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    ocSettingsStore store(wxString::FromUTF8(path));
    store.Write("/Settings/Main window/left", 40L);
    bool written = true, again = true;
    testing::internal::CaptureStderr();
    const double waited = seconds([&] { written = store.Flush(); });
    const double next = seconds([&] { again = store.Flush(); });
    // Message boxes wrap their text: every run of white space counts as one space.
    const std::string told = std::regex_replace(testing::internal::GetCapturedStderr(), std::regex("\\s+"), " ");
    giveUp.join();
    EXPECT_FALSE(written);
    EXPECT_LT(waited, 4.0);
    EXPECT_FALSE(again);
    EXPECT_LT(next, 0.5);
    EXPECT_EQ(octest::Count(told, "another running copy of the program is writing it"), 1u) << told;
    EXPECT_EQ(ReadBack(path, "/Settings/Main window/left"), 10);

    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadBack(path, "/Settings/Main window/left"), 40);
}

// Where the system keeps no locks, two copies' writes at one moment can lose each other's
// settings: the user is told so once.
TEST(SettingsFile, WithoutLocksTheUserIsToldOnceThatSettingsMayBeLost)
{
    const std::string folder = octest::MakeTempDir("settings-unlocked");
    const std::string path = folder + "/oculith.conf";
    octest::WriteFile(path, kBefore);
    EXPECT_EQ(octest::RunRoutine(kUnlockedCopy,
                                 octest::WithFileCalls({{"OCTEST_SETTINGS", path}, {"OCTEST_NO_LOCKS", "1"}})),
              0);
}

namespace
{
// Every group and entry of a store, from its root, in the order it lists them: "path/" for a group,
// "path/name=value" for an entry. Without `groups` the groups show only in their entries' paths:
// a group that holds nothing may have no line in the file.
std::string Dump(wxConfigBase& store, bool groups = true, const wxString& path = "/")
{
    std::string dump;
    store.SetPath(path);
    wxString name;
    long index = 0;
    std::vector<wxString> entries, subgroups;
    for (bool more = store.GetFirstEntry(name, index); more; more = store.GetNextEntry(name, index))
        entries.push_back(name);
    for (bool more = store.GetFirstGroup(name, index); more; more = store.GetNextGroup(name, index))
        subgroups.push_back(name);
    const wxString prefix = path == "/" ? wxString("/") : path + "/";
    for (const wxString& entry : entries)
        dump += octest::Str(prefix + entry + "=" + store.Read(entry, "<unreadable>")) + "\n";
    for (const wxString& group : subgroups)
    {
        if (groups)
            dump += octest::Str(prefix + group) + "/\n";
        dump += Dump(store, groups, prefix + group);
        store.SetPath(path);
    }
    return dump;
}

// The toolkit's own reading of a settings file, in the letter case rules of a UTF-8 locale, the
// program's after its start.
std::string ToolkitDump(const std::string& bytes, bool groups = true)
{
    const std::string before = setlocale(LC_CTYPE, nullptr);
    setlocale(LC_CTYPE, "C.UTF-8");
    wxLogNull quiet;
    const wxAssertHandler_t assertions = wxSetAssertHandler(nullptr);
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxFileConfig file(in, Cor_HandEditedTextConv());
    file.SetExpandEnvVars(false);
    std::string dump = Dump(file, groups);
    wxSetAssertHandler(assertions);
    setlocale(LC_CTYPE, before.c_str());
    return dump;
}

// The text in lower case, as a UTF-8 locale has it.
std::string Lower(const std::string& text)
{
    const std::string before = setlocale(LC_CTYPE, nullptr);
    setlocale(LC_CTYPE, "C.UTF-8");
    const std::string lower = octest::Str(wxString::FromUTF8(text).Lower());
    setlocale(LC_CTYPE, before.c_str());
    return lower;
}

// A settings file of `lines` lines drawn from what the program writes and what a hand may add:
// comments, groups with odd paths and letter cases, escaped names, quoted and escaped values,
// entries written twice, lines nothing can read, and three kinds of line ends.
std::string RandomSettings(std::mt19937& random, int lines)
{
    const char* const names[] = {"k", "K", "key", "Key", "sp\\ ace", "key\\=with", "t\\[x\\]", "\xC3\xA9t\xC3\xA9",
                                 "\xC3\x89T\xC3\x89", "a\\ ", "", "x;y", "n\\#"};
    const char* const parts[] = {"G", "g", "Settings", "settings", "Main window", "Profiles", "P1", "p1", "..",
                                 "", "x\\]y", " sp ", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"};
    const char* const values[] = {"", "plain", "1", "-40", "\"  quoted \"", "\"a\\\"b\" c\"", "tab\\there",
                                  "back\\\\slash", "trail\\", "\xC3\xBCn\xC3\xAF", "1 ; not a comment",
                                  "\"unclosed", "  spaced  ", "\\n\\r\\t\\\\\\\""};
    const char* const seps[] = {"=", " = ", "\t=", "=  "};
    const char* const others[] = {"; comment", "# comment", "   ; indented", "", "  ", "no equals here",
                                  "[unclosed", "[]", "  =only a value"};
    const char* const ends[] = {"\n", "\n", "\n", "\n", "\r\n", "\r"};
    const auto pick = [&random](const auto& table) { return table[random() % std::size(table)]; };
    std::string text;
    for (int i = 0; i < lines; ++i)
    {
        switch (random() % 6)
        {
        case 0:
        {
            std::string path = pick(parts);
            for (unsigned depth = random() % 3; depth > 0; --depth)
                path += std::string("/") + pick(parts);
            const char* const after[] = {"", "", " ; c", "\t# c", " junk"};
            text += "[" + path + "]" + pick(after);
            break;
        }
        case 1: text += pick(others); break;
        default: text += std::string(random() % 4 == 0 ? "  " : "") + pick(names) + pick(seps) + pick(values);
        }
        text += i + 1 < lines || random() % 2 ? pick(ends) : "";
    }
    return text;
}

// The lines of a text, at any of its line ends.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\n' && text[i] != '\r')
        {
            line += text[i];
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Bytes this process read through the system's read calls so far.
long long BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value)
        if (field == "rchar:")
            return value;
    return -1;
}
}  // namespace

// Files of every kind of line the format has are read as the toolkit reads them. A change written
// back leaves every other line as it was, and the toolkit reads in the file written what the store
// holds after any mix of writes, deletions and renames.
TEST(SettingsFile, ReadsAsTheToolkitReadsAndWritesBackOnlyWhatChanged)
{
    std::mt19937 random(60);
    const std::string folder = octest::MakeTempDir("settings-format");
    const std::string path = folder + "/oculith.conf";
    const wxString newValues[] = {"plain", " leading", "\"quoted\"", "back\\slash", "two\nlines", "tab\there",
                                  wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC"), "", "trailing "};
    for (int file = 0; file < 80; ++file)
    {
        const std::string text = RandomSettings(random, 1 + static_cast<int>(random() % 40));
        SCOPED_TRACE(testing::Message() << "file " << file << ":\n" << text);
        octest::WriteFile(path, text);
        ocSettingsStore store(wxString::FromUTF8(path));
        ASSERT_EQ(Dump(store), ToolkitDump(text));

        // One value changed: its line alone differs.
        std::vector<std::pair<wxString, wxString>> entries;
        std::function<void(const wxString&)> collect = [&](const wxString& group) {
            store.SetPath(group);
            wxString name;
            long index = 0;
            // An entry of no name is read, but a write of no name makes its group.
            for (bool more = store.GetFirstEntry(name, index); more; more = store.GetNextEntry(name, index))
                if (!name.empty())
                    entries.emplace_back(group, name);
            std::vector<wxString> groups;
            for (bool more = store.GetFirstGroup(name, index); more; more = store.GetNextGroup(name, index))
                groups.push_back(group == "/" ? "/" + name : group + "/" + name);
            for (const wxString& g : groups)
                collect(g);
        };
        collect("/");
        store.SetPath("/");
        const wxString value = newValues[random() % std::size(newValues)];
        if (!entries.empty())
        {
            const auto& [group, name] = entries[random() % entries.size()];
            const wxString before = store.Read(group + "/" + name, wxString());
            store.Write(group + "/" + name, value);
            ASSERT_TRUE(store.Flush());
            const std::vector<std::string> was = Lines(text), now = Lines(octest::ReadFile(path));
            ASSERT_EQ(was.size(), now.size());
            size_t changed = 0;
            for (size_t i = 0; i < was.size(); ++i)
                changed += was[i] != now[i];
            EXPECT_EQ(changed, before == value ? 0u : 1u);
        }

        // A mix of changes: the file written reads back as the store holds it.
        for (int change = 0; change < 6; ++change)
        {
            const wxString group = entries.empty() || random() % 3 == 0
                                       ? wxString::Format("/New%d/Sub", static_cast<int>(random() % 2))
                                       : entries[random() % entries.size()].first;
            const wxString name = entries.empty() || random() % 2
                                      ? wxString::Format("n%d", static_cast<int>(random() % 3))
                                      : entries[random() % entries.size()].second;
            switch (random() % 5)
            {
            case 0: store.DeleteEntry(group + "/" + name); break;
            case 1: store.DeleteGroup(group); break;
            case 2:
                store.SetPath(group);
                store.RenameEntry(name, name + "2");
                store.SetPath("..");
                store.RenameGroup(group.AfterLast('/'), group.AfterLast('/') + "R");
                store.SetPath("/");
                break;
            default: store.Write(group + "/" + name, newValues[random() % std::size(newValues)]);
            }
        }
        ASSERT_TRUE(store.Flush());
        const std::string written = octest::ReadFile(path);
        ocSettingsStore again(wxString::FromUTF8(path));
        EXPECT_EQ(ToolkitDump(written), Dump(again));
        // A name takes the letter case of its first line in the file, which may be gone.
        EXPECT_EQ(Lower(ToolkitDump(written, false)), Lower(Dump(store, false)));
    }
}

// A change is written from the settings in memory: the file is not read again, however large.
TEST(SettingsFile, AChangeIsWrittenWithoutReadingTheFileAgain)
{
    const std::string folder = octest::MakeTempDir("settings-read-once");
    const std::string path = folder + "/oculith.conf";
    std::string text;
    for (int i = 0; text.size() < (2u << 20); ++i)
        text += "[Profiles/P" + std::to_string(i) + "]\nsize=" + std::to_string(i) + "\nname=Profile number " +
                std::to_string(i) + "\n";
    octest::WriteFile(path, text);
    ocSettingsStore store(wxString::FromUTF8(path));
    const long long before = BytesRead();
    for (long i = 0; i < 10; ++i)
    {
        store.Write("/Settings/Main window/left", i);
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_LT(BytesRead() - before, static_cast<long long>(text.size()));
    EXPECT_EQ(ReadBack(path, "/Settings/Main window/left"), 9);
    EXPECT_EQ(ReadBack(path, "/Profiles/P100/size"), 100);
}

// A planted file of a few hundred thousand groups in one group is read in time that grows with its
// size, not with the square of its groups; so are the names looked up in it.
TEST(SettingsFile, ManyGroupsAreReadInTimeGrowingWithTheirNumber)
{
    const std::string folder = octest::MakeTempDir("settings-groups");
    const std::string path = folder + "/oculith.conf";
    const int groups = 400000;
    std::string text;
    for (int i = 0; i < groups; ++i)
        text += "[P/" + std::to_string(i * 7919 % groups) + "]\nk=" + std::to_string(i) + "\n";
    octest::WriteFile(path, text);
    const double start = octest::ProcessorSeconds();
    ocSettingsStore store(wxString::FromUTF8(path));
    store.SetPath("/P");
    EXPECT_EQ(store.GetNumberOfGroups(), static_cast<size_t>(groups));
    long found = 0;
    for (int i = 0; i < groups; i += 97)
        found += store.ReadLong(wxString::Format("/P/%d/k", i * 7919 % groups), -1) == i;
    // The toolkit's reader took minutes; this one takes a small part of a second, a few under the
    // sanitizers.
    EXPECT_LT(octest::ProcessorSeconds() - start, 8.0);
    EXPECT_EQ(found, (groups + 96) / 97);
}

// A settings file far larger than any the program writes is not read: the start-up sets it aside
// under a name of its own, with its bytes, and says so; the settings start from their defaults and
// are written anew. One at the largest size read is read. A link there is set aside as the link.
TEST(SettingsFile, AFileFarLargerThanAnyTheProgramWritesIsSetAsideAndTold)
{
    const std::string path = ocSettingsFile().utf8_string();
    const std::string head = "[Settings/Thumbnails]\nimported width=91\n";
    const std::string elsewhere = octest::MakeTempDir("settings-large") + "/linked.conf";
    struct Case
    {
        const char* what;
        size_t size;
        bool link;
        bool setAside;
    };
    const Case cases[] = {
        {"at the largest size read", ocSettingsStore::kLargestFile, false, false},
        {"a byte past it", ocSettingsStore::kLargestFile + 1, false, true},
        {"a link to a file past it", ocSettingsStore::kLargestFile + 1, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        delete wxConfigBase::Set(nullptr);
        for (const std::string& old : {path, path + ".too-large", elsewhere})
            fs::remove(old);
        const std::string file = c.link ? elsewhere : path;
        octest::WriteFile(file, head);
        // The rest of the file holds nothing: sparse on the disk.
        ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(c.size)), 0);
        if (c.link)
            fs::create_symlink(elsewhere, path);
        testing::internal::CaptureStderr();
        ocApp::CreateConfigStore();
        const std::string told = std::regex_replace(testing::internal::GetCapturedStderr(), std::regex("\\s+"), " ");
        EXPECT_EQ(app->GetProfileInt("Settings/Thumbnails", "imported width", 0), c.setAside ? 0 : 91);
        if (!c.setAside)
        {
            EXPECT_EQ(told.find("set aside"), std::string::npos) << told;
            continue;
        }
        EXPECT_EQ(octest::Count(told, "set aside as " + path + ".too-large"), 1u) << told;
        EXPECT_EQ(fs::is_symlink(path + ".too-large"), c.link);
        EXPECT_EQ(fs::file_size(path + ".too-large"), c.size);
        EXPECT_EQ(octest::ReadFile(path + ".too-large").compare(0, head.size(), head), 0);
        app->WriteProfileInt("Settings/Thumbnails", "imported width", 57);
        ASSERT_TRUE(wxConfigBase::Get()->Flush());
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_LT(fs::file_size(path), 1000u);
        EXPECT_EQ(ReadBack(path, "/Settings/Thumbnails/imported width"), 57);
    }
    delete wxConfigBase::Set(nullptr);
    for (const std::string& old : {path, path + ".too-large", elsewhere})
        fs::remove(old);
    ocApp::CreateConfigStore();
}

// A group or an entry renamed keeps its place in the file; a name the file would read back as
// another (a path, no name, a step up, a fixed name) is refused and changes nothing.
TEST(SettingsFile, RenamesTheFileWouldReadBackAsAnotherAreRefused)
{
    const std::string folder = octest::MakeTempDir("settings-renames");
    const std::string path = folder + "/oculith.conf";
    const struct
    {
        bool group;
        const char* to;
        bool renamed;
    } cases[] = {
        {true, "P3", true},  {true, "p4/x", false}, {true, "", false},    {true, "..", false}, {true, ".", false},
        {false, "k2", true}, {false, "a/b", false}, {false, "!k", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.group ? "group P1 to " : "entry size to ") << c.to);
        octest::WriteFile(path, kBefore);
        {
            ocSettingsStore store(wxString::FromUTF8(path));
            store.SetPath(c.group ? "/Profiles" : "/Profiles/P1");
            EXPECT_EQ(c.group ? store.RenameGroup("P1", c.to) : store.RenameEntry("size", c.to), c.renamed);
            ASSERT_TRUE(store.Flush());
        }
        const std::string renamed =
            c.group ? std::string("/Profiles/") + c.to + "/size" : std::string("/Profiles/P1/") + c.to;
        EXPECT_EQ(ReadBack(path, "/Profiles/P1/size"), c.renamed ? -1 : 1);
        if (c.renamed)
            EXPECT_EQ(ReadBack(path, wxString::FromUTF8(renamed)), 1);
        else
            EXPECT_EQ(octest::ReadFile(path), kBefore);
    }
}
