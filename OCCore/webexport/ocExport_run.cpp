// The export run: the run's names and viewing geometry, the limits of the file type, the write
// loop that shrinks the image to the limits or towards a target file size, and the files made
// after the image.
#include "webexport/ocExport.h"

#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/Cor_Path.h"
#include "services/Cor_Text.h"
#include "services/ocApp.h"
#include "services/ocFilesUnderWay.h"
#include "services/ocPlacingTogether.h"
#include "services/ocPreviousFile.h"
#include "services/ocSafeFile.h"
#include "services/ocScratchFolder.h"
#include "stages/ocResampledImage.h"
#include "stages/ocSingleSourceImage.h"
#include "webexport/WebText.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
bool SayNotWritten(wxWindow* parent, const wxString& path)
{
    app->MessageBox(parent, ocSafeFile::NotWritten(path),
                    wxOK | wxICON_ERROR, 0);
    return false;
}

// Puts the written image (the user's `path`) and its page in place one right after the other, once
// both are complete; an updated page's previous text becomes its backup. False, with both as they
// were and the user told why, when any step fails: an updated page that another program changed
// since it was read is one.
bool PlaceTogether(wxWindow* parent, const wxString& path, ocHeldTarget& image, ocPreviousFile& previousImage,
                   const wxString& pagePath, ocHeldTarget* page, bool backup)
{
    if (!page)
        return image.Place() || SayNotWritten(parent, path);
    const wxString backupPath = backup ? BackupName(pagePath) : wxString();
    ocPreviousFile previousPage(pagePath, backupPath);
    if (!previousPage.Safe())
        return SayNotWritten(parent, pagePath);
    // A run killed between the two is put back by the next start or export.
    ocPlacingTogether together;
    together.Add(image.Target(), image.Current(), previousImage.Kept());
    together.Add(page->Target(), page->Current(), previousPage.Kept(), backupPath);
    together.Begin();
    if (!image.Place())
        return SayNotWritten(parent, path);
    wxString failure;
    if (!page->Place())
        failure = page->Changed() ? PageChangedMessage(pagePath) : ocSafeFile::NotWritten(pagePath);
    else if (backup && !previousPage.KeepAs(backupPath))
    {
        failure = BackupNotKeptMessage(pagePath, backupPath, errno);
        previousPage.Restore();
    }
    if (failure.empty())
    {
        together.Done();
        previousPage.RemoveLeftovers();
        return true;
    }
    previousImage.Restore();
    app->MessageBox(parent, failure, wxOK | wxICON_ERROR, 0);
    return false;
}

// The questions of the limit checks: asked with OK and Cancel, or told with OK alone.
enum LimitMessage
{
    NoLimitMessage = -1,
    WidthMessage,
    HeightMessage,
    PixelCountMessage,
    FileSizeMessage
};

const char* const kLimitTexts[4][2] = {
    {wxTRANSLATE("Can't save %1 because it exceeds the maximum width allowed for file type %2.\n\nActual width is "
                 "%3 pixels.\nMaximum allowed is %4 pixels.\n\nAdjust image size?"),
     wxTRANSLATE("Can't save %1 because it exceeds the maximum width allowed for file type %2.\n\nActual width is "
                 "%3 pixels.\nMaximum allowed is %4 pixels.")},
    {wxTRANSLATE("Can't save %1 because it exceeds the maximum height allowed for file type %2.\n\nActual height "
                 "is %3 pixels.\nMaximum allowed is %4 pixels.\n\nAdjust image size?"),
     wxTRANSLATE("Can't save %1 because it exceeds the maximum height allowed for file type %2.\n\nActual height "
                 "is %3 pixels.\nMaximum allowed is %4 pixels.")},
    {wxTRANSLATE("Can't save %1 because it exceeds the maximum image size allowed for file type %2.\n\nActual size "
                 "is %3 megapixels.\nMaximum allowed is %4 megapixels.\n\nAdjust image size?"),
     wxTRANSLATE("Can't save %1 because it exceeds the maximum image size allowed for file type %2.\n\nActual size "
                 "is %3 megapixels.\nMaximum allowed is %4 megapixels.")},
    {wxTRANSLATE("Can't save %1 because it exceeds the maximum file size allowed for file type %2.\n\nActual size "
                 "is %3 kbytes.\nMaximum allowed is %4 kbytes.\n\nAdjust image size?"),
     wxTRANSLATE("Can't save %1 because it exceeds the maximum file size allowed for file type %2.\n\nActual size "
                 "is %3 kbytes.\nMaximum allowed is %4 kbytes.")},
};

bool IsFlat(ocImage* image)
{
    return image->m_Projection == ProjectionFlat;
}

bool IsStageWithSource(ocImage* image)
{
    return image->IsKindOf(wxCLASSINFO(ocSingleSourceImage)) && image->m_Source;
}

// The panorama a flat image was made from: down through the flat stages to the first image that
// is not flat or has no source.
ocImage* PanoramicSource(ocImage* image)
{
    while (IsFlat(image) && IsStageWithSource(image))
        image = image->m_Source;
    return image;
}

// Whole kbytes, rounded up; -1 when the file's size cannot be read.
int64_t FileKBytes(const wxString& path)
{
    const wxULongLong bytes = wxFileName::GetSize(path);
    if (bytes == wxInvalidSize)
        return -1;
    return static_cast<int64_t>((bytes.GetValue() + 1023) / 1024);
}
// What the viewer angles of hotspots need to know of the panorama the image shows.
void SetViewingGeometry(ocExport& e, ocImage* image, Vector2 scale, Vector2 offset)
{
    ocImage* source = PanoramicSource(image);
    e.m_Projection = source->m_Projection;
    e.m_HFov = source->m_HFov;
    e.m_VFovAbove = source->m_VFovAbove;
    e.m_VFovBelow = source->m_VFovBelow;
    const double w = e.m_Width;
    const double h = e.m_Height;
    const double tan45 = std::tan(M_PI / 4);
    switch (e.m_Projection)
    {
    case ProjectionCubicQTVR:
        e.m_FaceSize = w / 6;
        e.m_FaceCenterY = h * 0.5;
        e.m_FocalLength = w * tan45 / 12;
        e.m_RadiansPerPixel = 12 / (tan45 * w);
        break;
    case ProjectionCubicNative:
    case ProjectionCubicCruciform:
        e.m_FaceSize = w * 0.25;
        e.m_FaceCenterY = e.m_Projection == ProjectionCubicNative ? h * 0.25 : h / 6;
        e.m_FocalLength = w * tan45 * 0.125;
        e.m_RadiansPerPixel = 8 / (tan45 * w);
        break;
    default:
    {
        const double ws = source->m_Width;
        const double hs = source->m_Height;
        const double horizon = source->GetHorizonFromFOV(e.m_HFov, e.m_VFovAbove, e.m_VFovBelow, e.m_Projection);
        e.m_CenterX = ((w / ws) * (ws * 0.5) - offset.x) / scale.x;
        e.m_HorizonY = ((h / hs) * horizon - offset.y) / scale.y;
        e.m_DegreesPerPixel = e.m_HFov / (w * scale.x);
        e.m_RadiansPerPixel = e.m_DegreesPerPixel * M_PI / 180;
        return;
    }
    }
    e.m_FaceCenterX = e.m_FaceSize * 0.5;
}


// One run's write loop and the stages it makes; the stages go when the loop goes.
class ocExportLoop
{
public:
    ocExportLoop(ocExport& exporter, ocImage* image, const wxString& path, const ocHeldTarget& written,
                 Vector2 scale, Vector2 offset);
    ~ocExportLoop();
    ocExportLoop(const ocExportLoop&) = delete;
    ocExportLoop& operator=(const ocExportLoop&) = delete;

    // Writes the image until it meets the limits and the target; false when the run fails.
    bool Run(int64_t currentSize, int64_t targetSize);

private:
    LimitMessage CheckLimits(double* s, wxString* third, wxString* fourth) const;
    bool Ask(LimitMessage message, const wxString& third, const wxString& fourth, unsigned int style) const;
    wxSize NewSize(double* s) const;
    bool Resize(const wxSize& size);
    ocResampledImage* ReusableResample() const;
    void CopyChain();
    bool MakeResample(const wxSize& size);

    ocExport& m_exporter;
    ocImage* m_image;
    wxString m_path;
    const ocHeldTarget& m_written;
    Vector2 m_scale;
    Vector2 m_offset;
    int m_width;
    int m_height;
    wxSize m_tile;
    int m_maxWidth;
    int m_maxHeight;
    int64_t m_maxFile;
    int m_maxPixels;
    bool m_canResize;
    // From the head of the copy chain down to the resize stage.
    std::vector<ocImage*> m_made;
    ocImage* m_head = nullptr;
    ocResampledImage* m_resize = nullptr;
};
}  // namespace

ocExportLoop::ocExportLoop(ocExport& exporter, ocImage* image, const wxString& path, const ocHeldTarget& written,
                           Vector2 scale, Vector2 offset)
    : m_exporter(exporter),
      m_image(image),
      m_path(path),
      m_written(written),
      m_scale(scale),
      m_offset(offset),
      m_width(image->m_Width),
      m_height(image->m_Height)
{
    m_tile = exporter.TileSize();
    m_tile.x = std::max(m_tile.x, 1);
    m_tile.y = std::max(m_tile.y, 1);
    m_maxWidth = exporter.MaximumImageWidthForExport(image, path);
    m_maxHeight = exporter.MaximumImageHeightForExport(image, path);
    m_maxFile = exporter.MaximumFileSizeForExport(image, path);
    m_maxPixels = exporter.MaximumImageSizeForExport(image, path);
    m_canResize = exporter.CanResizeImage();
}

ocExportLoop::~ocExportLoop()
{
    for (ocImage* stage : m_made)
        delete stage;
}

bool ocExportLoop::Run(int64_t currentSize, int64_t targetSize)
{
    if (targetSize > 0 && m_maxFile > 0 && m_maxFile < targetSize && m_canResize)
        targetSize = m_maxFile;
    const unsigned int style = (m_canResize ? wxOK | wxCANCEL : wxOK) | wxICON_EXCLAMATION;
    double s = 1.0;
    for (;;)
    {
        if (targetSize > 0 && targetSize < currentSize && m_canResize)
            s *= std::sqrt(static_cast<double>(targetSize) / currentSize) *
                 m_exporter.OverheadRatioForExport(m_image, m_path);
        wxString third, fourth;
        const LimitMessage message = CheckLimits(&s, &third, &fourth);
        const bool asked = targetSize <= 0 && message != NoLimitMessage;
        if (asked && !Ask(message, third, fourth, style))
            return false;

        const wxSize size = NewSize(&s);
        const bool resized = size != wxSize(m_exporter.m_Image->m_Width, m_exporter.m_Image->m_Height) &&
                             m_canResize && Resize(size);
        if (!m_exporter.ExportImage())
            return false;

        const int64_t kbytes = FileKBytes(m_written.Current());
        // Once a resize stage was made, a pass that could not shrink further ends the loop.
        if (kbytes < 0 || (!resized && !m_made.empty()))
            return true;
        currentSize = kbytes;
        if (targetSize <= 0 && m_maxFile > 0 && kbytes > m_maxFile)
        {
            if (!asked && !Ask(FileSizeMessage, wxString::Format(wxS("%lld"), static_cast<long long>(kbytes)),
                               wxString::Format(wxS("%lld"), static_cast<long long>(m_maxFile)), style))
                return false;
            targetSize = m_maxFile;
        }
        if (!(targetSize > 0 && kbytes > targetSize && m_canResize))
            return true;
    }
}

LimitMessage ocExportLoop::CheckLimits(double* s, wxString* third, wxString* fourth) const
{
    LimitMessage message = NoLimitMessage;
    const auto lower = [&](double t, LimitMessage kind, const wxString& actual, const wxString& allowed) {
        if (t < *s)
        {
            *s = t;
            message = kind;
            *third = actual;
            *fourth = allowed;
        }
    };
    if (m_maxWidth > 0 && m_width > m_maxWidth)
        lower(static_cast<double>(m_maxWidth / m_tile.x * m_tile.x) / m_width, WidthMessage,
              wxString::Format(wxS("%d"), m_width), wxString::Format(wxS("%d"), m_maxWidth));
    if (m_maxHeight > 0 && m_height > m_maxHeight)
        lower(static_cast<double>(m_maxHeight / m_tile.y * m_tile.y) / m_height, HeightMessage,
              wxString::Format(wxS("%d"), m_height), wxString::Format(wxS("%d"), m_maxHeight));
    const double kpixels = static_cast<double>(m_width) * m_height / 1000;
    if (m_maxPixels > 0 && kpixels > m_maxPixels)
        lower(std::sqrt(m_maxPixels / kpixels), PixelCountMessage, wxString::Format(wxS("%.4g"), kpixels / 1000),
              wxString::Format(wxS("%.4g"), m_maxPixels / 1000.0));
    return message;
}

bool ocExportLoop::Ask(LimitMessage message, const wxString& third, const wxString& fourth,
                       unsigned int style) const
{
    const char* templ = kLimitTexts[message][m_canResize ? 0 : 1];
    const wxString text =
        Cor_Message(wxGetTranslation(templ), m_path, m_exporter.TypeNameForResizeError(), third, fourth);
    // Without a user to ask, the image is never shrunk on its own.
    const int answer = app->MessageBox(m_exporter.m_Parent, text, style, m_canResize ? wxID_CANCEL : wxID_OK);
    return m_canResize && answer != wxID_CANCEL;
}

wxSize ocExportLoop::NewSize(double* s) const
{
    int w, h;
    if (m_tile.x >= 2)
    {
        w = static_cast<int>(std::floor(*s * m_width)) / m_tile.x * m_tile.x;
        *s = static_cast<double>(w) / m_width;
        h = static_cast<int>(std::floor(*s * m_height)) / m_tile.y * m_tile.y;
    }
    else if (m_tile.y >= 2)
    {
        h = static_cast<int>(std::floor(*s * m_height)) / m_tile.y * m_tile.y;
        *s = static_cast<double>(h) / m_height;
        w = static_cast<int>(std::floor(*s * m_width)) / m_tile.x * m_tile.x;
    }
    else
    {
        w = static_cast<int>(std::floor(*s * m_width));
        h = static_cast<int>(std::floor(*s * m_height));
    }
    return wxSize(std::max(w, 1), std::max(h, 1));
}

bool ocExportLoop::Resize(const wxSize& size)
{
    if (!m_resize && !ReusableResample())
    {
        if (!MakeResample(size))
            return false;
    }
    else
    {
        if (!m_resize)
            CopyChain();
        m_resize->SetAspectStyle(AspectBoth);
        m_resize->SetWidthAndHeight(size.x, size.y);
        m_resize->Invalidate();
        m_resize->Create();
        m_head->LoadRaw(m_image->m_Quality);
    }

    m_exporter.m_Image = m_head;
    m_exporter.m_Width = m_head->m_Width;
    m_exporter.m_Height = m_head->m_Height;
    const double fx = static_cast<double>(size.x) / m_width;
    const double fy = static_cast<double>(size.y) / m_height;
    m_exporter.m_Scale = Vector2(m_scale.x * fx, m_scale.y * fy);
    m_exporter.m_Offset = Vector2(m_offset.x * fx, m_offset.y * fy);
    return true;
}

// A resize stage at the top of the image's chain, under flat stages that only pass its size on;
// copying the chain from there keeps the picture the user made and shrinks it at its source.
ocResampledImage* ocExportLoop::ReusableResample() const
{
    ocImage* image = m_image;
    if (IsFlat(image))
    {
        while (image->IsKindOf(wxCLASSINFO(ocSingleSourceImage)) && !image->IsKindOf(wxCLASSINFO(ocResampledImage)) &&
               !image->m_OwnsProjection && image->m_Width == m_width && image->m_Height == m_height)
        {
            image = image->m_Source;
            if (!image)
                return nullptr;
            if (!IsFlat(image))
                break;
        }
    }
    if (image->IsKindOf(wxCLASSINFO(ocResampledImage)) && image->m_Width == m_width && image->m_Height == m_height)
        return static_cast<ocResampledImage*>(image);
    return nullptr;
}

void ocExportLoop::CopyChain()
{
    m_head = m_image->Clone();
    m_made.push_back(m_head);
    ocImage* clone = m_head;
    while (!clone->IsKindOf(wxCLASSINFO(ocResampledImage)))
    {
        ocImage* source = clone->m_Source->Clone();
        clone->SetSourceImage(source);
        m_made.push_back(source);
        clone = source;
    }
    m_resize = static_cast<ocResampledImage*>(clone);
}

// False when the new stage cannot be made: the image is then written as it is, once.
bool ocExportLoop::MakeResample(const wxSize& size)
{
    ocResampledImage* stage = new ocResampledImage(m_image, size.x, size.y, true, AspectBoth, wxS("resized"), 0, 0);
    m_made.push_back(stage);
    // The smaller copy stands for the image in the page: it carries the image's notes.
    stage->m_NotesTitle = m_image->m_NotesTitle;
    stage->m_NotesText = m_image->m_NotesText;
    ocPanoramaDoc* document = m_image->m_Document;
    stage->SetDocument(document);
    if (document)
        stage->SetColor(&document->m_ColorCorrection);
    stage->Invalidate();
    if (!stage->Create())
        return false;
    m_head = m_resize = stage;
    return true;
}

wxString ocExport::SafeImageName(const wxString& name)
{
    wxString safe = Cor_SafeString(name, wxS("_"), wxS("_"));
    if (!safe.empty() && safe[0] >= '0' && safe[0] <= '9')
        safe = wxS("_") + safe;
    return safe;
}

wxString ocExport::PagePath(ocFindHtml* findHtml)
{
    if (findHtml)
        return m_HtmlPath;
    if (m_PageTemplate)
        return m_HtmlPath.empty() ? HtmlDefaultFilename() : m_HtmlPath;
    return wxString();
}

// The page the image goes in, the one found updated or a new one; false when the page asked for
// could not be written, which the user was told. The image and its page stand or fall together.
bool ocExport::WritePage(ocFindHtml* findHtml)
{
    if (findHtml)
        m_HtmlFile = UpdateHtml(findHtml);
    else if (m_PageTemplate)
        m_HtmlFile = ExportHtml(false);
    else
        return true;
    return !m_HtmlFile.empty();
}

// The files made after the image and its page: thumbnail, index entry, and the browser's view.
void ocExport::MakePages(bool preview)
{
    if (m_IndexTemplate)
        m_ThumbFile = ExportThumbnail();
    if (!m_HtmlFile.empty() && !m_ThumbFile.empty())
        m_IndexFile = ExportIndex(false);
    if (preview)
        Preview();
}

bool ocExport::Export(wxWindow* parent, ocImage* image, wxString path, const ListOfDecorations* hotspots,
                      Vector2 scale, Vector2 offset, wxString htmlPath, ocFindHtml* findHtml,
                      const ExportTemplateInfo* pageTemplate, const ExportTemplateInfo* indexTemplate, bool preview,
                      int64_t currentSize, int64_t targetSize)
{
    m_Parent = parent;
    m_Image = image;
    m_Path = path;
    m_Hotspots = hotspots;
    m_Scale = scale;
    m_Offset = offset;
    m_HtmlPath = htmlPath;
    m_PageTemplate = pageTemplate;
    m_IndexTemplate = indexTemplate;
    Cor_SplitPath(path, &m_Folder, &m_Name, &m_Extension);
    m_SafeName = SafeImageName(m_Name);
    m_Width = image->m_Width;
    m_Height = image->m_Height;
    m_HtmlFile.clear();
    m_IndexFile.clear();
    m_ThumbFile.clear();
    m_ThumbFileSize = 0;
    SetViewingGeometry(*this, image, scale, offset);
    ocScratchFolder::RemoveLeftovers();

    bool done = false;
    {
        // What the run makes beside the image and its page is noted, for the next start to take
        // away should the run be killed.
        const wxString pagePath = PagePath(findHtml);
        const ocFilesUnderWay underWay({path, pagePath});
        ocPreviousFile previous(path);
        if (!previous.Safe())
            SayNotWritten(parent, path);
        else
        {
            // The new image replaces the previous one only once the limits accept it and its page
            // is written: a run that fails or is killed before leaves both as they were.
            ocHeldTarget written(path);
            std::unique_ptr<ocHeldTarget> page(pagePath.empty() ? nullptr : new ocHeldTarget(pagePath));
            ocExportLoop loop(*this, image, path, written, scale, offset);
            done = loop.Run(currentSize, targetSize) && WritePage(findHtml) &&
                   PlaceTogether(parent, path, written, previous, pagePath, page.get(), findHtml != nullptr);
            if (done)
            {
                previous.RemoveLeftovers();
                MakePages(preview);
            }
            else
                m_HtmlFile.clear();
        }
    }
    m_Parent = nullptr;
    m_Image = nullptr;
    m_Path.clear();
    m_Hotspots = nullptr;
    m_SafeName.clear();
    ocScratchFolder::ReleaseWhenEmpty();
    return done;
}

