// Every number the project reader reads, at hostile values. The cases come from the reader
// itself: a full project (stitched, cropped, sharpened, resized, filtered, with seams and hotspots
// that link to web pages) is read once while the reader's number watch lists every place a number
// is read, and each place is then set in turn to the ends of the integers, zero, -1, no number,
// the infinities and the largest reals. Each case opens the project, shows every image with its
// decorations, edits the crop, moves a seam, stitches two photographs and saves, in bounded time
// and memory. A number read at a place the listing did not meet fails the sweep, so a field added
// to any record joins it by being read.
#include "stitched_support.h"

#include "decorations/test_window.h"
#include "support/watchdog.h"

#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSeam.h"
#include "dialogs/ocProgress.h"
#include "document/ocProjectFile.h"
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
    std::string Name() const { return record + " #" + std::to_string(index); }
};

// What a case sets the number to; integers take the first four.
const double kHostile[] = {INT_MIN, -1, 0, INT_MAX, std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308};
constexpr int kHostileIntegers = 4;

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
    app->m_v4NoFolderProjects = true;
    EXPECT_TRUE(doc.OnSaveDocument(projtest::W(path)));
    app->m_v4NoFolderProjects = false;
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

    // Every place the unchanged project reads a number at.
    std::set<Place> List()
    {
        std::set<Place> places;
        Watching watch([&](ocNumberRead& read) { places.insert(PlaceOf(read)); });
        EXPECT_TRUE(Open());
        return places;
    }

    // One case; what went wrong, empty when nothing did. `met` gains the places read.
    std::string Run(const Case& c, std::set<Place>& met)
    {
        std::unique_ptr<ocPanoramaDoc> doc;
        std::set<Place> read;
        {
            Watching watch([&](ocNumberRead& number) {
                const Place at = PlaceOf(number);
                read.insert(at);
                if (at.record != c.place.record || at.index != c.place.index)
                    return;
                if (number.real)
                    number.value = c.value;
                else
                    number.integer = static_cast<long long>(c.value);
            });
            testing::internal::CaptureStderr();
            doc = Open();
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

private:
    std::unique_ptr<ocPanoramaDoc> Open()
    {
        auto doc = std::make_unique<ocPanoramaDoc>();
        doc->m_SwapOutImages = false;
        doc->SetFilename(projtest::W(m_Path), false);
        wxMemoryInputStream in(m_Bytes.data(), m_Bytes.size());
        doc->LoadObject(in);
        return doc->m_LoadCompleted ? std::move(doc) : nullptr;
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

// A worker's share of the cases, every kWorkers-th from OC_SWEEP_FROM, each under the watchdog and
// within the memory limit, reported line by line: "case" and its number before each, "failed" for
// a case that went wrong, "unmet" for a place no listing had, and "done" at the end. A case that
// ends the worker is the last "case" line.
int RunShare()
{
    const std::string path = std::getenv("OC_SWEEP_PROJECT");
    std::ofstream report(std::getenv("OC_SWEEP_REPORT"));
    Worker worker(path);
    const std::set<Place> listed = worker.List();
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
    const std::vector<Case> cases = CasesOf(listed);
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
            wrong = worker.Run(cases[i], met);
        }
        if (!wrong.empty())
            report << "failed " << cases[i].Name() << ": " << wrong << std::endl;
    }
    app->HideProgress();
    for (const Place& place : met)
        if (!listed.count(place))
            report << "unmet " << place.Name() << std::endl;
    report << "listed " << listed.size() << " cases " << cases.size() << std::endl << "done" << std::endl;
    return 0;
}

const octest::Routine kShare(kWorker, RunShare);
} // namespace

TEST(NumberSweep, EveryNumberTheReaderReadsAtEveryHostileValueOpensShowsEditsStitchesAndSaves)
{
    const std::string dir = octest::MakeTempDir("numbersweep");
    const std::string path = dir + "/full.ocp";
    MakeFullProject(path);
    // The listing here as well: the sweep must reach the records of every kind the project has.
    std::set<std::string> kinds;
    {
        Worker lister(path);
        for (const Place& place : lister.List())
            kinds.insert(place.record);
    }
    for (const char* kind : {"document", "ocPanoramaImage", "ocAlignableFullFilterImage", "ocImage", "ocCropImage",
                             "ocCropRect", "ocUnsharpImage", "ocResampledImage", "ocFilterImage", "ocSeam",
                             "ocRectDecoration", "ocPolygonDecoration", "ocHotspot"})
        EXPECT_TRUE(kinds.count(kind)) << kind << " is read without a number the sweep meets";

    // Each share runs in a worker of its own, side by side; a case that ends its worker is a
    // failure, and a new worker takes the share on from the case after it.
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
            octest::ExecRoutine(kWorker, {{"OC_SWEEP_PROJECT", path},
                                          {"OC_SWEEP_FROM", std::to_string(share.from)},
                                          {"OC_SWEEP_REPORT", share.report}});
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
