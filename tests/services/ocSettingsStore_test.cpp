// The settings file: changes reach the file in one rename and only when there are changes, the
// store writes itself out when it goes, and a disk that stays full is told about once, not at
// every idle moment.
#include "support/octest.h"

#include "services/Cor_Text.h"
#include "services/ocSettingsStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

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
}  // namespace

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
