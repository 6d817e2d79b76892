// Colour profiles: the installed list built from profile files written here with LittleCMS, its
// duplicate rules and look-ups, flattening and reading back, and colour worlds that must move known
// colours to their analytic values.
#include "support/octest.h"
#include "support/pool_threads.h"

#include "image/ocColorProfile.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include "services/Cor_Memory.h"
#include "services/Cor_Trace.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The name given to the built-in sRGB profile. An installed file may carry the same description,
// so tests that need to tell the two apart look at the location type, not the name.
const char* const kBuiltInName = "sRGB IEC61966-2.1";

// ---------------------------------------------------------------------------------------------------
// Profile files

const cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};
const cmsCIExyYTRIPLE kSRGBPrimaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
const cmsCIExyYTRIPLE kWidePrimaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};

cmsHPROFILE NewSRGB()
{
    return cmsCreate_sRGBProfile();
}

// Returns an open handle that the caller must close. The curve can be freed at once because
// LittleCMS stores its own copy in the profile.
cmsHPROFILE NewGray22()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    return profile;
}

// Adobe-RGB-like: sRGB's red and blue, a wider green, pure gamma 2.2.
cmsHPROFILE NewWide()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    // The one curve serves all three channels, so it is freed once.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&kD65, &kWidePrimaries, curves);
    cmsFreeToneCurve(gamma);
    return profile;
}

void Describe(cmsHPROFILE profile, const std::string& description)
{
    // Writing a null tag makes LittleCMS remove it. The result is a profile without a description,
    // which the installed list then names after its file.
    if (description.empty())
    {
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, nullptr);
        return;
    }
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description.c_str());
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

// Consumes the handle: the profile is closed here, so each call needs a newly created one. Parent
// folders are made first, which lets tests name nested paths such as vendor/srgb.icc directly.
std::string SaveProfile(cmsHPROFILE profile, const std::string& description, const std::string& path)
{
    Describe(profile, description);
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsCloseProfile(profile);
    return path;
}

std::string ProfileBytes(cmsHPROFILE profile, const std::string& description)
{
    Describe(profile, description);
    cmsUInt32Number size = 0;
    // With a null buffer LittleCMS only reports the size; the second call fills the string. Like
    // SaveProfile, this closes the handle.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Moves the modification time back, so a larger number means an older file. Setting it explicitly
// keeps the newest-file rule from depending on how quickly the files were written.
void SetAge(const std::string& path, int hours)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hours));
}

// The colour-management lines of the runtime trace that `scenario` writes. The trace reads its
// control file once per process, so the scenario runs in a child process of its own.
std::string Traced(const std::function<void()>& scenario)
{
    // TMPDIR must be set, since std::string cannot be built from a null pointer. The same file
    // serves both ways: it holds the control line before the fork and the trace text afterwards.
    const std::string folder = std::string(getenv("TMPDIR")) + "/oculith-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    const std::string file = folder + "/octrace.txt";
    octest::WriteFile(file, "1000 200 100000\n");  // category 9 only
    // Empties the stdio buffers first; otherwise parent and child would both hold pending output
    // and could write it twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        // The child works on a copy of the parent's memory, so nothing it changes in the profile
        // list comes back. Failed expectations inside the scenario would not reach the parent
        // either, so checks belong on the returned text.
        Cor_TraceStart();
        scenario();
        // Leaves without running exit handlers or the rest of the test program in the child.
        _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string text = octest::ReadFile(file);
    unlink(file.c_str());
    return text;
}

// Every test starts from empty profile folders of its own and a fresh installed list.
class ColorProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // HOME has to be a folder set up for the test run, because both profile folders below it
        // are emptied here and removed again in TearDown.
        const std::string home = getenv("HOME");
        m_local = home + "/.local/share/icc";
        m_color = home + "/.color/icc";
        m_resources = octest::MakeTempDir("resources");
        for (const std::string& folder : {m_local, m_color})
        {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        m_savedResourceFolder = app->m_resourceFolder;
        app->m_resourceFolder = m_resources + "/";
        // Drops the list left by an earlier test. The next look-up or LoadProfiles then reads the
        // folders prepared above.
        ocColorProfile::UnloadProfiles();
    }

    void TearDown() override
    {
        fs::remove_all(m_local);
        fs::remove_all(m_color);
        app->m_resourceFolder = m_savedResourceFolder;
        // The list is unloaded after the folders have been removed and the resource path put back,
        // so the next build cannot see this test's files.
        ocColorProfile::UnloadProfiles();
    }

    // Counts entries in the list as it stands and does not build it, so LoadProfiles or a look-up
    // must come first. The comparison is case-sensitive.
    static int CountNamed(const wxString& name)
    {
        int count = 0;
        for (size_t i = 0; i < ocColorProfile::s_Profile.GetCount(); i++)
            count += ocColorProfile::s_Profile[i].m_UniqueName == name;
        return count;
    }

    // A folder that exists but cannot be read counts as having profiles, because is_empty returns
    // false on an error. That errs towards skipping the test.
    static bool SystemHasProfiles()
    {
        std::error_code error;
        return fs::exists("/usr/share/color/icc", error) && !fs::is_empty("/usr/share/color/icc", error);
    }

    std::string m_local, m_color, m_resources;
    wxString m_savedResourceFolder;
};

// ---------------------------------------------------------------------------------------------------
// The installed list

TEST_F(ColorProfileTest, ListsProfilesOfEveryFolderSortedAfterTheNoProfileEntry)
{
    // The names mix upper and lower case to prove that the order ignores case: alpha, Beta, Mid,
    // nameless, Zeta. The subfolder vendor is searched, whereas a subfolder of the resource folder
    // is not.
    const std::string wide = SaveProfile(NewWide(), "Zeta Wide Test", m_local + "/wide.icc");
    const std::string gray = SaveProfile(NewGray22(), "alpha Gray Test", m_color + "/gray.icm");
    const std::string nested = SaveProfile(NewSRGB(), "Mid sRGB Test", m_local + "/vendor/srgb.icc");
    const std::string resource = SaveProfile(NewWide(), "Beta Resource Test", m_resources + "/res.icc");
    SaveProfile(NewWide(), "Hidden Resource Test", m_resources + "/sub/deep.icc");
    const std::string nameless = SaveProfile(NewWide(), "", m_local + "/nameless.icc");
    octest::WriteFile(m_local + "/notes.txt", "not a profile at all, but long enough to have a header........"
                                              "................................................................");

    ocColorProfile::LoadProfiles();
    const ArrayOfColorProfile& list = ocColorProfile::s_Profile;
    // The empty entry plus five files make six. More are allowed, since profiles installed on the
    // system may join the list.
    ASSERT_GE(list.GetCount(), 6u);
    EXPECT_EQ(list[0].m_UniqueName, "");
    EXPECT_EQ(list[0].m_Location.locType, ocNoProfileLocation);
    // Starts at 2 because entry 0 is the fixed empty profile and takes no part in the order.
    for (size_t i = 2; i < list.GetCount(); i++)
        EXPECT_LE(list[i - 1].m_UniqueName.CmpNoCase(list[i].m_UniqueName), 0) << i;

    const std::pair<const char*, std::string> expected[] = {
        {"Zeta Wide Test", wide},     {"alpha Gray Test", gray}, {"Mid sRGB Test", nested},
        {"Beta Resource Test", resource}, {"nameless.icc", nameless},
    };
    for (const auto& [name, path] : expected)
    {
        SCOPED_TRACE(name);
        ocColorProfile* found = ocColorProfile::FindProfileByUniqueName(name);
        // A failed look-up yields the address of s_NoProfile, not null, so that is the value to
        // test for.
        ASSERT_NE(found, &ocColorProfile::s_NoProfile);
        EXPECT_EQ(found->m_PathName, wxString(path));
        EXPECT_EQ(found->m_Location.locType, cmFileBasedProfile);
        EXPECT_TRUE(found->m_Modified.IsValid());
        EXPECT_EQ(found->ProfileString(), wxString(name) + " [cmFileBasedProfile " + path + "]");
        EXPECT_EQ(ocColorProfile::FindProfileByPathName(path), found);
    }
    EXPECT_EQ(ocColorProfile::FindProfileIndex("Hidden Resource Test"), -1);
    EXPECT_EQ(ocColorProfile::FindProfileIndex("notes.txt"), -1);
}

TEST_F(ColorProfileTest, KeepsTheNewestFileOfADescriptionAndEachFileOnce)
{
    const std::string olderFirst = SaveProfile(NewWide(), "Dup A Test", m_local + "/a.icc");
    const std::string newerSecond = SaveProfile(NewSRGB(), "Dup A Test", m_color + "/a.icc");
    const std::string newerFirst = SaveProfile(NewWide(), "Dup B Test", m_local + "/b.icc");
    const std::string olderSecond = SaveProfile(NewGray22(), "Dup B Test", m_color + "/b.icc");
    // For A the newer file is in the second folder, for B in the first. With both arrangements a
    // rule that merely kept the first or the last file found would fail one of them.
    SetAge(olderFirst, 2);
    SetAge(newerSecond, 1);
    SetAge(newerFirst, 1);
    SetAge(olderSecond, 2);

    ocColorProfile::LoadProfiles();
    EXPECT_EQ(CountNamed("Dup A Test"), 1);
    EXPECT_EQ(ocColorProfile::FindProfileByUniqueName("Dup A Test")->m_PathName, wxString(newerSecond));
    EXPECT_EQ(CountNamed("Dup B Test"), 1);
    EXPECT_EQ(ocColorProfile::FindProfileByUniqueName("Dup B Test")->m_PathName, wxString(newerFirst));

    // The same file offered again, even under another name, is not listed twice.
    const size_t count = ocColorProfile::s_Profile.GetCount();
    // Works on a copy of the entry, since renaming the listed object would alter the list itself.
    // The new name matches no listed description, so only the path can identify the duplicate.
    ocColorProfile again = *ocColorProfile::FindProfileByUniqueName("Dup A Test");
    again.m_UniqueName = "Another Name";
    again.AddProfile();
    EXPECT_EQ(ocColorProfile::s_Profile.GetCount(), count);

    // A profile whose file has gone turns into the empty profile and is never listed.
    ocColorProfile missing;
    missing.m_UniqueName = "Missing Test";
    missing.m_Location.locType = cmPathBasedProfile;
    missing.m_Location.path = m_local + "/gone.icc";
    missing.ReadProfile();
    EXPECT_EQ(missing.m_Location.locType, ocNoProfileLocation);
    EXPECT_EQ(missing.m_UniqueName, "");
    missing.AddProfile();
    EXPECT_EQ(ocColorProfile::s_Profile.GetCount(), count);
}

TEST_F(ColorProfileTest, RefusesCorruptProfileFilesWithTheReasonInTheTrace)
{
    const std::string good = ProfileBytes(NewWide(), "Corrupt Source Test");
    const std::string truncated = m_local + "/truncated.icc";
    // 160 bytes hold the 128-byte header, the 4-byte tag count and two 12-byte table entries, so
    // reading the third entry runs past the end.
    octest::WriteFile(truncated, good.substr(0, 160));
    std::string scrambled = good;
    std::memset(&scrambled[128], 0xFF, 4);  // an absurd tag count
    const std::string absurd = m_local + "/absurd.icc";
    octest::WriteFile(absurd, scrambled);
    SaveProfile(NewWide(), "Healthy Test", m_local + "/healthy.icc");

    ocColorProfile::LoadProfiles();
    EXPECT_NE(ocColorProfile::FindProfileIndex("Healthy Test"), -1);
    for (const std::string& path : {truncated, absurd})
        EXPECT_EQ(ocColorProfile::FindProfileByPathName(path), &ocColorProfile::s_NoProfile) << path;
    EXPECT_EQ(CountNamed("Corrupt Source Test"), 0);

    // Corrupt bytes embedded in an image keep their bytes but make no transform.
    ocColorProfile embedded;
    // A profile from memory keeps its bytes even when they cannot be parsed, so ProfileDataSize
    // still reports the full length; the empty name shows that no description could be read.
    embedded.CopyData(reinterpret_cast<unsigned char*>(scrambled.data()), scrambled.size());
    EXPECT_EQ(embedded.m_Location.locType, cmPtrBasedProfile);
    EXPECT_EQ(embedded.m_UniqueName, "");
    EXPECT_EQ(embedded.ProfileDataSize(), scrambled.size());

    // The trace says which file was refused and why, in the colour library's words.
    const std::string trace = Traced([&] {
        // The child inherits the list already built by the parent, so it must be dropped for the
        // files to be opened, and the refusals traced, again.
        ocColorProfile::UnloadProfiles();
        ocColorProfile::LoadProfiles();
        ocColorProfile again;
        again.CopyData(reinterpret_cast<unsigned char*>(scrambled.data()), scrambled.size());
    });
    EXPECT_NE(trace.find("9.2.0 [Not a usable profile " + truncated + ": Read error"), std::string::npos) << trace;
    EXPECT_NE(trace.find("9.2.0 [Not a usable profile " + absurd + ": Too many tags"), std::string::npos) << trace;
    EXPECT_NE(trace.find("9.2.8 [CMOpenProfile failed"), std::string::npos) << trace;

    ocColorProfile srgb;
    const std::string srgbBytes = ProfileBytes(NewSRGB(), "sRGB Test");
    srgb.CopyData((unsigned char*)srgbBytes.data(), srgbBytes.size());
    // Either end being unusable has to give a null world, so the broken profile is tried as source
    // and then as destination.
    EXPECT_EQ(ocColorProfile::CreateColorTransform(true, &embedded, &srgb, 0), nullptr);
    EXPECT_EQ(ocColorProfile::CreateColorTransform(true, &srgb, &embedded, 0), nullptr);
}

TEST_F(ColorProfileTest, LooksUpByNameIndexAndPath)
{
    SaveProfile(NewWide(), "Lookup Test", m_local + "/lookup.icc");
    EXPECT_EQ(ocColorProfile::FindProfileIndex(""), 0);
    EXPECT_EQ(ocColorProfile::FindProfileName(0), "");
    EXPECT_EQ(ocColorProfile::FindProfileIndex("No Such Profile"), -1);
    EXPECT_EQ(ocColorProfile::FindProfileIndex("lookup test"), -1);  // names are case-sensitive
    EXPECT_EQ(ocColorProfile::FindProfileByUniqueName("No Such Profile"), &ocColorProfile::s_NoProfile);
    EXPECT_EQ(ocColorProfile::FindProfileByPathName(m_local + "/none.icc"), &ocColorProfile::s_NoProfile);
    const int index = ocColorProfile::FindProfileIndex("Lookup Test");
    // Must be above 0, as index 0 is the empty entry.
    ASSERT_GT(index, 0);
    EXPECT_EQ(ocColorProfile::FindProfileName(index), "Lookup Test");
    EXPECT_EQ(ocColorProfile::FindProfileByUniqueName("Lookup Test"), &ocColorProfile::s_Profile[index]);
}

TEST_F(ColorProfileTest, FindsTheStandardSRGBProfileOrTheBuiltInOne)
{
    if (SystemHasProfiles())
        GTEST_SKIP() << "the system's own profiles would take part in the choice";
    struct Case
    {
        std::vector<const char*> installed;
        const char* expected;
        bool builtIn;
    };
    // The choice goes by rank: the standard name, then "sRGB Profile", then the first name in
    // sorted order that begins with srgb in any case, so "srgb alpha" beats "SRGB zeta". "Not
    // sRGB" does not qualify because it only ends with the word, and the built-in profile steps
    // in.
    const Case cases[] = {
        {{"sRGB Profile", "sRGB IEC61966-2.1", "srgb aaa"}, "sRGB IEC61966-2.1", false},
        {{"sRGB Profile", "Aaa sRGB", "srgb aaa"}, "sRGB Profile", false},
        {{"Other", "SRGB zeta", "srgb alpha"}, "srgb alpha", false},
        {{"Other", "Not sRGB"}, kBuiltInName, true},
        {{}, kBuiltInName, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Removes the folder itself; SaveProfile creates it again, and in the last case it stays
        // missing, which must be tolerated.
        fs::remove_all(m_local);
        int n = 0;
        for (const char* name : c.installed)
            SaveProfile(NewSRGB(), name, m_local + "/p" + std::to_string(n++) + ".icc");
        ocColorProfile::UnloadProfiles();
        EXPECT_EQ(ocColorProfile::sRGBProfile(), c.expected);
        const ocColorProfile* found = ocColorProfile::FindProfileByUniqueName(c.expected);
        EXPECT_EQ(found->m_Location.locType, c.builtIn ? cmPtrBasedProfile : cmFileBasedProfile);
        // One entry is the empty profile, and the built-in one is added when nothing suitable is
        // installed: three files give 3 + 1 = 4, two unsuitable ones give 2 + 2 = 4.
        EXPECT_EQ(ocColorProfile::s_Profile.GetCount(), c.installed.size() + (c.builtIn ? 2 : 1));
    }
}

// ---------------------------------------------------------------------------------------------------
// Memory profiles, flattening and copies

TEST_F(ColorProfileTest, FlattensFilesAndReadsBytesBackIdentically)
{
    const std::string path = SaveProfile(NewWide(), "Flat Test", m_local + "/flat.icc");
    const std::string fileBytes = octest::ReadFile(path);
    // A copy is used so that flattening attaches the bytes to this object and leaves the list
    // entry alone.
    ocColorProfile file = *ocColorProfile::FindProfileByUniqueName("Flat Test");
    ASSERT_EQ(file.ProfileDataSize(), fileBytes.size());
    unsigned char* flat = file.ProfileData();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(flat), fileBytes.size()), fileBytes);
    EXPECT_EQ(file.ProfileData(), flat);  // made once

    ocColorProfile copy(file);
    EXPECT_EQ(copy.m_FlatData, nullptr);  // the flattened copy stays with its owner
    EXPECT_EQ(copy.m_PathName, file.m_PathName);
    file.ProfileDataFree();
    EXPECT_EQ(file.m_FlatData, nullptr);
    EXPECT_EQ(file.m_FlatSize, 0u);

    // Read back from memory: same description, same bytes, own storage.
    ocColorProfile copied;
    copied.CopyData(reinterpret_cast<unsigned char*>(const_cast<char*>(fileBytes.data())), fileBytes.size());
    EXPECT_EQ(copied.m_Location.locType, cmPtrBasedProfile);
    EXPECT_EQ(copied.m_UniqueName, "Flat Test");
    EXPECT_EQ(copied.m_PathName, "");
    EXPECT_EQ(copied.LocationString(), "cmPtrBasedProfile");
    ASSERT_EQ(copied.ProfileDataSize(), fileBytes.size());
    EXPECT_NE(copied.ProfileData(), reinterpret_cast<const unsigned char*>(fileBytes.data()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copied.ProfileData()), fileBytes.size()), fileBytes);

    // TakeData adopts the block instead of copying it, which the equal pointer below shows, so it
    // has to come from Cor_Malloc and must not be freed here.
    unsigned char* block = static_cast<unsigned char*>(Cor_Malloc(fileBytes.size()));
    std::memcpy(block, fileBytes.data(), fileBytes.size());
    ocColorProfile taken;
    taken.TakeData(block, fileBytes.size());
    EXPECT_EQ(taken.ProfileData(), block);
    EXPECT_EQ(taken.m_UniqueName, "Flat Test");

    ocColorProfile assigned;
    assigned = taken;
    // Assignment copies memory-based data into a block of its own. A shared pointer would leave
    // two owners for one block.
    EXPECT_NE(assigned.ProfileData(), block);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(assigned.ProfileData()), assigned.ProfileDataSize()), fileBytes);
    // Self-assignment would lose the data if the old block were released before being copied.
    assigned = assigned;
    EXPECT_EQ(assigned.m_UniqueName, "Flat Test");
    EXPECT_EQ(assigned.ProfileDataSize(), fileBytes.size());

    // A file longer than its profile flattens to the profile's own bytes; one shorter than its
    // header claims flattens to nothing.
    const std::string padded = m_color + "/padded.icc";
    octest::WriteFile(padded, fileBytes + std::string(100, 'x'));
    const std::string cut = m_color + "/cut.icc";
    octest::WriteFile(cut, fileBytes.substr(0, fileBytes.size() - 1));
    for (const auto& [path, expected] : {std::make_pair(padded, fileBytes), std::make_pair(cut, std::string())})
    {
        ocColorProfile onDisk;
        onDisk.m_Location.locType = cmPathBasedProfile;
        onDisk.m_Location.path = path;
        onDisk.ReadProfile();
        ASSERT_EQ(onDisk.ProfileDataSize(), expected.size()) << path;
        if (!expected.empty())
        {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(onDisk.ProfileData()), expected.size()), expected);
        }
    }

    ocColorProfile none;
    EXPECT_EQ(none.ProfileData(), nullptr);
    EXPECT_EQ(none.ProfileDataSize(), 0u);
    none.CopyData(nullptr, 0);
    EXPECT_EQ(none.m_Location.locType, ocNoProfileLocation);
}

TEST(ColorProfileText, LocationStringsAndFourCharacterCodes)
{
    struct Case
    {
        short type;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {ocNoProfileLocation, "", "cm???BasedProfile"},
        {cmNoProfileBase, "", "cmNoProfileBase"},
        {cmFileBasedProfile, "/x/y.icc", "cmFileBasedProfile /x/y.icc"},
        {cmFileBasedProfile, "", "cmFileBasedProfile ???"},
        {cmHandleBasedProfile, "", "cmHandleBasedProfile"},
        {cmPtrBasedProfile, "", "cmPtrBasedProfile"},
        {cmPathBasedProfile, "/x/y.icc", "cm???BasedProfile"},
        {7, "", "cm???BasedProfile"},
    };
    for (const Case& c : cases)
    {
        CMProfileLocation location;
        location.locType = c.type;
        location.path = c.path;
        EXPECT_EQ(ocColorProfile::LocationString(&location), c.expected);
    }
    EXPECT_EQ(ocColorProfile::Stringify(static_cast<int>(cmPrinterDeviceClass)), "prtr");
    EXPECT_EQ(ocColorProfile::Stringify(static_cast<int>(cmDisplayDeviceClass)), "mntr");
    // The code is read from the high byte down: 0x41 is A, 0x42 is B, and the zero byte ends the
    // text before the final C.
    EXPECT_EQ(ocColorProfile::Stringify(0x41420043), "AB");
    EXPECT_EQ(ocColorProfile().ProfileString(), " [cm???BasedProfile]");
}

TEST_F(ColorProfileTest, DeviceProfiles)
{
    const ocColorProfile printer(cmPrinterDeviceClass, 0);
    EXPECT_EQ(printer.m_Location.locType, ocNoProfileLocation);

    const ocColorProfile display(cmDisplayDeviceClass, 0);
    EXPECT_EQ(display.m_Location.locType, cmPtrBasedProfile);
    EXPECT_EQ(display.m_UniqueName, kBuiltInName);

    const std::string path = SaveProfile(NewWide(), "Display Test", m_local + "/display.icc");
    app->WriteProfileString("Settings/Color management", "display profile", "Display Test");
    // The setting is read while the object is constructed, so it can be cleared before the checks
    // and does not reach later tests even when one of them fails.
    const ocColorProfile configured(cmDisplayDeviceClass, 0);
    app->WriteProfileString("Settings/Color management", "display profile", "");
    EXPECT_EQ(configured.m_UniqueName, "Display Test");
    EXPECT_EQ(configured.m_PathName, wxString(path));
}

// ---------------------------------------------------------------------------------------------------
// Colour worlds

typedef std::array<double, 9> Matrix;

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    // Matrices are stored row by row, element (r, c) at r * 3 + c. The braces zero the sums before
    // they are accumulated.
    Matrix m{};
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 3; k++)
                m[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
    return m;
}

Matrix Inverse(const Matrix& m)
{
    // Cofactors divided by the determinant, so the matrix must not be singular; primaries that
    // form a real triangle guarantee that. For a diagonal of 2, 4, 5 the determinant is 40 and the
    // first element 4 * 5 / 40 = 0.5.
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
            (m[5] * m[6] - m[3] * m[8]) / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

// Linear RGB to XYZ for primaries and a white point, from their chromaticities.
Matrix RgbToXyz(const cmsCIExyYTRIPLE& p, const cmsCIExyY& white)
{
    const cmsCIExyY prim[3] = {p.Red, p.Green, p.Blue};
    Matrix m{};
    for (int c = 0; c < 3; c++)
    {
        // Each column is a primary's XYZ at luminance 1: X = x / y and Z = (1 - x - y) / y. sRGB
        // red gives 0.64 / 0.33 = 1.939 and 0.03 / 0.33 = 0.091.
        m[0 * 3 + c] = prim[c].x / prim[c].y;
        m[1 * 3 + c] = 1.0;
        m[2 * 3 + c] = (1 - prim[c].x - prim[c].y) / prim[c].y;
    }
    const double w[3] = {white.x / white.y, 1.0, (1 - white.x - white.y) / white.y};
    // Inverted before the columns are scaled: the inverse applied to the white point gives the
    // amount s of each primary, and scaling by it makes RGB (1, 1, 1) land on the white.
    const Matrix inv = Inverse(m);
    for (int c = 0; c < 3; c++)
    {
        const double s = inv[c * 3] * w[0] + inv[c * 3 + 1] * w[1] + inv[c * 3 + 2] * w[2];
        for (int r = 0; r < 3; r++)
            m[r * 3 + c] *= s;
    }
    return m;
}

double SRGBDecode(double v)
{
    // The sRGB curve is a straight line near black and a power above 0.04045; 0.5 decodes to about
    // 0.214.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// sRGB values (0..1) carried into the wide profile analytically: both whites are D65, so the linear
// values only pass through the two primaries matrices.
std::array<double, 3> SRGBToWide(const std::array<double, 3>& in)
{
    const Matrix m = Multiply(Inverse(RgbToXyz(kWidePrimaries, kD65)), RgbToXyz(kSRGBPrimaries, kD65));
    std::array<double, 3> out{};
    for (int r = 0; r < 3; r++)
    {
        double linear = 0;
        for (int c = 0; c < 3; c++)
            linear += m[r * 3 + c] * SRGBDecode(in[c]);
        // Rounding can leave a tiny negative sum, and pow with a fractional exponent would turn
        // that into NaN, so the value is clamped first. Linear 0.715, the red result for pure sRGB
        // red, becomes 0.859, or about 219 of 255.
        out[r] = std::pow(std::clamp(linear, 0.0, 1.0), 1 / 2.2);
    }
    return out;
}

class ColorWorldTest : public ColorProfileTest
{
protected:
    void SetUp() override
    {
        ColorProfileTest::SetUp();
        SaveProfile(NewSRGB(), "World sRGB Test", m_local + "/srgb.icc");
        SaveProfile(NewWide(), "World Wide Test", m_local + "/wide.icc");
        SaveProfile(NewGray22(), "World Gray Test", m_local + "/gray.icc");
        // These point at entries of the installed list, so they last only until UnloadProfiles.
        // The three files are saved before the first look-up, which is what builds the list.
        m_srgb = ocColorProfile::FindProfileByUniqueName("World sRGB Test");
        m_wide = ocColorProfile::FindProfileByUniqueName("World Wide Test");
        m_builtIn = ocColorProfile::FindProfileByUniqueName(ocColorProfile::sRGBProfile());
        ASSERT_NE(m_srgb, &ocColorProfile::s_NoProfile);
        ASSERT_NE(m_wide, &ocColorProfile::s_NoProfile);
        ASSERT_NE(m_builtIn, &ocColorProfile::s_NoProfile);
    }

    // A world for drawing onto the display of the given name (empty: the display's own profile).
    static OpaqueCMWorldRef* Drawing(const ocColorProfile* working, const wxString& display, bool proof,
                                     const wxString& proofing, wxRect rect = wxRect(0, 0, 10, 10))
    {
        // The destination is null because the display name selects it. The rectangle matters too:
        // one that lies on no display gives no world.
        return ocColorProfile::CreateColorTransform(true, working, nullptr, rect, display, 0, proof,
                                                    &ocColorProfile::s_NoProfile, proofing, 1);
    }

    ocColorProfile* m_srgb = nullptr;
    ocColorProfile* m_wide = nullptr;
    ocColorProfile* m_builtIn = nullptr;
};

const std::array<double, 3> kSamples[] = {
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0.5, 0.5, 0.5}, {0.8, 0.4, 0.2}, {0.1, 0.7, 0.9}, {0, 0, 0},
};

TEST_F(ColorWorldTest, SRGBToSRGBIsTheIdentityAtBothDepths)
{
    OpaqueCMWorldRef* world = ocColorProfile::CreateColorTransform(true, m_srgb, m_builtIn, 1);
    ASSERT_NE(world, nullptr);

    // 256 pixels laid out as 16 x 16 with 48-byte rows. Red rises, green falls and blue steps by
    // 7, which is odd, so each channel takes each of the 256 values once.
    std::vector<unsigned char> ramp8(256 * 3);
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            ramp8[i * 3 + c] = static_cast<unsigned char>(c == 0 ? i : c == 1 ? 255 - i : (i * 7) & 255);
    std::vector<unsigned char> out8(ramp8.size());
    EXPECT_TRUE(ocColorProfile::TranslateBitmapBits_8(world, ramp8.data(), 1, 16, 16, 48, out8.data(), 1, 48));
    for (size_t i = 0; i < ramp8.size(); i++)
        ASSERT_NEAR(out8[i], ramp8[i], 1) << i;

    std::vector<unsigned short> ramp16(1024 * 3);
    for (int i = 0; i < 1024; i++)
        for (int c = 0; c < 3; c++)
            ramp16[i * 3 + c] = static_cast<unsigned short>(c == 0 ? i * 64 : c == 1 ? 65535 - i * 64 : (i * 4099) & 65535);
    std::vector<unsigned short> out16 = ramp16;
    // Source and destination are the same buffer, so this also covers conversion in place; ramp16
    // keeps the input for comparison. A row is 1024 * 3 samples * 2 bytes = 6144.
    ocColorProfile::TranslateBitmapBits_16(world, out16.data(), 1, 1024, 1, 6144, out16.data(), 1, 6144);
    for (size_t i = 0; i < ramp16.size(); i++)
        ASSERT_NEAR(out16[i], ramp16[i], 1) << i;
    ocColorProfile::DestroyColorTransform(world);
    EXPECT_EQ(world, nullptr);
}

TEST_F(ColorWorldTest, SRGBIntoTheWideProfileLandsAtTheAnalyticValues)
{
    for (const ocColorProfile* from : {m_srgb, m_builtIn})
    {
        OpaqueCMWorldRef* world = ocColorProfile::CreateColorTransform(true, from, m_wide, 1);
        ASSERT_NE(world, nullptr);
        for (const auto& sample : kSamples)
        {
            const std::array<double, 3> expected = SRGBToWide(sample);
            unsigned char px8[3];
            unsigned short px16[3];
            for (int c = 0; c < 3; c++)
            {
                px8[c] = static_cast<unsigned char>(std::lround(sample[c] * 255));
                px16[c] = static_cast<unsigned short>(std::lround(sample[c] * 65535));
            }
            // Expected bytes are computed from the rounded input, not from the sample. 0.5 becomes
            // 128, which is 0.50196, and the difference would otherwise be counted against the
            // conversion.
            const std::array<double, 3> expected8 = SRGBToWide({px8[0] / 255.0, px8[1] / 255.0, px8[2] / 255.0});
            ocColorProfile::TranslateBitmapBits_8(world, px8, 1, 1, 1, 3, px8, 1, 3);
            ocColorProfile::TranslateBitmapBits_16(world, px16, 1, 1, 1, 6, px16, 1, 6);
            // 16-bit results are compared in linear light: near black the gamma curve magnifies the
            // last bits of the profiles' fixed-point matrices many times.
            for (int c = 0; c < 3; c++)
            {
                EXPECT_NEAR(px8[c], expected8[c] * 255, 1.0) << sample[0] << "," << sample[1] << "," << sample[2];
                EXPECT_NEAR(std::pow(px16[c] / 65535.0, 2.2), std::pow(expected[c], 2.2), 1e-4)
                    << sample[0] << "," << sample[1] << "," << sample[2];
            }
        }
        ocColorProfile::DestroyColorTransform(world);
    }
    // sRGB red shares the wide profile's red primary: it stays a pure red, darker by the luminance ratio.
    OpaqueCMWorldRef* world = ocColorProfile::CreateColorTransform(true, m_srgb, m_wide, 0);
    unsigned char red[3] = {255, 0, 0};
    ocColorProfile::TranslateBitmapBits_8(world, red, 1, 1, 1, 3, red, 1, 3);
    EXPECT_NEAR(red[0], 219, 1);
    EXPECT_LE(red[1], 1);
    EXPECT_LE(red[2], 1);
    ocColorProfile::DestroyColorTransform(world);
}

TEST_F(ColorWorldTest, AWholeImageConvertsTheSameOnOneThreadAsOnMany)
{
    const int width = 900, height = 700;
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
    std::vector<unsigned short> samples(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<unsigned short>((i * 2654435761u) >> 16);
    auto converted = [&](int threads) {
        octest::PoolThreads use(threads);
        OpaqueCMWorldRef* world = ocColorProfile::CreateColorTransform(true, m_srgb, m_wide, 0);
        std::vector<unsigned char> out8(bytes.size());
        std::vector<unsigned short> out16 = samples;
        ocColorProfile::TranslateBitmapBits_8(world, bytes.data(), bitmapRedFirst | bitmapFourBytes, width, height,
                                              width * 4, out8.data(), bitmapRedFirst | bitmapFourBytes, width * 4);
        ocColorProfile::TranslateBitmapBits_16(world, out16.data(), bitmapRedFirst, width, height, width * 6,
                                               out16.data(), bitmapRedFirst, width * 6);
        ocColorProfile::DestroyColorTransform(world);
        return std::make_pair(out8, out16);
    };
    const auto alone = converted(1);
    // Guards against both runs agreeing because neither wrote anything: out8 starts as zeros.
    EXPECT_NE(alone.first, std::vector<unsigned char>(bytes.size()));
    EXPECT_TRUE(alone == converted(4));
}

// ImageMagick, converting the same pixels between the same two files, is the independent reader.
TEST_F(ColorWorldTest, ImageMagickConvertsTheSamePixelsToTheSameValues)
{
    const std::string folder = octest::MakeTempDir("magick");
    // The known colours, and deep shadows, where gamma curves are steepest.
    std::vector<unsigned short> pixels;
    // Scales 0..1 to 2000..62000, keeping the known colours off both ends of the range. The
    // shadows below use 4, 2 and 3 quarters of a level, so 970 gives 970, 485 and 727.
    for (const auto& sample : kSamples)
        for (double v : sample)
            pixels.push_back(static_cast<unsigned short>(std::lround(v * 60000 + 2000)));
    for (int level : {0, 50, 300, 970, 3000})
        for (int share : {4, 2, 3})
            pixels.push_back(static_cast<unsigned short>(level * share / 4));
    std::string ppm = "P6\n" + std::to_string(pixels.size() / 3) + " 1\n65535\n";
    for (unsigned short level : pixels)
    {
        // With a maximum of 65535 a PPM sample takes two bytes, high byte first.
        ppm += static_cast<char>(level >> 8);
        ppm += static_cast<char>(level & 0xFF);
    }
    octest::WriteFile(folder + "/in.ppm", ppm);
    std::string out;
    // The first -profile tags the untagged pixels as sRGB and the second converts them to the wide
    // profile.
    ASSERT_EQ(octest::Run({"convert", folder + "/in.ppm", "-profile", std::string(m_srgb->m_PathName.utf8_str()),
                           "-intent", "Relative", "-profile", std::string(m_wide->m_PathName.utf8_str()), "-depth",
                           "16", "ppm:-"},
                          &out),
              0);
    ASSERT_GE(out.size(), pixels.size() * 2);
    // Counts back from the end, so the length of the header that ImageMagick writes does not
    // matter. 13 pixels take 78 bytes.
    const unsigned char* magick = reinterpret_cast<const unsigned char*>(out.data() + out.size() - pixels.size() * 2);

    OpaqueCMWorldRef* world = ocColorProfile::CreateColorTransform(true, m_srgb, m_wide, 1);
    ASSERT_NE(world, nullptr);
    const int width = static_cast<int>(pixels.size() / 3);
    ocColorProfile::TranslateBitmapBits_16(world, pixels.data(), 1, width, 1, width * 6, pixels.data(), 1, width * 6);
    ocColorProfile::DestroyColorTransform(world);
    for (size_t i = 0; i < pixels.size(); i++)
        EXPECT_NEAR(pixels[i], magick[i * 2] * 256 + magick[i * 2 + 1], 1) << i;
}

TEST_F(ColorWorldTest, MemoryProfilesMatchLikeTheirFiles)
{
    ocColorProfile wide;
    // Flattens the file's profile and copies it, so the two worlds differ in where the bytes come
    // from and must agree exactly, without a tolerance.
    wide.CopyData(m_wide->ProfileData(), m_wide->ProfileDataSize());
    OpaqueCMWorldRef* fromFile = ocColorProfile::CreateColorTransform(true, m_srgb, m_wide, 0);
    OpaqueCMWorldRef* fromMemory = ocColorProfile::CreateColorTransform(true, m_srgb, &wide, 0);
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromMemory, nullptr);
    unsigned char a[] = {200, 100, 50, 10, 250, 128};
    unsigned char b[sizeof a];
    std::memcpy(b, a, sizeof a);
    ocColorProfile::TranslateBitmapBits_8(fromFile, a, 1, 2, 1, 6, a, 1, 6);
    ocColorProfile::TranslateBitmapBits_8(fromMemory, b, 1, 2, 1, 6, b, 1, 6);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    ocColorProfile::DestroyColorTransform(fromFile);
    ocColorProfile::DestroyColorTransform(fromMemory);
}

// Each layout pair, with and without a world: the colours land as the red-first match gives them,
// in the destination's order; a fourth byte is kept, dropped or started at 0; padding is untouched.
TEST_F(ColorWorldTest, BitmapLayoutsAreRearrangedAroundTheMatch)
{
    OpaqueCMWorldRef* world = ocColorProfile::CreateColorTransform(true, m_srgb, m_wide, 0);
    ASSERT_NE(world, nullptr);
    const unsigned char pixels[2][4] = {{200, 100, 50, 77}, {10, 250, 128, 78}};
    unsigned char matched[2][3];
    for (int p = 0; p < 2; p++)
    {
        std::memcpy(matched[p], pixels[p], 3);
        // Each pixel is matched alone in the plain red-first layout. These values are the
        // reference for the layout pairs that use the world.
        ocColorProfile::TranslateBitmapBits_8(world, matched[p], 1, 1, 1, 3, matched[p], 1, 3);
    }

    // In these codes the value 2 means blue first and the value 4 a fourth byte: 1 is RGB, 2 is
    // BGR, 5 is RGB and 6 is BGR with the extra byte.
    const int formats[] = {1, 2, 5, 6};
    for (OpaqueCMWorldRef* w : {world, static_cast<OpaqueCMWorldRef*>(nullptr)})
        for (int srcFormat : formats)
            for (int dstFormat : formats)
                for (bool inPlace : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << (w ? "world " : "no world ") << srcFormat << "->" << dstFormat
                                                    << (inPlace ? " in place" : ""));
                    const int sn = srcFormat & 4 ? 4 : 3, dn = dstFormat & 4 ? 4 : 3;
                    // Two padding bytes make a source row of three-byte pixels 2 * 3 + 2 = 8
                    // bytes, just enough for two four-byte pixels, so widening in place fits the
                    // row. Separate destinations get 3 padding bytes, so the two row lengths
                    // differ.
                    const int srcRow = 2 * sn + 2, dstRow = inPlace ? srcRow : 2 * dn + 3;
                    std::vector<unsigned char> src(2 * std::max(srcRow, dstRow), 0xEE);
                    for (int y = 0; y < 2; y++)  // the same two pixels on both rows
                        for (int p = 0; p < 2; p++)
                        {
                            unsigned char* s = &src[y * srcRow + p * sn];
                            const bool blue = srcFormat & 2;
                            s[0] = pixels[p][blue ? 2 : 0];
                            s[1] = pixels[p][1];
                            s[2] = pixels[p][blue ? 0 : 2];
                            if (sn == 4)
                                s[3] = pixels[p][3];
                        }
                    std::vector<unsigned char> separate(2 * dstRow, 0xEE);
                    unsigned char* dst = inPlace ? src.data() : separate.data();
                    ocColorProfile::TranslateBitmapBits_8(w, src.data(), srcFormat, 2, 2, srcRow, dst, dstFormat, dstRow);
                    for (int y = 0; y < 2; y++)
                        for (int p = 0; p < 2; p++)
                        {
                            const unsigned char* d = dst + y * dstRow + p * dn;
                            // Without a world the colours must come through unchanged and are only
                            // reordered.
                            const unsigned char* colour = w ? matched[p] : pixels[p];
                            const bool blue = dstFormat & 2;
                            EXPECT_EQ(d[0], colour[blue ? 2 : 0]);
                            EXPECT_EQ(d[1], colour[1]);
                            EXPECT_EQ(d[2], colour[blue ? 0 : 2]);
                            if (dn == 4)
                            {
                                EXPECT_EQ(d[3], sn == 4 ? pixels[p][3] : 0);
                            }
                        }
                    // Checked for separate buffers only, because in place a row widened to four
                    // bytes uses up the padding of the source.
                    if (!inPlace)
                    {
                        EXPECT_EQ(separate[2 * dn], 0xEE);  // the padding after the first row
                    }
                }
    ocColorProfile::DestroyColorTransform(world);

    unsigned short samples[] = {1, 2, 3, 4, 5, 6, 0xEEEE};
    unsigned short copied[] = {0, 0, 0, 0, 0, 0, 0xEEEE};
    // Rows are 8 bytes, four samples, of which the single pixel uses three. Entry 3 is padding, so
    // it stays 0 in the result and does not take the 4 from the source.
    ocColorProfile::TranslateBitmapBits_16(nullptr, samples, 1, 1, 2, 8, copied, 1, 8);
    EXPECT_EQ(std::vector<unsigned short>(copied, copied + 7), std::vector<unsigned short>({1, 2, 3, 0, 5, 6, 0xEEEE}));
}

TEST_F(ColorWorldTest, DrawingWorldsGoToTheDisplayAndThroughTheProofingProfile)
{
    // Without proofing an sRGB working space on the built-in display profile changes nothing.
    OpaqueCMWorldRef* plain = Drawing(m_srgb, "", false, "");
    ASSERT_NE(plain, nullptr);
    unsigned char red[3] = {255, 0, 0};
    ocColorProfile::TranslateBitmapBits_8(plain, red, 1, 1, 1, 3, red, 1, 3);
    EXPECT_NEAR(red[0], 255, 1);
    EXPECT_LE(red[1] + red[2], 2);
    ocColorProfile::DestroyColorTransform(plain);

    // Proofing on a grey device shows every colour as a grey.
    OpaqueCMWorldRef* proofed = Drawing(m_srgb, "World sRGB Test", true, "World Gray Test");
    ASSERT_NE(proofed, nullptr);
    unsigned char colours[] = {255, 0, 0, 0, 0, 255, 40, 200, 90};
    ocColorProfile::TranslateBitmapBits_8(proofed, colours, 1, 3, 1, 9, colours, 1, 9);
    for (int p = 0; p < 3; p++)
    {
        EXPECT_NEAR(colours[p * 3], colours[p * 3 + 1], 2) << p;
        EXPECT_NEAR(colours[p * 3 + 2], colours[p * 3 + 1], 2) << p;
    }
    EXPECT_GT(colours[0 * 3 + 1], colours[1 * 3 + 1]);  // red is lighter than blue
    ocColorProfile::DestroyColorTransform(proofed);

    // Every missing piece gives no world.
    EXPECT_EQ(ocColorProfile::CreateColorTransform(false, m_srgb, nullptr, wxRect(0, 0, 10, 10), "", 0, false,
                                                   nullptr, "", 0),
              nullptr);
    EXPECT_EQ(Drawing(&ocColorProfile::s_NoProfile, "", false, ""), nullptr);
    EXPECT_EQ(Drawing(m_srgb, "No Such Display", false, ""), nullptr);
    EXPECT_EQ(Drawing(m_srgb, "", false, "", wxRect(-100000, -100000, 10, 10)), nullptr);
    EXPECT_EQ(Drawing(m_srgb, "", true, ""), nullptr);  // proofing on a printer without a profile
    EXPECT_EQ(Drawing(m_srgb, "", true, "No Such Proof"), nullptr);
}

TEST_F(ColorWorldTest, LoadingWorldsNeedTwoProfiles)
{
    // Both profiles are usable here; the false in front is enough to get no world.
    EXPECT_EQ(ocColorProfile::CreateColorTransform(false, m_srgb, m_wide, 0), nullptr);
    EXPECT_EQ(ocColorProfile::CreateColorTransform(true, m_srgb, &ocColorProfile::s_NoProfile, 0), nullptr);
    EXPECT_EQ(ocColorProfile::CreateColorTransform(true, &ocColorProfile::s_NoProfile, m_wide, 0), nullptr);

    // Red, green and blue pixels cannot be matched into a grey device.
    const ocColorProfile* gray = ocColorProfile::FindProfileByUniqueName("World Gray Test");
    EXPECT_EQ(ocColorProfile::CreateColorTransform(true, m_srgb, gray, 0), nullptr);
    // The pointers stay valid in the forked child, which has a copy of the list. The world is
    // requested again there because the trace is started in the child.
    const std::string trace = Traced([&] { ocColorProfile::CreateColorTransform(true, m_srgb, gray, 0); });
    EXPECT_NE(trace.find("9.3.14 [NCWConcatColorWorld failed"), std::string::npos) << trace;
    // Destroying a null world must do nothing, so callers can release whatever
    // CreateColorTransform returned without a check.
    OpaqueCMWorldRef* none = nullptr;
    ocColorProfile::DestroyColorTransform(none);
    EXPECT_EQ(none, nullptr);
}
}  // namespace
