// The files of a run besides the image file and the web pages: the limits the run asks for and
// the thumbnail that index pages show.
#include "webexport/ocExport.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImageCap.h"
#include "services/ocApp.h"
#include "stages/ocResampledImage.h"
#include "stages/ocUnsharpImage.h"
#include "webexport/ExportTemplateInfo.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <memory>

int64_t ocExport::MaximumFileSizeForExport(ocImage* image, wxString path)
{
    return image ? image->MaximumFileSizeForSave(path, SamplesDefault) : 0;
}

int ocExport::MaximumImageSizeForExport(ocImage* image, wxString path)
{
    return image ? image->MaximumImageSizeForSave(path, SamplesDefault) : 0;
}

double ocExport::OverheadRatioForExport(ocImage* image, wxString path)
{
    return image->OverheadRatioForSave(path, Samples8);
}

wxSize ocExport::ThumbnailSize(int width, int height, const ExportTemplateInfo& box)
{
    const int tw = box.m_Width;
    const int th = box.m_Height;
    if (width <= tw && height <= th)
        return wxSize(width, height);
    const bool fitWidth = box.m_Method == ThumbMethodFitWidthAndCrop ||
                          (box.m_Method == ThumbMethodFit &&
                           static_cast<double>(width) / tw >= static_cast<double>(height) / th);
    if (fitWidth)
        return wxSize(tw, tw * height / width);
    return wxSize(width * th / height, th);
}

namespace
{
// A temporary stage of the thumbnail: it reads the document's settings but is never one of its
// images.
template <typename Stage>
void Adopt(Stage* stage, ocPanoramaDoc* document)
{
    stage->SetDocument(document);
    if (document)
        stage->SetColor(&document->m_ColorCorrection);
}
}  // namespace

wxString ocExport::ExportThumbnail()
{
    wxString result;
    ocPanoramaDoc* document = m_Image->m_Document;
    const wxString step = _("Make thumbnail");
    app->StartProgressStep(step);

    const wxSize size = ThumbnailSize(m_Image->m_Width, m_Image->m_Height, *m_IndexTemplate);
    std::unique_ptr<ocResampledImage> resized(
        new ocResampledImage(m_Image, size.x, size.y, true, AspectBoth, wxS("resized"), 0, 0));
    Adopt(resized.get(), document);
    if (!resized->Create())
    {
        app->ResetProgressStep(step);
        return result;
    }

    std::unique_ptr<ocUnsharpImage> sharpened(new ocUnsharpImage(resized.get()));
    sharpened->m_NotesTitle = wxS("Thumbnail");
    Adopt(sharpened.get(), document);
    sharpened->SetWidthAndHeight(size.x, size.y);
    const bool make = sharpened->Create() && app->Progress() == 0;
    if (make)
        sharpened->LoadRaw(QualityNormal);
    // A cancel while the pixels were computed leaves them unfinished: nothing is written.
    if (make && app->Progress() == 0)
    {
        result = ThumbnailFilename();
        m_ThumbWidth = sharpened->m_Width;
        m_ThumbHeight = sharpened->m_Height;
        // The excess over the box is cut evenly, the odd pixel on the right or at the bottom.
        int left = 0, right = 0, top = 0, bottom = 0;
        if (m_ThumbWidth > m_IndexTemplate->m_Width)
        {
            const int excess = m_ThumbWidth - m_IndexTemplate->m_Width;
            left = excess / 2;
            right = excess - left;
            m_ThumbWidth = m_IndexTemplate->m_Width;
        }
        if (m_ThumbHeight > m_IndexTemplate->m_Height)
        {
            const int excess = m_ThumbHeight - m_IndexTemplate->m_Height;
            top = excess / 2;
            bottom = excess - top;
            m_ThumbHeight = m_IndexTemplate->m_Height;
        }
        const wxColour none;
        m_ThumbFileSize = 0;
        if (sharpened->SaveToFile(result, Samples8, false, nullptr, -left, none, -right, none, -top,
                                  *ocImage::m_ImageCapNone, -bottom, *ocImage::m_ImageCapNone))
        {
            const wxULongLong bytes = wxFileName::GetSize(result);
            if (bytes != wxInvalidSize)
                m_ThumbFileSize = static_cast<int64_t>(bytes.GetValue());
        }
    }
    app->CompleteProgressStep(step);
    sharpened.reset();
    return result;
}
