// The rule every writer keeps, proved for each against every planted shape: a save that succeeds
// changes only the file the user named and the files the project owns; one that fails, at
// whatever file call, leaves every name, byte, link and mode as it was and tells the user once,
// naming the file chosen; nothing outside the folder ever changes. Each write runs in a new process
// of this program, first cleanly to count its file calls, then without hard links, and then with
// the k-th write, rename and flush failing in turn for k stepped over that count. Recovery copies
// run against what others may put at their names, and with locks that fail.
#include "writers_support.h"

#include "document/project_support.h"
#include "exporters/ocBmpExport.h"
#include "exporters/ocPngExport.h"
#include "exporters/ocTiffExport.h"
#include "services/Cor_Initialize.h"
#include "services/ocFilesUnderWay.h"
#include "services/ocPreviousFile.h"
#include "services/ocSafeFile.h"
#include "services/ocScratchFolder.h"
#include "support/folder_snapshot.h"
#include "support/octest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

using namespace writers;

namespace
{
// The target is the recovery folder. A copy of either form, then, with `removed`, removed again as
// the document's closing does: true when it was written (and is gone).
bool WriteRecoveryCopy(const std::string& target, bool singleFile, bool removed)
{
    fs::create_directories(target);
    projtest::Recovery on(target);
    projtest::Project project(projtest::Project::In{fs::path(target).parent_path().string()});
    app->m_v4NoFolderProjects = singleFile;
    project.doc->Modify(true);
    project.doc->SaveInTempFile();
    app->m_v4NoFolderProjects = false;
    const std::string copy = projtest::S(project.doc->m_AutoSaveName) + ".ocp";
    const bool copied = !project.doc->m_AutoSaveName.empty() && fs::exists(singleFile ? copy : copy + "/OCP.ocp");
    // A copy that failed keeps its name claimed for the next try; the document closes here, as the
    // program's does, which gives the name back.
    if (!copied || removed)
        project.doc->RemoveTempFile();
    return copied && !(removed && fs::exists(fs::symlink_status(copy)));
}

bool RecoveryCopy(const std::string& target)
{
    return WriteRecoveryCopy(target, false, false);
}

bool SingleFileRecoveryCopy(const std::string& target)
{
    return WriteRecoveryCopy(target, true, false);
}

bool RecoveryCopyRemoved(const std::string& target)
{
    return WriteRecoveryCopy(target, false, true);
}

struct Writer
{
    const char* name;
    // The file the user names, inside the row's folder.
    const char* file;
    Write write;
    // What a complete earlier save left at the target.
    Write previous;
    // Files the write reads, made in the folder before the earlier save.
    std::function<void(const std::string& folder)> prepare = NoInputs;
    // Names, beside the target or inside it, that the writer stages or keeps files under: "%" stands
    // for the target's path.
    std::vector<std::string> staged = {};
    // Whether a failure is told: a recovery copy that cannot be written is tried again unasked.
    bool tells = true;
    // A file the write completes before a later part of it can still fail.
    const char* completed = "";
    // Whether the write takes the target's name as given; a web page is named after its image.
    bool takesTheName = true;
    // The other file of the write that the user sees, which a message may name instead: the image
    // a web page shows.
    const char* alsoNamed = "";
};

void PrintTo(const Writer& w, std::ostream* os)
{
    *os << w.name;
}

const auto kPhotograph = FourthPhotograph(projtest::Project::kWidth, projtest::Project::kHeight);

const Writer kWriters[] = {
    {"project folder", "Pano.ocp", ChangedProject, ProjectFolder, kPhotograph,
     {"%/imported_4.bmp$", "%/imported_5.bmp$", "%/.OCP.ocp.000000.part"}},
    {"single-file project", "Pano.ocp", ChangedSingleFileProject, SingleFileProject, kPhotograph,
     {"%$", "Pano_imported_4.bmp$", "Pano_imported_5.bmp$"}},
    {"archive", "pano.zip", Package, StandIn, Photograph, {"%$"}},
    {"recovery copy", "recovery", RecoveryCopy, RecoveryCopy, NoInputs, {}, false},
    {"jpeg", "pano.jpg", FlatImage<ocExport>(), FlatImage<ocExport>(), NoInputs, {"%.ocprev0"}},
    {"png", "pano.png", FlatImage<ocPngExport>(), FlatImage<ocPngExport>(), NoInputs, {"%.ocprev0"}},
    {"tiff", "pano.tiff", FlatImage<ocTiffExport>(), FlatImage<ocTiffExport>(), NoInputs, {"%.ocprev0"}},
    {"bmp", "pano.bmp", FlatImage<ocBmpExport>(), FlatImage<ocBmpExport>(), NoInputs, {"%.ocprev0"}},
    {"multiple tiff", "pano.tiff", MultipleTiff(9000), MultipleTiff(20000), NoInputs,
     {".pano_1.tiff.000000.part", "pano_2.tiff.ocprev0", ".pano_01.tiff.000000.part"}},
    {"layered", "pano.psd", LayeredImage, LayeredImage, NoInputs, {"%.ocprev0"}},
    {"web page", "pano.html", WebPage, StandIn, PageTemplate, {"%.BAK"}, true, "", false, "pano.jpg"},
    {"web export updating an existing page (with its .BAK)", "pano.html", UpdatedWebPage, EarlierPage, NoInputs,
     {"%.BAK.ocprev0"}, true, "", true, "pano.jpg"},
    // A store whose write failed and was told writes again, silently, when it is closed.
    {"settings", "oculith.conf", Settings, StandIn, NoInputs, {}, true, "oculith.conf"},
};

// The writes of recovery copies, which their own cases run against shapes of their own.
const Writer kRecoveryWriters[] = {
    {"recovery copy", "recovery", RecoveryCopy, RecoveryCopy, NoInputs, {}, false},
    {"single-file recovery copy", "recovery", SingleFileRecoveryCopy, RecoveryCopy, NoInputs, {}, false},
    {"recovery copy removed", "recovery", RecoveryCopyRemoved, RecoveryCopy, NoInputs, {}, false},
};

const Writer& WriterNamed(const std::string& name)
{
    const std::pair<const Writer*, const Writer*> tables[] = {{std::begin(kWriters), std::end(kWriters)},
                                                              {std::begin(kRecoveryWriters), std::end(kRecoveryWriters)}};
    for (const auto& [first, last] : tables)
        for (const Writer* w = first; w != last; ++w)
            if (name == w->name)
                return *w;
    throw std::runtime_error("no writer " + name);
}

// The folder of a row, the place outside it that links point to, and the target.
struct Place
{
    std::string folder;
    std::string outside;
    std::string target;
};

// What a shape planted: paths that are the user's, which no write may change.
typedef std::vector<std::string> Planted;

struct Shape
{
    const char* name;
    std::function<Planted(const Writer&, const Place&)> plant;
    // The name the user gives the target, from the writer's.
    std::function<std::string(const std::string&)> named = [](const std::string& file) { return file; };
};

std::string Staged(const std::string& name, const Place& place)
{
    const size_t at = name.find('%');
    return at == std::string::npos ? place.folder + "/" + name
                                   : name.substr(0, at) + place.target + name.substr(at + 1);
}

Planted Nothing(const Writer&, const Place&)
{
    return {};
}

// Names the program gives its own files, beside the target and inside it.
Planted NamesLikeTheProgramsOwn(const Place& place)
{
    Planted names;
    std::vector<std::string> folders = {place.folder};
    if (fs::is_directory(place.target))
        folders.push_back(place.target);
    for (const std::string& folder : folders)
        for (const char* name : {"IMG_0001.JPG", "imported_9.bmp", "Pano_imported_9.bmp", "pano_9.tiff"})
            names.push_back(folder + "/" + name);
    return names;
}

// The names the writer stages files under, where their folder exists.
Planted StagedNames(const Writer& w, const Place& place)
{
    Planted names;
    for (const std::string& name : w.staged)
    {
        const std::string path = Staged(name, place);
        if (fs::is_directory(fs::path(path).parent_path()))
            names.push_back(path);
    }
    return names;
}

// The user's files under names the program gives its own, beside the target and inside it.
Planted NamedLikeTheProgramsOwn(const Writer&, const Place& place)
{
    const Planted planted = NamesLikeTheProgramsOwn(place);
    for (const std::string& path : planted)
        octest::WriteFile(path, "the user's " + fs::path(path).filename().string());
    return planted;
}

// FIFOs of the user's at every name the writer stages under and at names like the program's own:
// a writer that opened one would wait for good for someone to write to it.
Planted Fifos(const Writer& w, const Place& place)
{
    Planted planted = NamesLikeTheProgramsOwn(place);
    const Planted staged = StagedNames(w, place);
    planted.insert(planted.end(), staged.begin(), staged.end());
    for (const std::string& path : planted)
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    return planted;
}

// Links to a file of the user's outside the folder, at every name the writer stages under, and
// the target itself a link to where its file now lies outside.
Planted LinksOutside(const Writer& w, const Place& place)
{
    Planted planted;
    const std::string precious = place.outside + "/precious";
    octest::WriteFile(precious, "precious");
    planted.push_back(precious);
    for (const std::string& path : StagedNames(w, place))
    {
        fs::create_symlink(precious, path);
        planted.push_back(path);
    }
    if (fs::is_regular_file(fs::symlink_status(place.target)))
    {
        const std::string moved = place.outside + "/" + fs::path(place.target).filename().string();
        fs::rename(place.target, moved);
        fs::create_symlink(moved, place.target);
    }
    return planted;
}

// What a killed save or export of a neighbour whose name begins as the target's does left beside
// it: staged files, one also put in place under its final name, files cut short, a numbered
// set's file, and links to a file of the user's outside under such names.
Planted NeighboursLeftovers(const Writer&, const Place& place)
{
    const std::string neighbour = place.folder + "/" + fs::path(place.target).stem().string() + "_trip";
    const std::string precious = place.outside + "/precious";
    octest::WriteFile(precious, "precious");
    Planted planted = {precious};
    for (const std::string& name : {neighbour + "_imported_1.bmp$", neighbour + "_imported_2.bmp$",
                                    neighbour + "_1.tiff", neighbour + ".ocp$"})
    {
        octest::WriteFile(name, "the neighbour's");
        planted.push_back(name);
    }
    fs::create_hard_link(neighbour + "_imported_2.bmp$", neighbour + "_imported_2.bmp");
    planted.push_back(neighbour + "_imported_2.bmp");
    const std::string folder = fs::path(neighbour).parent_path().string() + "/.";
    const std::string name = fs::path(neighbour).filename().string();
    for (const std::string& part : {folder + name + "_imported_3.bmp.1a2b3c.part", folder + name + "_1.tiff.1a2b3c.part"})
    {
        octest::WriteFile(part, "the neighbour's");
        planted.push_back(part);
    }
    for (const std::string& link : {neighbour + "_imported_4.bmp$", folder + name + ".ocp.4d5e6f.part"})
    {
        fs::create_symlink(precious, link);
        planted.push_back(link);
    }
    return planted;
}

// A photograph of the user's in the project's storage that the project uses where it lies.
Planted OriginalInPlace(const Writer&, const Place& place)
{
    if (fs::path(place.target).extension() != ".ocp")
        return {};
    const std::string storage = fs::is_directory(place.target) ? place.target : place.folder;
    const std::string original = storage + "/IMG_0002.bmp";
    projtest::WriteBmp(original, 3, projtest::Project::kWidth, projtest::Project::kHeight);
    std::unique_ptr<ocPanoramaDoc> doc = projtest::Open(place.target);
    EXPECT_TRUE(doc && projtest::AddPhotograph(*doc, original));
    if (!doc)
        return {original};
    doc->m_ImportedImages.GetLast()->GetData()->m_SaveOption = ImageOptionRecipe;
    EXPECT_TRUE(doc->OnSaveDocument(W(place.target)));
    return {original};
}

std::string UpperCaseExtension(const std::string& file)
{
    std::string named = file;
    for (size_t at = named.rfind('.'); at != std::string::npos && at < named.size(); ++at)
        named[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(named[at])));
    return named;
}

// A name in no encoding of the locale, as a system of another encoding leaves it (Latin-1 bytes).
std::string NotUtf8(const std::string& file)
{
    return "caf\xe9-" + file;
}

// A name of 250 bytes, as 80 CJK characters make it, with the writer's extension: the longest
// that leaves room for a set's numbers, beside which the program's own names must keep within
// the 255 bytes a folder's names may have.
std::string LongName(const std::string& file)
{
    const std::string ext = fs::path(file).extension().string();
    std::string named;
    while (named.size() + 3 + ext.size() <= 250)
        named += "\xe5\x85\xa8";
    return named + std::string(250 - named.size() - ext.size(), 'x') + ext;
}

// A name of the longest a folder holds, 255 bytes: every name the program makes beside it is cut
// to fit, as its staged files' are.
std::string LongestName(const std::string& file)
{
    const std::string named = LongName(file);
    const std::string ext = fs::path(file).extension().string();
    return named.substr(0, named.size() - ext.size()) + std::string(255 - named.size(), 'y') + ext;
}

const Shape kShapes[] = {
    {"plain", Nothing},
    {"named like the program's own", NamedLikeTheProgramsOwn},
    {"original in place", OriginalInPlace},
    {"links outside", LinksOutside},
    {"upper-case extension", Nothing, UpperCaseExtension},
    {"name not in UTF-8", Nothing, NotUtf8},
    {"FIFOs", Fifos},
    {"a neighbour's leftovers", NeighboursLeftovers},
    {"a long name", Nothing, LongName},
    {"the longest name", Nothing, LongestName},
};

// The run's instructions, in its environment.
const char kWriterVariable[] = "OCTEST_WRITER";
const char kTargetVariable[] = "OCTEST_TARGET";
const char kMessagesVariable[] = "OCTEST_MESSAGES";

const char kSave[] = "matrix-save";
const octest::Routine kSaveRoutine(kSave, [] {
    // A write that waits for good (on a FIFO, say) ends the run and fails the row, not the suite.
    alarm(120);
    // The image libraries speak through the program's handlers, as in the program.
    Cor_Initialize();
    testing::internal::CaptureStderr();
    const bool written = WriterNamed(getenv(kWriterVariable)).write(getenv(kTargetVariable));
    // The record of the run is no part of it.
    unsetenv("OCTEST_FAULTS");
    octest::WriteFile(getenv(kMessagesVariable), testing::internal::GetCapturedStderr());
    return written ? 0 : 1;
});

struct Outcome
{
    // 0 written, 1 failed, -1 the run ended otherwise.
    int status = -1;
    std::string messages;
    long counts[3] = {0, 0, 0};
};

// A path as a message names it: the program's name for it, in UTF-8.
std::string Shown(const std::string& path)
{
    return W(path).utf8_string();
}

// A name that only a write cut short may leave behind.
bool LooksLeftOver(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    return name.back() == '$' || (name[0] == '.' && name.size() > 5 && name.substr(name.size() - 5) == ".part") ||
           name.find(".ocprev") != std::string::npos;
}

// Copies the tree at `from` to `to` as it is: links as links, FIFOs made anew (the library's copy
// refuses them).
void CopyTree(const std::string& from, const std::string& to)
{
    fs::create_directory(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
    {
        const std::string target = to + "/" + entry.path().filename().string();
        if (entry.is_fifo() && !entry.is_symlink())
            EXPECT_EQ(mkfifo(target.c_str(), 0600), 0) << target;
        else if (entry.is_directory() && !entry.is_symlink())
            CopyTree(entry.path().string(), target);
        else
            fs::copy(entry.path(), target, fs::copy_options::copy_symlinks);
    }
}

std::string Slug(std::string text)
{
    for (char& c : text)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return text;
}

class Matrix
{
public:
    Matrix(const Writer& w, const Shape& shape) : m_writer(w)
    {
        const std::string root = octest::MakeTempDir("matrix-" + Slug(w.name) + "-" + Slug(shape.name));
        const std::string named = shape.named(w.file);
        m_place = {root + "/folder", root + "/outside", root + "/folder/" + named};
        m_completed = m_place.folder + "/" + (w.completed == std::string(w.file) ? named : w.completed);
        m_pristine = root + "/pristine";
        m_record = root + "/record";
        fs::create_directories(m_place.folder);
        fs::create_directories(m_place.outside);
        fs::create_directories(m_record);
        fs::create_directories(m_pristine);
        w.prepare(m_place.folder);
        EXPECT_TRUE(w.previous(m_place.target)) << "the earlier save";
        m_planted = shape.plant(w, m_place);
        for (const std::string& from : {m_place.folder, m_place.outside})
            CopyTree(from, m_pristine + "/" + fs::path(from).filename().string());
    }

    // Runs the write with `env` on the folder as planted; checks the rule and returns the outcome.
    Outcome Run(const std::map<std::string, std::string>& env)
    {
        // Both as planted, the files outside that links point to too.
        for (const std::string& to : {m_place.folder, m_place.outside})
        {
            fs::remove_all(to);
            CopyTree(m_pristine + "/" + fs::path(to).filename().string(), to);
        }
        const octest::FolderSnapshot before = octest::SnapshotOf(m_place.folder);
        std::map<std::string, std::string> all = env;
        all[kWriterVariable] = m_writer.name;
        all[kTargetVariable] = m_place.target;
        all[kMessagesVariable] = m_record + "/messages";
        all["OCTEST_CALL_COUNTS"] = m_record + "/counts";
        all["OCTEST_FAULTS"] = "1";
        fs::remove(all[kMessagesVariable]);
        fs::remove(all["OCTEST_CALL_COUNTS"]);

        Outcome outcome;
        outcome.status = octest::RunRoutine(kSave, octest::WithFileCalls(all));
        if (fs::exists(all[kMessagesVariable]))
            outcome.messages = octest::ReadFile(all[kMessagesVariable]);
        std::ifstream(all["OCTEST_CALL_COUNTS"]) >> outcome.counts[0] >> outcome.counts[1] >> outcome.counts[2];
        Check(outcome, before, octest::SnapshotOf(m_place.folder, before));
        return outcome;
    }

private:
    void Check(const Outcome& outcome, const octest::FolderSnapshot& before, const octest::FolderSnapshot& after)
    {
        ASSERT_TRUE(outcome.status == 0 || outcome.status == 1) << "the run ended on its own";
        const std::string behind = fs::weakly_canonical(m_place.target).string();
        const std::string& completed = m_completed;
        const std::string completedBehind = fs::weakly_canonical(completed).string();
        for (const std::string& change : octest::Differences(before, after))
        {
            const std::string path = change.substr(0, change.find(": "));
            const bool inside = path.rfind(m_place.folder + "/", 0) == 0;
            const bool user = std::find(m_planted.begin(), m_planted.end(), path) != m_planted.end();
            const bool leftOver = after.count(path) && after.at(path).type != '-' && LooksLeftOver(path);
            if (outcome.status == 1)
            {
                EXPECT_TRUE(*m_writer.completed && (path == completed || path == completedBehind))
                    << "a failed write changed " << change;
            }
            else if (path != behind)
            {
                EXPECT_TRUE(inside && !user && !leftOver) << "a write changed what is not its own: " << change;
            }
        }
        // The message names the file the user chose, or a file named after it (a numbered file of
        // a set, a project's image file), or the other file of the write that the user sees. The
        // files named after a long name carry it cut short: they are known by its beginning, as the
        // file the user chose is.
        const std::string stem = fs::path(m_place.target).stem().string();
        const bool cut = W(stem).length() > 40;
        const std::string namedAfter = m_place.folder + "/" + (cut ? W(stem).Left(40).utf8_string() : stem + "_");
        const std::string alsoNamed = m_place.folder + "/" + m_writer.alsoNamed;
        const size_t told = (cut ? 0 : octest::Count(outcome.messages, Shown(m_place.target))) +
                            octest::Count(outcome.messages, Shown(namedAfter)) +
                            (*m_writer.alsoNamed ? octest::Count(outcome.messages, Shown(alsoNamed)) : 0);
        if (outcome.status == 1 && m_writer.tells)
        {
            EXPECT_EQ(told, 1u) << "told once, naming " << m_place.target << ":\n" << outcome.messages;
        }
        if (!m_writer.tells)
        {
            EXPECT_EQ(outcome.messages, "");
        }
    }

    const Writer& m_writer;
    Place m_place;
    std::string m_completed;
    std::string m_pristine;
    std::string m_record;
    Planted m_planted;
};

// Up to four calls spread over the `n` of a clean run, the first and the last among them.
std::set<long> Steps(long n)
{
    std::set<long> steps;
    for (long i = 0; i < 4 && n > 0; ++i)
        steps.insert(1 + i * (n - 1) / 3);
    return steps;
}

struct SaveMatrix : ::testing::TestWithParam<Writer>
{
};

TEST_P(SaveMatrix, ChangesOnlyItsOwnFilesAndFailsLeavingEverythingAsItWas)
{
    const Writer& w = GetParam();
    const char* const kFaults[] = {"OCTEST_FAIL_WRITE", "OCTEST_FAIL_RENAME", "OCTEST_FAIL_SYNC"};
    for (const Shape& shape : kShapes)
    {
        if (!w.takesTheName && shape.named(w.file) != w.file)
            continue;
        SCOPED_TRACE(shape.name);
        Matrix matrix(w, shape);
        const Outcome clean = matrix.Run({});
        EXPECT_EQ(clean.status, 0) << "a clean run writes:\n" << clean.messages;
        {
            SCOPED_TRACE("no hard links");
            matrix.Run({{"OCTEST_NO_HARD_LINKS", "1"}});
        }
        int failed = 0;
        for (int kind = 0; kind < 3; ++kind)
            for (long k : Steps(clean.counts[kind]))
            {
                SCOPED_TRACE(testing::Message() << kFaults[kind] << "=" << k << " of " << clean.counts[kind]);
                failed += matrix.Run({{kFaults[kind], std::to_string(k)}}).status == 1;
            }
        // The faults reach the writer: a write that fails its first write cannot succeed.
        EXPECT_GT(failed, 0) << clean.counts[0] << " writes, " << clean.counts[1] << " renames, " << clean.counts[2]
                             << " flushes";
    }
}

std::string TestName(const ::testing::TestParamInfo<Writer>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, SaveMatrix, ::testing::ValuesIn(kWriters), TestName);

// The names below `folder`, from it.
std::set<std::string> NamesBelow(const std::string& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// The kills of a write of `n` changes that tell its steps apart: its first changes, one while it
// writes, and every change of its end, where files are put in place one after the other.
std::set<int> KillPoints(int n)
{
    std::set<int> points = {n / 2};
    for (int k = 1; k <= std::min(n, 3); ++k)
        points.insert(k);
    for (int k = std::max(1, n - 15); k <= n; ++k)
        points.insert(k);
    return points;
}

const char kStart[] = "matrix-start";
const octest::Routine kStartRoutine(kStart, [] {
    testing::internal::CaptureStderr();
    ocScratchFolder::RemoveLeftovers();
    octest::WriteFile(getenv(kMessagesVariable), testing::internal::GetCapturedStderr());
    return 0;
});

// Whether the files the write changes (those that differ before it and after a write of it that
// was never killed, leftovers of a cut write aside) are all as before it or all written anew: an
// image never beside the page of another run, a set never of two runs.
bool OneWritesFiles(const octest::FolderSnapshot& before, const octest::FolderSnapshot& written,
                    const octest::FolderSnapshot& now)
{
    const auto at = [](const octest::FolderSnapshot& state, const std::string& path) {
        const auto found = state.find(path);
        return found == state.end() ? octest::EntryState() : found->second;
    };
    std::set<std::string> changed;
    for (const octest::FolderSnapshot* state : {&before, &written})
        for (const auto& [path, entry] : *state)
            if (!LooksLeftOver(path) && !(at(before, path) == at(written, path)))
                changed.insert(path);
    size_t unchanged = 0;
    for (const std::string& path : changed)
        unchanged += at(now, path) == at(before, path);
    return unchanged == 0 || unchanged == changed.size();
}

struct KilledWrite : ::testing::TestWithParam<Writer>
{
};

// A write killed at any step: the next start puts back the files it was putting in place
// together, so that they are one write's, and takes away what an export was writing and keeping
// beside them; the next write of the target, run to its end, leaves the folder as a write never
// killed does, nothing of the killed one beside it, in the folder or in the temporary folder.
TEST_P(KilledWrite, TheNextStartPutsItsFilesBackAndTheNextWriteLeavesNothingOfIt)
{
    const Writer& w = GetParam();
    const std::string root = octest::MakeTempDir("killed-" + Slug(w.name));
    const std::string folder = root + "/folder", pristine = root + "/pristine", target = folder + "/" + w.file;
    fs::create_directories(folder);
    w.prepare(folder);
    ASSERT_TRUE(w.previous(target)) << "the earlier save";
    CopyTree(folder, pristine);
    const octest::FolderSnapshot before = octest::SnapshotOf(folder);
    const std::map<std::string, std::string> env = {{kWriterVariable, w.name},
                                                    {kTargetVariable, target},
                                                    {kMessagesVariable, root + "/messages"},
                                                    {"TMPDIR", root + "/tmp"}};
    const auto restore = [&] {
        for (const std::string& from : {folder, root + "/tmp"})
            fs::remove_all(from);
        CopyTree(pristine, folder);
        fs::create_directories(root + "/tmp");
    };
    restore();
    const octest::ChangeRun clean = octest::RunKilledAtChange(kSave, env, root, 0);
    ASSERT_EQ(clean.status, 0) << octest::ReadFile(root + "/messages");
    ASSERT_EQ(octest::RunRoutine(kStart, env), 0);
    const std::set<std::string> names = NamesBelow(root);
    const std::set<std::string> pristineNames = NamesBelow(pristine);
    const octest::FolderSnapshot written = octest::SnapshotOf(folder);
    for (int k : KillPoints(clean.changes))
    {
        SCOPED_TRACE(testing::Message() << "killed before change " << k << " of " << clean.changes);
        restore();
        ASSERT_TRUE(octest::RunKilledAtChange(kSave, env, root, k).killed);
        ASSERT_EQ(octest::RunRoutine(kStart, env), 0);
        EXPECT_TRUE(OneWritesFiles(before, written, octest::SnapshotOf(folder)))
            << testing::PrintToString(octest::Differences(before, octest::SnapshotOf(folder)));
        // The settings file's own next write takes its leftovers away, under the lock of its folder.
        if (std::string(w.name) != "settings")
            for (const std::string& name : NamesBelow(folder))
                EXPECT_FALSE(LooksLeftOver(name) && !pristineNames.count(name)) << name << " stayed after the start";
        ASSERT_EQ(octest::RunRoutine(kSave, env), 0) << octest::ReadFile(root + "/messages");
        EXPECT_EQ(NamesBelow(root), names);
    }
}

// A web export killed between its image and its page, whose image the user then replaced with a
// file of their own: the next start leaves the user's file and tells that the files may not belong
// together, naming it.
TEST(KilledWebExport, FilesChangedSinceAreLeftAndTold)
{
    const Writer& w = WriterNamed("web page");
    const std::string root = octest::MakeTempDir("killed-web-told");
    const std::string folder = root + "/folder", target = folder + "/" + w.file, image = folder + "/pano.jpg";
    const std::map<std::string, std::string> env = {{kWriterVariable, w.name},
                                                    {kTargetVariable, target},
                                                    {kMessagesVariable, root + "/messages"},
                                                    {"TMPDIR", root + "/tmp"}};
    fs::create_directories(folder);
    w.prepare(folder);
    ASSERT_TRUE(w.previous(target));
    const std::string page = octest::ReadFile(target), picture = octest::ReadFile(image);
    CopyTree(folder, root + "/pristine");
    const auto restore = [&] {
        for (const std::string& from : {folder, root + "/tmp"})
            fs::remove_all(from);
        CopyTree(root + "/pristine", folder);
        fs::create_directories(root + "/tmp");
    };
    restore();
    const int changes = octest::RunKilledAtChange(kSave, env, root, 0).changes;
    bool between = false;
    for (int k = changes; k > 0 && !between; --k)
    {
        restore();
        octest::RunKilledAtChange(kSave, env, root, k);
        between = octest::ReadFile(image) != picture && octest::ReadFile(target) == page;
    }
    ASSERT_TRUE(between) << "no kill left a new image beside the page before";
    octest::WriteFile(image, "the user's own");
    ASSERT_EQ(octest::RunRoutine(kStart, env), 0);
    EXPECT_EQ(octest::ReadFile(image), "the user's own");
    const std::string told = octest::ReadFile(root + "/messages");
    EXPECT_NE(told.find("could not be put back"), std::string::npos) << told;
    EXPECT_NE(told.find(image), std::string::npos) << told;
}

// Another running copy of the program in the middle of an export to the target named by the
// environment: its previous file kept and a fresh file part written beside the target; it says so
// with the file OCTEST_READY and waits to be killed.
const char kLiveExport[] = "matrix-live-export";
const octest::Routine kLiveExportRoutine(kLiveExport, [] {
    const wxString target = W(getenv(kTargetVariable));
    const ocFilesUnderWay underWay({target});
    const ocPreviousFile previous(target);
    ocSafeFile fresh(target);
    if (!previous.Safe() || !fresh.Write("a picture under way", 19) || std::fflush(fresh.Stream()) != 0)
        return 1;
    octest::WriteFile(getenv("OCTEST_READY"), "ready");
    for (;;)
        pause();
});

// The names in `folder` that only a write cut short leaves.
std::set<std::string> LeftOversIn(const std::string& folder)
{
    std::set<std::string> left;
    for (const std::string& name : NamesBelow(folder))
        if (LooksLeftOver(name))
            left.insert(name);
    return left;
}

// A single-file export killed while it writes: the next start takes away the file part written and
// the previous file kept, but never what another running copy is writing beside the same file, nor
// a file of the user's that is only named like one of the program's; where the user removed the file
// meanwhile, its previous file is put back in its place.
TEST(KilledExport, TheStartTakesAwayOnlyItsFilesAndPutsTheFileBackWhereItIsGone)
{
    const Writer& w = WriterNamed("jpeg");
    const std::string root = octest::MakeTempDir("killed-export-copies");
    const std::string folder = root + "/folder", target = folder + "/" + w.file;
    const std::map<std::string, std::string> env = {{kWriterVariable, w.name},
                                                    {kTargetVariable, target},
                                                    {kMessagesVariable, root + "/messages"},
                                                    {"TMPDIR", root + "/tmp"},
                                                    {"OCTEST_READY", root + "/ready"}};
    fs::create_directories(folder);
    fs::create_directories(root + "/tmp");
    ASSERT_TRUE(w.previous(target));
    const std::string picture = octest::ReadFile(target);
    const int changes = octest::RunKilledAtChange(kSave, env, root, 0).changes;
    // Killed half way through writing the new picture.
    const auto killed = [&] {
        EXPECT_TRUE(octest::RunKilledAtChange(kSave, env, root, changes / 2).killed);
        const std::set<std::string> left = LeftOversIn(folder);
        EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.back() == 't'; }), 1)
            << testing::PrintToString(left);
        EXPECT_EQ(left.count(std::string(w.file) + ".ocprev0"), 1u) << testing::PrintToString(left);
        EXPECT_EQ(octest::ReadFile(target), picture);
        return left;
    };

    const std::set<std::string> dead = killed();
    octest::BackgroundRoutine live(kLiveExport, env);
    ASSERT_TRUE(live.WaitForFile(root + "/ready"));
    const std::string users = "." + std::string(w.file) + ".abcdef.part";
    octest::WriteFile(folder + "/" + users, "the user's own");
    std::set<std::string> others = LeftOversIn(folder);
    for (const std::string& name : dead)
        others.erase(name);
    ASSERT_EQ(others.size(), 3u) << testing::PrintToString(others);
    ASSERT_EQ(octest::RunRoutine(kStart, env), 0);
    EXPECT_EQ(LeftOversIn(folder), others);
    EXPECT_EQ(octest::ReadFile(folder + "/" + users), "the user's own");
    EXPECT_EQ(octest::ReadFile(target), picture);
    live.Kill();
    for (const std::string& name : others)
        fs::remove(folder + "/" + name);
    fs::remove_all(root + "/tmp");
    fs::create_directories(root + "/tmp");

    killed();
    fs::remove(target);
    ASSERT_EQ(octest::RunRoutine(kStart, env), 0);
    EXPECT_EQ(LeftOversIn(folder), std::set<std::string>());
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(octest::ReadFile(target), picture);
}

struct MissingFolder : ::testing::TestWithParam<Writer>
{
};

// A target in a folder that does not exist is told the same way by every writer, naming the
// folder, and nothing is written anywhere.
TEST_P(MissingFolder, IsToldByNamingTheFolder)
{
    const Writer& w = GetParam();
    const std::string root = octest::MakeTempDir("missing-" + Slug(w.name));
    const std::string folder = root + "/gone";
    const std::map<std::string, std::string> env = {
        {kWriterVariable, w.name}, {kTargetVariable, folder + "/" + w.file}, {kMessagesVariable, root + "/messages"}};
    EXPECT_EQ(octest::RunRoutine(kSave, env), 1);
    const std::string told = std::regex_replace(octest::ReadFile(root + "/messages"), std::regex("\\s+"), " ");
    EXPECT_EQ(octest::Count(told, "the folder " + Shown(folder + "/") + " does not exist"), 1u) << told;
    EXPECT_FALSE(fs::exists(folder));
}

const Writer kWritersOfNoInputs[] = {
    WriterNamed("jpeg"),          WriterNamed("png"),     WriterNamed("tiff"),     WriterNamed("bmp"),
    WriterNamed("multiple tiff"), WriterNamed("layered"), WriterNamed("settings"),
};

INSTANTIATE_TEST_SUITE_P(EveryWriterOfNoInputs, MissingFolder, ::testing::ValuesIn(kWritersOfNoInputs), TestName);

const Writer kKilledWriters[] = {
    WriterNamed("jpeg"),           WriterNamed("png"),      WriterNamed("tiff"),
    WriterNamed("bmp"),            WriterNamed("multiple tiff"), WriterNamed("layered"),
    WriterNamed("web page"),       WriterNamed("web export updating an existing page (with its .BAK)"),
    WriterNamed("settings"),
};

INSTANTIATE_TEST_SUITE_P(EveryExport, KilledWrite, ::testing::ValuesIn(kKilledWriters), TestName);

// What stands, before a run, at the recovery names of the first numbers: at the copies' (a link to
// a folder of the user's, a link to the user's file), at the locks' (a link, a folder, a FIFO), and
// at a single-file copy's name file and image file (links).
Planted AtTheRecoveryNames(const Writer&, const Place& place)
{
    const std::string file = place.outside + "/precious";
    const std::string folder = place.outside + "/project.ocp";
    octest::WriteFile(file, "precious");
    fs::create_directories(folder);
    octest::WriteFile(folder + "/OCP.ocp", "the user's project");
    const std::string copy = place.target + "/__oc5_";
    fs::create_directory_symlink(folder, copy + "1.ocp");
    fs::create_symlink(file, copy + "2.ocp");
    fs::create_symlink(file, copy + "3.lock");
    fs::create_directories(copy + "4.lock");
    EXPECT_EQ(mkfifo((copy + "5.lock").c_str(), 0600), 0);
    fs::create_symlink(file, copy + "6_Name.txt");
    fs::create_symlink(file, copy + "7_trimmed_1.bmp");
    Planted planted = {file, folder, folder + "/OCP.ocp"};
    for (const char* name : {"1.ocp", "2.ocp", "3.lock", "4.lock", "5.lock", "6_Name.txt", "7_trimmed_1.bmp"})
        planted.push_back(copy + name);
    return planted;
}

struct RecoveryMatrix : ::testing::TestWithParam<Writer>
{
};

// A recovery copy is written, and removed, only under names nothing had, through no link; where no
// lock can be taken (a network home without its lock service) none is written, nothing is left
// behind, and the user is told once.
TEST_P(RecoveryMatrix, TakesOnlyFreeNamesFollowsNoLinkAndTellsWhenLocksFail)
{
    Writer told = GetParam();
    told.tells = true;
    for (const Shape& shape : {Shape{"plain", Nothing}, Shape{"at the recovery names", AtTheRecoveryNames}})
    {
        SCOPED_TRACE(shape.name);
        Matrix matrix(GetParam(), shape);
        const Outcome clean = matrix.Run({});
        EXPECT_EQ(clean.status, 0) << "a clean run writes:\n" << clean.messages;
        SCOPED_TRACE("no locks");
        Matrix withoutLocks(told, shape);
        EXPECT_EQ(withoutLocks.Run({{"OCTEST_NO_LOCKS", "1"}}).status, 1) << "a copy was written without its lock";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRecoveryWrite, RecoveryMatrix, ::testing::ValuesIn(kRecoveryWriters), TestName);
}  // namespace
