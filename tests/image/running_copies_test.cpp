// Several copies of the program running at once, as one user with the same temporary folder: the
// files each makes there are never taken, replaced, removed or read as its own by another copy.
// Each case runs in two child processes started together, both doing the same work or each one
// side of it; each child then checks that everything it made is still its own.
#include "probe.h"

#include "services/Cor_MemUsage.h"
#include "services/ocApp.h"
#include "support/octest.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const char kCopy[] = "running-copy";
const char kWork[] = "OCTEST_COPY_WORK";
const char kMark[] = "OCTEST_COPY_MARK";
const char kMeeting[] = "OCTEST_COPY_MEETING";

int CopyMark()
{
    return std::atoi(std::getenv(kMark));
}

// Waits until both copies have come to `step`: each leaves a file for it in the meeting folder.
void Meet(const std::string& step)
{
    const std::string folder = std::getenv(kMeeting);
    octest::WriteFile(folder + "/" + step + "-" + std::to_string(CopyMark()), "");
    const std::string other = folder + "/" + step + "-" + std::to_string(3 - CopyMark());
    for (int tenths = 0; !fs::exists(other) && tenths < 600; ++tenths)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// An image whose pixels tell which copy and which of its images computed them.
class MarkedImage : public ProbeImage
{
public:
    MarkedImage(ocPanoramaDoc* doc, int index) : ProbeImage(doc, kSide, kSide), m_index(index) {}

    unsigned short Expected(int x, int y, int k) const
    {
        return static_cast<unsigned short>((CopyMark() * 5000 + m_index * 3 + x * 11 + y * 17 + k) * 2);
    }

    void ComputeRawRect(int x, int y, int w, int h, int sx, int sy) override
    {
        ++computed;
        for (int py = y; py < y + h; py += sy)
            for (int px = x; px < x + w; px += sx)
                for (int k = 0; k < 3; ++k)
                    m_Raw->m_Pixels[(static_cast<size_t>(py) * m_Width + px) * 3 + k] = Expected(px, py, k);
    }

    static const int kSide = 6;
    int computed = 0;

private:
    int m_index;
};

// A swapped-out image loaded again: the pixels this copy computed, from its file, not computed
// anew.
bool ReadsBackItsOwnPixels(MarkedImage& image)
{
    const int computed = image.computed;
    image.LoadRaw(QualityNormal);
    bool own = image.m_Raw && image.computed == computed && !image.m_FileName.empty();
    for (int p = 0; own && p < MarkedImage::kSide * MarkedImage::kSide * 3; ++p)
        own = image.m_Raw->m_Pixels[p] == image.Expected(p / 3 % MarkedImage::kSide, p / 3 / MarkedImage::kSide, p % 3);
    return own;
}

// How many of the images do not read back their own pixels; the first few are told.
int ImagesNotReadBack(const std::vector<std::unique_ptr<MarkedImage>>& images)
{
    int faults = 0;
    for (size_t i = 0; i < images.size(); ++i)
        if (!ReadsBackItsOwnPixels(*images[i]) && ++faults <= 3)
            std::fprintf(stderr, "copy %d: image %zu does not read back its own pixels from %s\n", CopyMark(), i,
                         octest::Str(images[i]->m_FileName).c_str());
    return faults;
}

// Swap files of a project never saved: both copies' projects have the same name and swap into
// the same folder, one image after another.
int SwapFilesOfAProjectNeverSaved()
{
    const int kImages = 300;
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    doc.SetFilename(wxS("unnamed1"));
    std::vector<std::unique_ptr<MarkedImage>> images;
    Meet("start");
    for (int i = 0; i < kImages; ++i)
    {
        images.push_back(std::make_unique<MarkedImage>(&doc, i));
        images.back()->ComputeRaster();
        images.back()->SwapOut(true);
    }
    Meet("written");
    const int faults = ImagesNotReadBack(images);
    Meet("checked");
    return faults == 0 ? 0 : 1;
}

// Memory reports: each copy's report shows its own memory map, which here maps a file named
// after the copy.
int MemoryReports()
{
    const std::string folder = std::getenv(kMeeting);
    const std::string marker = "mapped-by-copy-" + std::to_string(CopyMark());
    const std::string markerPath = folder + "/" + marker;
    octest::WriteFile(markerPath, std::string(4096, 'm'));
    const int fd = open(markerPath.c_str(), O_RDONLY);
    void* mapped = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED)
        return 2;
    const std::string report = folder + "/report-" + std::to_string(CopyMark()) + ".txt";
    int faults = 0;
    Meet("start");
    for (int round = 0; round < 300; ++round)
    {
        Cor_MemUsageReport(wxString::FromUTF8(report).wc_str(), nullptr, false, true);
        const std::string text = octest::ReadFile(report);
        if ((octest::Count(text, marker) != 1 || octest::Count(text, "mapped-by-copy-") != 1) && ++faults <= 3)
            std::fprintf(stderr, "copy %d: report %d does not show its own memory map alone\n", CopyMark(), round);
    }
    Meet("checked");
    munmap(mapped, 4096);
    return faults == 0 ? 0 : 1;
}

// The same project open in both copies: the first keeps swap files in the project's folder, the
// second saves the project meanwhile. The first still reads its own pixels back.
int SwapFilesBesideAProjectSavedByTheOther()
{
    const std::string project = std::string(std::getenv(kMeeting)) + "/shared.ocp";
    const int kImages = 40;
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    std::vector<std::unique_ptr<MarkedImage>> images;
    if (CopyMark() == 1)
    {
        if (!doc.OnSaveDocument(wxString::FromUTF8(project)))
            return 2;
        for (int i = 0; i < kImages; ++i)
        {
            images.push_back(std::make_unique<MarkedImage>(&doc, i));
            images.back()->ComputeRaster();
            images.back()->SwapOut(true);
            if (!images.back()->Lazy() || !fs::exists(images.back()->m_FileName.utf8_string()))
                return 3;
        }
    }
    Meet("swapped");
    if (CopyMark() == 2)
    {
        // A project with an image of its own, as the same project opened again has.
        MarkedImage own(&doc, 0);
        own.ComputeRaster();
        doc.Modify(true);
        if (!doc.OnSaveDocument(wxString::FromUTF8(project)))
            return 2;
    }
    Meet("saved");
    const int faults = ImagesNotReadBack(images);
    Meet("checked");
    return faults == 0 ? 0 : 1;
}

// Web page previews: both copies preview the same template over and over, each with an image of
// its own size, and each page shows that size.
int PagePreviews()
{
    const std::string folder = std::getenv(kMeeting);
    app->m_tempFolder = wxString::FromUTF8(folder + "/");
    ExportTemplateInfo page;
    if (!ocExport::ParseTemplate(wxString::FromUTF8(OC_SOURCE_DIR "/resources/templates/Plain.html"), &page,
                                 "<!--webtemplate", wxString(), false))
        return 2;
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, true);
    ProbeImage image(&doc, 100 + CopyMark(), 50);
    const std::string own = "width=\"" + std::to_string(image.m_Width) + "\"";
    int faults = 0;
    wxString shown;
    Meet("start");
    for (int round = 0; round < 200; ++round)
    {
        ocExport preview;
        shown = preview.ExportSampleHtml(nullptr, &image, &page);
        if (octest::Count(octest::ReadFile(shown.utf8_string()), own) != 1 && ++faults <= 3)
            std::fprintf(stderr, "copy %d: preview %d does not show its own image's size\n", CopyMark(), round);
    }
    octest::WriteFile(folder + "/page-" + std::to_string(CopyMark()), shown.utf8_string());
    Meet("written");
    if (octest::ReadFile(folder + "/page-" + std::to_string(3 - CopyMark())) == shown.utf8_string())
    {
        std::fprintf(stderr, "copy %d: both copies preview in %s\n", CopyMark(), octest::Str(shown).c_str());
        ++faults;
    }
    Meet("checked");
    return faults == 0 ? 0 : 1;
}

const octest::Routine kCopyRoutine(kCopy, [] {
    const std::string work = std::getenv(kWork);
    return work == "swap"        ? SwapFilesOfAProjectNeverSaved()
           : work == "beside"  ? SwapFilesBesideAProjectSavedByTheOther()
           : work == "report"  ? MemoryReports()
           : work == "preview" ? PagePreviews()
                               : 2;
});
}  // namespace

TEST(RunningCopies, NeitherTakesReplacesRemovesNorReadsTheOthersFiles)
{
    struct Run
    {
        const char* work;
        // Where the system keeps no locks (a network home without its lock service), a copy
        // cannot tell the other's files from a killed run's: it keeps them.
        bool locksFail;
    };
    for (const Run run : {Run{"swap", false}, Run{"beside", false}, Run{"beside", true}, Run{"report", false},
                          Run{"preview", false}})
    {
        SCOPED_TRACE(std::string(run.work) + (run.locksFail ? ", locks failing" : ""));
        const std::string meeting = octest::MakeTempDir(std::string("copies-") + run.work);
        std::map<std::string, std::string> env = {{kWork, run.work}, {kMeeting, meeting}};
        if (run.locksFail)
        {
            env["OCTEST_NO_LOCKS"] = "1";
            env = octest::WithFileCalls(env);
        }
        std::fflush(nullptr);
        pid_t copies[2];
        for (int mark = 1; mark <= 2; ++mark)
            if ((copies[mark - 1] = fork()) == 0)
            {
                env[kMark] = std::to_string(mark);
                octest::ExecRoutine(kCopy, env);
            }
        for (int mark = 1; mark <= 2; ++mark)
        {
            int status = 0;
            ASSERT_EQ(waitpid(copies[mark - 1], &status, 0), copies[mark - 1]);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "copy " << mark << " status " << status;
        }
    }
}
