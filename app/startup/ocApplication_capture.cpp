// Support aids: the screen capture of the window under the pointer, offered for saving like any
// image (or, on request, for sending to support), and the crash logs of earlier runs, offered
// for sending or deleting at start-up.
#include "startup/ocApplication.h"

#include "frame/ocFrame.h"
#include "options/ocSaveImageDialog.h"

#include "decorations/ocDecoration.h"
#include "dialogs/ocLocalizedDialog.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "image/ocImageCap.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/Cor_SendFile.h"
#include "stages/ocColorCorrection.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace
{
// The first growth shows its frame at once and pauses nine times, about 225 ms in all; a second
// growth adds nine more pauses.
const int kAnimationSteps = 10;
const int kAnimationPause = 25;

// Switches the document's colour management off for its lifetime, so that pixels pass unchanged.
class ColorManagementOff
{
public:
    // Remembers the setting it found instead of assuming it was on, so the destructor also
    // restores a document whose colour management was already off. The document must outlive this
    // object.
    explicit ColorManagementOff(ocPanoramaDoc* doc) : m_doc(doc), m_was(doc->m_EnableColorManagement)
    {
        doc->m_EnableColorManagement = false;
    }
    ~ColorManagementOff() { m_doc->m_EnableColorManagement = m_was; }

private:
    ocPanoramaDoc* m_doc;
    bool m_was;
};

// Removes a file the capture made when it goes out of scope.
struct TemporaryFile
{
    // Empty means that there is nothing to remove.
    wxString path;
    ~TemporaryFile()
    {
        if (!path.empty())
            wxRemoveFile(path);
    }
};

bool SameColour(const unsigned char* a, const unsigned char* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The display raster of a loaded image: pixels by column and row, colour in the first three bytes.
class Raster
{
public:
    explicit Raster(ocImage* image) : m_image(image) {}
    // Four bytes to a pixel: column 3 begins 12 bytes into the line. Neither coordinate is
    // checked, so callers must stay inside the image.
    const unsigned char* At(int x, int y) const { return m_image->RasterLine(y) + 4 * static_cast<size_t>(x); }
    // The range takes in `top` but not `bottom`, and the first differing pixel ends the scan.
    bool ColumnIs(int x, int top, int bottom, const unsigned char* colour) const
    {
        for (int y = top; y < bottom; ++y)
            if (!SameColour(At(x, y), colour))
                return false;
        return true;
    }
    bool RowIs(int y, int left, int right, const unsigned char* colour) const
    {
        const unsigned char* row = m_image->RasterLine(y);
        for (int x = left; x < right; ++x)
            if (!SameColour(row + 4 * static_cast<size_t>(x), colour))
                return false;
        return true;
    }

private:
    ocImage* m_image;
};

// The window's screen rectangle grown frame by frame from the pointer, drawn as an empty frame.
class ZoomFrame
{
public:
    explicit ZoomFrame(wxPoint pointer) : m_pointer(pointer) {}
    ~ZoomFrame()
    {
        if (m_window)
        {
            wxMilliSleep(kAnimationPause);
            m_window->Destroy();
        }
    }

    // Grows from `from` (distances left, right, top, bottom of the pointer) by `by` in ten steps.
    void Grow(const int from[4], const int by[4])
    {
        // A second growth starts at step 2, because the window already stands at the end of the
        // first one.
        for (int k = m_window ? 2 : 1; k <= kAnimationSteps; ++k)
        {
            // Multiplying before dividing keeps the steps even: for a distance of 55, step 3 adds
            // 165 / 10 = 16 pixels and step 10 adds exactly 55.
            const int left = m_pointer.x - from[0] - (k * by[0]) / kAnimationSteps;
            const int top = m_pointer.y - from[2] - (k * by[2]) / kAnimationSteps;
            const int right = m_pointer.x + from[1] + (k * by[1]) / kAnimationSteps;
            const int bottom = m_pointer.y + from[3] + (k * by[3]) / kAnimationSteps;
            // Early steps over a short distance round down to nothing, so the size is held at one
            // pixel or more.
            const wxRect rect(left, top, std::max(right - left, 1), std::max(bottom - top, 1));
            if (!m_window)
            {
                m_window = new wxDialog(nullptr, wxID_ANY, wxString(), rect.GetPosition(), rect.GetSize(),
                                        wxBORDER_SIMPLE | wxSTAY_ON_TOP);
                m_window->Show();
            }
            else
            {
                wxMilliSleep(kAnimationPause);
                m_window->SetSize(rect);
            }
            m_window->Refresh();
            // Paints at once; the loop does not go back to the event loop, where the refresh would
            // otherwise wait.
            m_window->Update();
        }
    }

private:
    wxPoint m_pointer;
    wxDialog* m_window = nullptr;
};

// The screen as a PNG file at `path`; false when it cannot be taken or written.
bool GrabScreen(const wxString& path)
{
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner block ends the memory DC's hold on the bitmap before the bitmap is converted.
        wxMemoryDC memory(bitmap);
        if (!memory.Blit(0, 0, size.x, size.y, &screen, 0, 0))
            return false;
    }
    const wxImage grabbed = bitmap.ConvertToImage();
    const unsigned char* rgb = grabbed.GetData();
    if (!rgb)
        return false;
    std::vector<unsigned short> pixels(static_cast<size_t>(size.x) * size.y * 3);
    // Widens 8 bits to 16 over the full range: 0 stays 0, 128 becomes 32896 and 255 becomes 65535.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned short>(rgb[i] * 257);
    ocImage screenImage(pixels.data(), size.x, size.y);
    return screenImage.SaveToFile(path, Samples8, true, nullptr, 0, *wxWHITE, 0, *wxWHITE, 0,
                                  *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone);
}

// The crash-log writer's file, fixed when it is installed: a signal handler may not allocate.
char crashLogPath[4096];

void WriteText(int fd, const char* text)
{
    const ssize_t written = write(fd, text, std::strlen(text));
    (void)written;
}

// strsignal may load a message catalog, which a signal handler must not.
const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "segmentation fault (SIGSEGV)";
    case SIGBUS:
        return "bus error (SIGBUS)";
    case SIGILL:
        return "illegal instruction (SIGILL)";
    case SIGFPE:
        return "arithmetic exception (SIGFPE)";
    case SIGABRT:
        return "aborted (SIGABRT)";
    default:
        return "fatal signal";
    }
}

// Keeps to calls that need no heap, since the crash may have happened inside the allocator. The
// file is opened for appending, so the traces of earlier crashes stay in it.
void OnFatalSignal(int signal)
{
    const int fd = open(crashLogPath, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
    {
        WriteText(fd, "Oculith crashed: ");
        WriteText(fd, SignalName(signal));
        WriteText(fd, "\n");
        void* frames[64];
        // Writes the symbols straight to the descriptor; backtrace_symbols would allocate its
        // result.
        backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
        WriteText(fd, "\n");
        close(fd);
    }
    ::signal(signal, SIG_DFL);
    // With the default action back in place, the process still ends by the signal that stopped it,
    // so its parent sees the real cause.
    raise(signal);
}

// Leaves `*time` untouched when the file cannot be examined.
bool ModificationTime(const wxString& path, time_t* time)
{
    wxStructStat st;
    if (wxStat(path, &st) != 0)
        return false;
    *time = st.st_mtime;
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Screen capture

wxWindow* ocApplication::CaptureTarget(wxWindow* window) const
{
    ocFrame* frame = GetFrame();
    // Climbs from the window under the pointer to the nearest ancestor that is the main frame, a
    // localized dialog or a pane of the frame's manager. Null, for a foreign window or none, makes
    // the capture take the whole screen.
    for (; window; window = window->GetParent())
    {
        if (window == frame || dynamic_cast<ocLocalizedDialog*>(window))
            return window;
        if (frame && frame->m_Manager.GetPaneWindow(window))
            return window;
    }
    return nullptr;
}

// Widens the window's rectangle until a column or row of one plain colour bounds each side, or the
// screen ends, so that a shadow around the window is kept. The edges l and t belong to the
// rectangle, r and b lie just past it, and all four are first clipped to the image.
wxRect ocApplication::CaptureShadow(ocImage* image, const wxRect& target)
{
    int l = std::max(target.GetLeft(), 0);
    int r = std::min(target.GetLeft() + target.GetWidth(), image->m_Width);
    int t = std::max(target.GetTop(), 0);
    int b = std::min(target.GetTop() + target.GetHeight(), image->m_Height);
    // A window wholly off the screen has no surroundings on it.
    if (l >= r || t >= b)
        return target;
    const Raster raster(image);
    // A wider rectangle has longer edges, which may meet pixels not seen before, so all four sides
    // are searched again until none moves. The rectangle only grows and stays inside the image, so
    // the loop ends.
    for (;;)
    {
        int l2 = l > 0 ? l - 1 : l;
        // The colour beside the window's top-left corner; at the screen's left edge the one above
        // it, since the corner itself belongs to the window.
        unsigned char colour[3];
        std::memcpy(colour, l > 0 || t == 0 ? raster.At(l2, t) : raster.At(l, t - 1), 3);
        // Each further column is compared with the top pixel of the column to its right. With
        // shading in columns 97 to 99 and plain colour from 96 leftward, the scan stops at 95 and
        // `left` becomes 96, or at 96 if the top pixel of 97 is already plain.
        while (l2 > 0 && !raster.ColumnIs(l2, t, b, colour))
        {
            std::memcpy(colour, raster.At(l2, t), 3);
            --l2;
        }
        const int left = l2 != l ? l2 + 1 : l;
        // The other three sides look for the colour that the left side ended on; where it never
        // fills a whole column or row, they run on to the edge of the screen.
        int right = r;
        while (right < image->m_Width && !raster.ColumnIs(right, t, b, colour))
            ++right;
        // Rows are tested over the new left and right, so the corners of the shadow count too.
        int row = t > 0 ? t - 1 : t;
        while (row > 0 && !raster.RowIs(row, left, right, colour))
            --row;
        const int top = row != t ? row + 1 : t;
        int bottom = b;
        while (bottom < image->m_Height && !raster.RowIs(bottom, left, right, colour))
            ++bottom;
        if (left == l && right == r && top == t && bottom == b)
            break;
        l = left;
        r = right;
        t = top;
        b = bottom;
    }
    return wxRect(l, t, r - l, b - t);
}

void ocApplication::CaptureScreen(wxTimerEvent&)
{
    ocFrame* frame = GetFrame();
    if (!frame || !frame->m_Doc)
        return;
    // The save dialog runs an event loop of its own; while this is set, the capture key in
    // FilterKey starts no second timer.
    m_CaptureBusy = true;
    const wxPoint pointer = wxGetMousePosition();
    wxWindow* target = CaptureTarget(wxFindWindowAtPoint(pointer));
    TemporaryFile raw{Cor_TempNam(m_tempFolder.wc_str(), L"_ocscrn", L".png")};
    // The screen is taken before OfferCapture draws its zoom frame or opens a dialog, so neither
    // shows in the picture. The file is removed when this method returns.
    if (!raw.path.empty() && GrabScreen(raw.path))
        OfferCapture(frame, raw.path, pointer, target ? target->GetScreenRect() : wxRect());
    m_CaptureBusy = false;
}

void ocApplication::OfferCapture(ocFrame* frame, const wxString& png, wxPoint pointer, wxRect target)
{
    ocPanoramaDoc* doc = frame->m_Doc;
    // Declared before the images that are given its address, so that it is destroyed after them.
    ocColorCorrection correction;
    std::unique_ptr<ocImage> screen(new ocImage);
    screen->SetDocument(doc);
    screen->SetColor(&correction);
    {
        ColorManagementOff off(doc);
        if (!screen->OpenFile(png, false))
            return;
        screen->LoadRaw(0);
        screen->ComputeRaster();
    }
    if (screen->m_Width <= 0 || screen->m_Height <= 0 || !screen->ScanLine(0))
        return;

    // An empty target stands for the whole screen, which has no surroundings to search.
    const bool wholeScreen = target.IsEmpty();
    if (wholeScreen)
        target = wxRect(0, 0, screen->m_Width, screen->m_Height);
    // FilterKey sets the option when Alt is held with the capture key.
    const wxRect kept = m_CaptureOption && !wholeScreen ? CaptureShadow(screen.get(), target) : target;

    {
        ZoomFrame zoom(pointer);
        const int none[4] = {0, 0, 0, 0};
        // wxRect's right and bottom are the last pixels inside, hence the 1: a window at 100 with
        // width 200 has its right at 299, and a pointer at 150 gives distances of 50 and 150.
        const int window[4] = {pointer.x - target.GetLeft(), target.GetRight() + 1 - pointer.x,
                               pointer.y - target.GetTop(), target.GetBottom() + 1 - pointer.y};
        zoom.Grow(none, window);
        if (kept != target)
        {
            // Differences between two edges of the same kind, so no 1 is added here.
            const int grown[4] = {target.GetLeft() - kept.GetLeft(), kept.GetRight() - target.GetRight(),
                                  target.GetTop() - kept.GetTop(), kept.GetBottom() - target.GetBottom()};
            zoom.Grow(window, grown);
        }
    }

    // Only the part on the screen can be cut out.
    const wxRect cut = kept.Intersect(wxRect(0, 0, screen->m_Width, screen->m_Height));
    if (cut.IsEmpty())
        return;
    std::vector<unsigned short> pixels(static_cast<size_t>(cut.width) * cut.height * 3);
    for (int y = 0; y < cut.height; ++y)
    {
        const unsigned short* row = screen->ScanLine(cut.y + y);
        if (!row)
            return;
        // Three samples to a pixel: a cut at x 100 and 200 wide copies samples 300 to 899 of the
        // row, and row y lands at 600 * y.
        std::copy(row + 3 * static_cast<size_t>(cut.x), row + 3 * static_cast<size_t>(cut.x + cut.width),
                  pixels.begin() + 3 * static_cast<size_t>(y) * cut.width);
    }
    // Frees the full screen image before the cut-out is built and the dialog waits for the user;
    // only the copied pixels are needed from here on.
    screen.reset();
    ocImage image(pixels.data(), cut.width, cut.height);
    image.SetDocument(doc);
    image.SetColor(&correction);
    image.ComputeRaster();
    SaveCapture(frame, &image);
}

void ocApplication::SaveCapture(ocFrame* frame, ocImage* image)
{
    ocSaveImageDialog* dialog = frame->GetFileSaveDialog();
    ListOfDecorations none;
    if (dialog->ShowModal(image, &none) != wxID_OK)
    {
        // Sending is a way of leaving the dialog without OK, so it is asked for only here.
        if (dialog->WantSendFile())
            SendCapture(frame->m_Doc, image);
        return;
    }
    const wxString path = dialog->GetPath();
    const int record = m_exportList.FindFilterFor(path, dialog->GetFilterIndex(),
                                                  _("Can't save %1 because the file type %2 is not supported."));
    if (record < 0)
        return;
    // A file the user chose to replace stays when the export fails.
    const bool existed = wxFileExists(path);
    bool exported;
    {
        ColorManagementOff off(frame->m_Doc);
        exported = frame->ExportAsChosen(dialog, ocSaveImageDialog::ExporterOf(record), image, path, &none);
    }
    if (!exported)
    {
        if (!existed && wxFileExists(path))
            wxRemoveFile(path);
        return;
    }
    // The folder is remembered only after a successful export.
    wxString folder;
    Cor_SplitPath(path, &folder, nullptr, nullptr);
    m_saveImageFolder = folder;
    WriteProfileFolderName("Settings/Recent folders", "saveimage", folder);
}

void ocApplication::SendCapture(ocPanoramaDoc* doc, ocImage* image)
{
    // The copy lives until this method returns, so Cor_SendFile must be done with it by then.
    TemporaryFile copy{Cor_TempNam(m_tempFolder.wc_str(), L"ocscreen", L".jpg")};
    if (copy.path.empty())
        return;
    bool written;
    {
        ColorManagementOff off(doc);
        written = image->SaveToFile(copy.path, Samples8, false, nullptr, 0, *wxWHITE, 0, *wxWHITE, 0,
                                    *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone);
    }
    if (written && ocFrame::AskSendFile(_("Do you want to send your screen capture to ")))
        Cor_SendFile(copy.path, "Screen capture", wxString(), false);
}

// ---------------------------------------------------------------------------------------------------
// Crash logs

void ocApplication::InstallCrashLog()
{
    const wxString folder = Cor_CrashFolder();
    const wxString log = folder + "Oculith.crash.log";
    // The name in the file system's own encoding, as open() takes it. Its length is counted in
    // bytes, and one byte of the buffer is kept for the terminating null, so 4095 is the longest
    // that fits.
    const wxScopedCharBuffer path = log.fn_str();
    if (folder.empty() || path.length() >= sizeof(crashLogPath))
        return;
    std::memcpy(crashLogPath, path.data(), path.length() + 1);
    // The first backtrace loads its unwinder, which a signal handler must not have to do.
    void* frame[1];
    backtrace(frame, 1);
    // The handlers come last, because they read the path copied above.
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::signal(signal, OnFatalSignal);
}

wxArrayString ocApplication::CrashReports() const
{
    wxArrayString reports;
    const wxString folder = Cor_CrashFolder();
    // A report counts only if it is at least as new as both the program and its licence file; one
    // left from before either was replaced is passed over. If either time cannot be read, nothing
    // is offered.
    time_t program = 0, licence = 0;
    if (folder.empty() || !ModificationTime(wxStandardPaths::Get().GetExecutablePath(), &program) ||
        !ModificationTime(m_resourceFolder + "license.txt", &licence))
        return reports;
    wxArrayString found;
    // The log that OnFatalSignal writes is looked for only when no file matches the first pattern,
    // which does not cover its .log ending.
    if (!Cor_GetAllFiles(folder, &found, "Oculith*.crash", wxDIR_FILES))
        Cor_GetAllFiles(folder, &found, "Oculith.crash.log", wxDIR_FILES);
    found.Sort();
    for (const wxString& path : found)
    {
        time_t written = 0;
        if (ModificationTime(path, &written) && written >= program && written >= licence)
            reports.Add(path);
    }
    return reports;
}

void ocApplication::OfferCrashReports()
{
    const wxString kind = wxS("Linux crash report");
    const wxArrayString reports = CrashReports();
    // Without a way to send, the user is not asked at all, and the reports stay where they are.
    if (reports.empty() || !Cor_CanSendFile(wxString(), kind))
        return;
    for (const wxString& path : reports)
    {
        // Lets waiting events run before each question, such as the repainting after the previous
        // one closed.
        Yield();
        const wxString text =
            Cor_Message("%1\n\n%2\n%3\n\n%4", Cor_String(_("Found crash report file %1."), path),
                        _("Do you want to send it to ") + Cor_SupportAddress() + "?",
                        _("This will use your internet connection."),
                        _("Yes -- Send crash report file.\nNo -- Delete crash report file.\nCancel -- Neither send "
                          "nor delete crash report file."));
        // Cancel is the default button and leaves the file in place, so a later call can offer it
        // again.
        const int answer = MessageBox(text, wxYES | wxNO | wxCANCEL | wxICON_WARNING, wxID_CANCEL);
        if (answer == wxID_YES)
            Cor_SendFile(path, kind, wxString(), false);
        else if (answer == wxID_NO)
            wxRemoveFile(path);
    }
}
