// Every number the project reader reads, at hostile values and at the ends of what the user can
// make. The cases come from the reader itself: a full project (stitched, cropped, sharpened,
// resized, filtered, with seams and hotspots that link to web pages) is read once while the
// reader's number watch lists every place a number is read, and each place is then set in turn to
// the ends of the integers, zero, -1, no number, the infinities and the largest reals. Each case
// opens the project, shows every image with its decorations, edits the crop, moves a seam,
// stitches two photographs and saves, in bounded time and memory. A number read at a place the
// listing did not meet fails the sweep, so a field added to any record joins it by being read.
//
// A place whose field the reader brings into a range of the settings range table, the table the
// dialogs take their bounds from, is also set to each end of that range: the project is saved and
// opened again as the program saves and opens it, and must come back number for number (the
// place as it was set, unless its record computes it afresh) and picture for picture.
#include "stitched_support.h"

#include "decorations/test_window.h"
#include "support/watchdog.h"

#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSeam.h"
#include "dialogs/ocProgress.h"
#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "services/ocApp.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"
#include "stages/ocFilterImage.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/mstream.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace stitchtest;

namespace
{
const char* const kWorker = "number sweep worker";
constexpr int kWorkers = 2;
// A case takes milliseconds; far more is a hang.
constexpr std::chrono::seconds kCaseLimit(30);
// Room a case may take beyond what the worker holds when it starts: far more than the small
// project needs, far less than an allocation sized by a hostile number.
constexpr rlim_t kCaseMemory = 3ull << 30;
// Two photographs, as small as still leaves them overlapping, so that the steps of the thousands
// of cases take little time.
constexpr int kPhotoWidth = 40;
constexpr int kPhotoHeight = 24;

// Where a number is read: its record's class and its place among that record's numbers.
struct Place
{
    std::string record;
    int index;
    bool real;

    bool operator<(const Place& o) const { return std::tie(record, index) < std::tie(o.record, o.index); }
    bool operator==(const Place& o) const { return record == o.record && index == o.index; }
    std::string Name() const { return record + " #" + std::to_string(index); }
};

// What a case sets the number to; integers take the first four.
const double kHostile[] = {INT_MIN, -1, 0, INT_MAX, std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308};
constexpr int kHostileIntegers = 4;

// The range a reader brings a place's field into.
struct Range
{
    double low;
    double high;
};

struct Case
{
    Place place;
    double value;
    std::string Name() const
    {
        std::ostringstream s;
        s << place.Name() << " at " << value;
        return s.str();
    }
};

// The reader's watch, for as long as this lives.
class Watching
{
public:
    explicit Watching(std::function<void(ocNumberRead&)> watch) { ocProjectFile::s_NumberWatch = std::move(watch); }
    ~Watching() { ocProjectFile::s_NumberWatch = nullptr; }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;
};

Place PlaceOf(const ocNumberRead& read)
{
    return Place{projtest::S(wxString(read.record)), read.index, read.real};
}

// The number read at the case's place takes the case's value.
void SetAt(ocNumberRead& number, const Case& c)
{
    if (!(PlaceOf(number) == c.place))
        return;
    if (number.real)
        number.value = c.value;
    else
        number.integer = static_cast<long long>(c.value);
}

// The ranges the reader brings fields into, for as long as this lives, by the field's address.
class KeepWatching
{
public:
    explicit KeepWatching(std::function<void(const void*, double, double)> watch)
    {
        ocSettingRange::s_KeepWatch = std::move(watch);
    }
    ~KeepWatching() { ocSettingRange::s_KeepWatch = nullptr; }
    KeepWatching(const KeepWatching&) = delete;
    KeepWatching& operator=(const KeepWatching&) = delete;
};

// Every number a project file holds, place by place in the order read.
typedef std::vector<std::pair<Place, double>> Numbers;

// The numbers at `place`, in the order read.
std::vector<double> At(const Numbers& numbers, const Place& place)
{
    std::vector<double> values;
    for (const auto& [at, value] : numbers)
        if (at == place)
            values.push_back(value);
    return values;
}

// Where two lists of numbers first differ; empty when they do not.
std::string FirstDifference(const Numbers& a, const Numbers& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!(a[i].first == b[i].first) || !(a[i].second == b[i].second))
        {
            std::ostringstream s;
            s << a[i].first.Name() << " " << a[i].second << " then " << b[i].first.Name() << " " << b[i].second;
            return s.str();
        }
    return a.size() == b.size() ? std::string() : "a count of " + std::to_string(a.size()) + " then " +
                                                      std::to_string(b.size());
}

// The project saved as the program saves it, as one file.
bool SaveAlone(ocPanoramaDoc& doc, const std::string& path)
{
    app->m_v4NoFolderProjects = true;
    const bool saved = doc.OnSaveDocument(projtest::W(path));
    app->m_v4NoFolderProjects = false;
    return saved;
}

// A stitched project of small photographs with a perspective crop of its panorama, the three
// stages of the crop, the seams its render made, and hotspots of three shapes linking to pages;
// saved as one file at `path`, every computed picture as its recipe.
void MakeFullProject(const std::string& path)
{
    Stitched s(Plane{"swing", FilmPlaneSwing, true, 0}, 2, kPhotoWidth, kPhotoHeight);
    ocPanoramaDoc& doc = *s.doc;
    auto stage = [&](ocImage* image, const char* type) {
        image->m_Type = type;
        image->SetDocument(&doc);
        image->SetColor(&doc.m_ColorCorrection);
        doc.AddImageToList(image, &doc.m_ResultImages);
        return image;
    };
    auto* crop = static_cast<ocCropImage*>(stage(new ocCropImage(s.panorama), "cropped"));
    ListOfDecorations rects;
    rects.DeleteContents(true);
    rects.Append(new ocCropRect(CropRectPerspective, Vector2(6, 12), Vector2(60, 12), 6, 7));
    crop->SetDecorations(&rects);
    EXPECT_TRUE(crop->CreateFromDecorations(crop->GetDecorations()));
    auto* sharpened = new ocUnsharpImage(crop);
    sharpened->SetWidthAndHeight(crop->m_Width, crop->m_Height);
    stage(sharpened, "sharpened");
    stage(new ocResampledImage(crop, 40, 0, true, AspectWidth, "resized", 0, 0), "resized");
    auto* filtered = new ocFilterImage(crop);
    filtered->SetWidthAndHeight(crop->m_Width, crop->m_Height);
    filtered->SetStyle(FilterKernel5x5);
    stage(filtered, "filtered");

    const char* const pages[] = {"https://example.org/a.html", "pages/b.html", "#c"};
    ocDecoration* shapes[] = {new ocRectDecoration(4, 4, 30, 20), new ocPolygonDecoration, new ocRectDecoration(50, 8, 60, 30)};
    static_cast<ocPolygonDecoration*>(shapes[1])->AddPoint(Vector2(70, 5));
    static_cast<ocPolygonDecoration*>(shapes[1])->AddPoint(Vector2(90, 10));
    static_cast<ocPolygonDecoration*>(shapes[1])->AddPoint(Vector2(80, 30));
    for (int i = 0; i < 3; ++i)
    {
        auto* hotspot = new ocHotspot;
        hotspot->SetName(wxString::Format("spot %d", i));
        hotspot->SetURL(pages[i]);
        shapes[i]->SetHotspot(hotspot);
        s.panorama->AddTailHotspot(shapes[i]);
    }
    // Every computed picture is kept as its recipe, so that opening computes each again from the
    // numbers read.
    for (ocImage* image : doc.m_AllImages)
        if (image->m_Computed)
            image->SetSaveOption(ImageOptionRecipe);
    EXPECT_TRUE(SaveAlone(doc, path));
}

// A window that shows an image as the result of its panorama, as the image window does.
class ShowingWindow : public dectest::TestWindow
{
public:
    using dectest::TestWindow::TestWindow;
    ocImage* GetResultImage() override { return current; }
};

class Worker
{
public:
    explicit Worker(const std::string& path) : m_Path(path), m_Bytes(octest::ReadFile(path))
    {
        dectest::InitializeCursorsAndPens();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "sweep", wxPoint(0, 0), wxSize(300, 200));
        m_Window = new ShowingWindow(m_Frame);
    }
    ~Worker() { m_Frame->Destroy(); }

    // Every place the unchanged project reads a number at, and the range the reader brings the
    // field of each such place into where it does.
    std::set<Place> List(std::map<Place, Range>* ranges = nullptr)
    {
        std::set<Place> places;
        std::map<const void*, Place> readInto;
        Watching watch([&](ocNumberRead& read) {
            places.insert(PlaceOf(read));
            if (read.field)
                readInto.insert_or_assign(read.field, PlaceOf(read));
        });
        KeepWatching keep([&](const void* field, double low, double high) {
            const auto found = readInto.find(field);
            if (ranges && found != readInto.end())
                ranges->insert_or_assign(found->second, Range{low, high});
        });
        EXPECT_TRUE(Open(m_Bytes, m_Path));
        return places;
    }

    // Every number of the project at `path` once it is opened and saved again as the program opens
    // and saves it: as it keeps them, the numbers it works out afresh among them.
    static Numbers Resaved(const std::string& path, const std::string& folder)
    {
        std::unique_ptr<ocPanoramaDoc> opened = projtest::Open(path);
        const std::string again = folder + "/unchanged.ocp";
        EXPECT_TRUE(opened && SaveAlone(*opened, again));
        return NumbersOf(again);
    }

    // Every number the project file at `path` holds.
    static Numbers NumbersOf(const std::string& path)
    {
        Numbers numbers;
        Watching watch([&](ocNumberRead& read) {
            numbers.emplace_back(PlaceOf(read), read.real ? read.value : static_cast<double>(read.integer));
        });
        EXPECT_TRUE(Open(octest::ReadFile(path), path));
        return numbers;
    }

    // One case; what went wrong, empty when nothing did. `met` gains the places read.
    std::string Run(const Case& c, std::set<Place>& met)
    {
        std::unique_ptr<ocPanoramaDoc> doc;
        std::set<Place> read;
        {
            Watching watch([&](ocNumberRead& number) {
                read.insert(PlaceOf(number));
                SetAt(number, c);
            });
            testing::internal::CaptureStderr();
            doc = Open(m_Bytes, m_Path);
            const std::string told = testing::internal::GetCapturedStderr();
            if (!doc)
                return told.empty() ? "refused without a word" : std::string();
        }
        met.insert(read.begin(), read.end());
        Show(*doc);
        EditCrop(*doc);
        MoveSeam(*doc);
        Stitch(*doc);
        wxMemoryOutputStream out;
        doc->SaveObject(out);
        return std::string();
    }

    // One case at an end of its place's range: the project opened with the place at that value,
    // saved and opened again as the program saves and opens it. What went wrong, empty when
    // nothing did: the place not holding the value once saved, unless its record works it out
    // afresh as it does in the unchanged project (`unchanged`, as Resaved gives it); any number of
    // the saved project changed by the second save; a picture that the project opened again
    // computes otherwise.
    std::string RunExtreme(const Case& c, const Numbers& unchanged, const std::string& folder)
    {
        std::unique_ptr<ocPanoramaDoc> made;
        {
            Watching watch([&](ocNumberRead& number) { SetAt(number, c); });
            made = Open(m_Bytes, m_Path);
        }
        if (!made)
            return "the project did not open";
        const std::vector<std::vector<unsigned char>> pictures = Pictures(*made);
        // Each case saves new files: a save leaves a file another project wrote alone.
        const std::string saved = folder + "/made.ocp", again = folder + "/again.ocp";
        std::remove(saved.c_str());
        std::remove(again.c_str());
        if (!SaveAlone(*made, saved))
            return "the project was not saved";
        const Numbers kept = NumbersOf(saved);
        const std::vector<double> was = At(unchanged, c.place), now = At(kept, c.place);
        if (now.size() != was.size())
            return "the place is read " + std::to_string(now.size()) + " times, not " + std::to_string(was.size());
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != c.value && now[i] != was[i])
                return "saved as " + std::to_string(now[i]);
        std::unique_ptr<ocPanoramaDoc> reopened = projtest::Open(saved);
        if (!reopened)
            return "the saved project did not open";
        if (Pictures(*reopened) != pictures)
            return "a picture differs once opened again";
        if (!SaveAlone(*reopened, again))
            return "the project opened again was not saved";
        const std::string changed = FirstDifference(kept, NumbersOf(again));
        return changed.empty() ? std::string() : "opened again, " + changed;
    }

private:
    // The project file `path` holding `bytes`.
    static std::unique_ptr<ocPanoramaDoc> Open(const std::string& bytes, const std::string& path)
    {
        auto doc = std::make_unique<ocPanoramaDoc>();
        doc->m_SwapOutImages = false;
        doc->SetFilename(projtest::W(path), false);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        doc->LoadObject(in);
        return doc->m_LoadCompleted ? std::move(doc) : nullptr;
    }

    // Every picture of the project as computed now.
    static std::vector<std::vector<unsigned char>> Pictures(ocPanoramaDoc& doc)
    {
        std::vector<std::vector<unsigned char>> pictures;
        for (ocImage* image : doc.m_AllImages)
        {
            image->LoadRaw(QualityNormal);
            pictures.push_back(octest::WholeImage(image));
        }
        return pictures;
    }

    // Each image computed, its thumbnail made, and its visible part drawn with its decorations and
    // hotspots, as the image window and the thumbnail strip show them.
    void Show(ocPanoramaDoc& doc)
    {
        wxBitmap bitmap(300, 200);
        wxMemoryDC dc(bitmap);
        const wxRegion visible(0, 0, 300, 200);
        for (ocImage* image : doc.m_AllImages)
        {
            image->LoadRaw(QualityNormal);
            if (ocImage* thumbnail = image->Thumbnail(96, 96, 0))
                thumbnail->LoadRaw(QualityNormal);
            image->DrawAtWithScale(&dc, visible, nullptr, 0, 0, 1.0, -1);
            m_Window->current = image;
            for (ListOfDecorations* list : {image->GetDecorations(), image->GetHotspots()})
                for (ocDecoration* decoration : *list)
                {
                    ocWindow* was = decoration->GetWindow();
                    decoration->SetWindow(m_Window);
                    decoration->DrawAtWithScale(&dc, visible, 0, 0, 1.0);
                    decoration->SetWindow(was);
                }
            m_Window->current = nullptr;
        }
    }

    // The crop's rectangle made symmetric and its field of view narrowed, then the crop made again.
    static void EditCrop(ocPanoramaDoc& doc)
    {
        for (ocImage* image : doc.m_ResultImages)
            if (auto* crop = dynamic_cast<ocCropImage*>(image))
                for (ocDecoration* decoration : *crop->GetDecorations())
                    if (auto* rect = dynamic_cast<ocCropRect*>(decoration))
                    {
                        rect->SetSymmetric(true, true);
                        rect->SetFOV(10, 10, 5, 5);
                        crop->CreateFromDecorations(crop->GetDecorations());
                        crop->LoadRaw(QualityNormal);
                        return;
                    }
    }

    // The first seam's lines one pixel to the right along all its rows, then blended again.
    static void MoveSeam(ocPanoramaDoc& doc)
    {
        auto* panorama = dynamic_cast<ocPanoramaImage*>(doc.m_BuiltPanorama);
        if (!panorama)
            return;
        for (ocDecoration* decoration : *panorama->GetDecorations())
            if (auto* seam = dynamic_cast<ocSeam*>(decoration))
            {
                const int top = seam->GetPosition().y;
                for (int row = top; row < top + std::min(seam->Rows(), 1000); ++row)
                    seam->SetLeftX(seam->GetLeftX(row) + 1, row);
                seam->SetChangedLeft(true);
                seam->SetChangedMiddle(true);
                panorama->RenderChangedSeams();
                return;
            }
    }

    static void Stitch(ocPanoramaDoc& doc)
    {
        if (doc.m_ImportedImages.GetCount() < 2)
            return;
        ListOfImages two;
        two.Append(doc.m_ImportedImages.Item(0)->GetData());
        two.Append(doc.m_ImportedImages.Item(1)->GetData());
        doc.Stitch(&two, false);
    }

    std::string m_Path;
    std::string m_Bytes;
    wxFrame* m_Frame;
    ShowingWindow* m_Window;
};

// The progress display of a run no one watches: what it is told goes nowhere.
class UnseenProgress : public ocProgress
{
public:
    using ocProgress::ocProgress;
    using ocProgress::Update;
    bool Update(int, const wchar_t*) override { return true; }
};

ocProgress* MakeUnseenProgress(int range, wxWindow* parent, bool hasCancel)
{
    return new UnseenProgress(range, parent, hasCancel);
}

std::vector<Case> CasesOf(const std::set<Place>& places)
{
    std::vector<Case> cases;
    for (const Place& place : places)
        for (int v = 0; v < (place.real ? static_cast<int>(std::size(kHostile)) : kHostileIntegers); ++v)
            cases.push_back(Case{place, kHostile[v]});
    return cases;
}

// Each place of a range at either end of it.
std::vector<Case> CasesOf(const std::map<Place, Range>& ranges)
{
    std::vector<Case> cases;
    for (const auto& [place, range] : ranges)
        for (double end : {range.low, range.high})
            cases.push_back(Case{place, end});
    return cases;
}

// A worker's share of the cases, every kWorkers-th from OC_SWEEP_FROM, each under the watchdog and
// within the memory limit, reported line by line: "case" and its number before each, "failed" for
// a case that went wrong, "unmet" for a place no listing had, and "done" at the end. A case that
// ends the worker is the last "case" line. OC_SWEEP_ENDS chooses the cases at the ends of the
// ranges over the hostile ones.
int RunShare()
{
    const std::string path = std::getenv("OC_SWEEP_PROJECT");
    const bool ends = std::getenv("OC_SWEEP_ENDS") != nullptr;
    std::ofstream report(std::getenv("OC_SWEEP_REPORT"));
    Worker worker(path);
    std::map<Place, Range> ranges;
    const std::set<Place> listed = worker.List(&ranges);
    // A folder of this worker's own: the workers' counts of folders start alike.
    const std::string folder = octest::MakeTempDir("sweepcase" + std::to_string(getpid()));
    const Numbers unchanged = ends ? Worker::Resaved(path, folder) : Numbers();
    if (octest::MemoryLimitWorks())
    {
        std::ifstream status("/proc/self/statm");
        size_t pages = 0;
        status >> pages;
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + kCaseMemory;
        const rlimit memory{limit, limit};
        setrlimit(RLIMIT_AS, &memory);
    }
    std::set<Place> met;
    const std::vector<Case> cases = ends ? CasesOf(ranges) : CasesOf(listed);
    // As a silent run of the program, and as one batch: the steps' progress is kept, as levels of
    // one display that is never shown.
    app->m_silent = true;
    ocApp::SetProgressDialogFactory(&MakeUnseenProgress);
    app->ShowProgress(0.0, L"sweep", ProgressCannotCancel, wxString(), wxString());

    for (size_t i = std::atoi(std::getenv("OC_SWEEP_FROM")); i < cases.size(); i += kWorkers)
    {
        report << "case " << i << " " << cases[i].Name() << std::endl;
        std::string wrong;
        {
            const octest::Watchdog watchdog(kCaseLimit, cases[i].Name());
            wrong = ends ? worker.RunExtreme(cases[i], unchanged, folder) : worker.Run(cases[i], met);
        }
        if (!wrong.empty())
            report << "failed " << cases[i].Name() << ": " << wrong << std::endl;
    }
    app->HideProgress();
    for (const Place& place : met)
        if (!listed.count(place))
            report << "unmet " << place.Name() << std::endl;
    report << "listed " << listed.size() << " ranged " << ranges.size() << " cases " << cases.size() << std::endl
           << "done" << std::endl;
    return 0;
}

const octest::Routine kShare(kWorker, RunShare);

// The sweep's cases run in workers of their own, side by side; a case that ends its worker is a
// failure, and a new worker takes the share on from the case after it. `extra` goes into each
// worker's environment.
void RunShares(const std::string& path, const std::string& dir, const std::map<std::string, std::string>& extra)
{
    std::fflush(nullptr);
    struct Share
    {
        pid_t pid = -1;
        size_t from;
        std::string report;
    };
    std::vector<Share> shares;
    auto start = [&](Share& share) {
        const pid_t pid = fork();
        if (pid == 0)
        {
            std::map<std::string, std::string> env = extra;
            env.insert({{"OC_SWEEP_PROJECT", path},
                        {"OC_SWEEP_FROM", std::to_string(share.from)},
                        {"OC_SWEEP_REPORT", share.report}});
            octest::ExecRoutine(kWorker, env);
        }
        share.pid = pid;
    };
    for (int w = 0; w < kWorkers; ++w)
    {
        shares.push_back(Share{-1, static_cast<size_t>(w), dir + "/report" + std::to_string(w)});
        start(shares.back());
    }
    int running = kWorkers;
    while (running > 0)
    {
        int status = 0;
        const pid_t ended = wait(&status);
        if (ended < 0)
            break;
        for (Share& share : shares)
        {
            if (share.pid != ended)
                continue;
            std::istringstream lines(octest::ReadFile(share.report));
            std::string line, last;
            bool done = false;
            while (std::getline(lines, line))
            {
                if (line.rfind("case ", 0) == 0)
                    last = line.substr(5);
                else if (line.rfind("listed ", 0) == 0)
                    std::printf("%s\n", line.c_str());
                else if (line == "done")
                    done = true;
                else
                    ADD_FAILURE() << line;
            }
            const bool finished = done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!finished)
                ADD_FAILURE() << "case " << (last.empty() ? "listing" : last) << " ended the program (status "
                              << status << ")";
            if (finished || last.empty())
            {
                --running;
                continue;
            }
            share.from = std::stoul(last) + kWorkers;
            start(share);
        }
    }
}

// The kinds of record the listing of the project at `path` meets: at any place, or, when
// `ranged`, at a place whose field is kept in a range of what the user sets.
std::set<std::string> KindsListed(const std::string& path, bool ranged)
{
    Worker lister(path);
    std::map<Place, Range> ranges;
    std::set<std::string> kinds;
    for (const Place& place : lister.List(&ranges))
        if (!ranged || ranges.count(place))
            kinds.insert(place.record);
    return kinds;
}
} // namespace

TEST(NumberSweep, EveryNumberTheReaderReadsAtEveryHostileValueOpensShowsEditsStitchesAndSaves)
{
    const std::string dir = octest::MakeTempDir("numbersweep");
    const std::string path = dir + "/full.ocp";
    MakeFullProject(path);
    // The listing here as well: the sweep must reach the records of every kind the project has.
    const std::set<std::string> kinds = KindsListed(path, false);
    for (const char* kind : {"document", "ocPanoramaImage", "ocAlignableFullFilterImage", "ocImage", "ocCropImage",
                             "ocCropRect", "ocUnsharpImage", "ocResampledImage", "ocFilterImage", "ocSeam",
                             "ocRectDecoration", "ocPolygonDecoration", "ocHotspot"})
        EXPECT_TRUE(kinds.count(kind)) << kind << " is read without a number the sweep meets";

    RunShares(path, dir, {});
}

// Every place whose field the reader brings into a range of the settings range table, at both ends
// of it, comes back from a save and an opening number for number and picture for picture.
TEST(NumberSweep, EveryRangedNumberAtTheEndsOfItsRangeComesBackSavedAndOpenedAgain)
{
    const std::string dir = octest::MakeTempDir("numberends");
    const std::string path = dir + "/full.ocp";
    MakeFullProject(path);
    // The ranges the listing finds must reach the records of every kind that keeps one.
    const std::set<std::string> kinds = KindsListed(path, true);
    for (const char* kind : {"document", "ocPanoramaImage", "ocAlignableFullFilterImage", "ocImage", "ocCropRect",
                             "ocUnsharpImage", "ocFilterImage"})
        EXPECT_TRUE(kinds.count(kind)) << kind << " keeps no field in a range the sweep meets";
    RunShares(path, dir, {{"OC_SWEEP_ENDS", "1"}});
}
