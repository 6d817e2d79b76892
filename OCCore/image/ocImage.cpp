/*
 * Creates, copies, turns and destroys the nodes of an image graph and keeps the list of live ones,
 * EveryImage. Both constructors run InitFields, which appends the image to that list; the
 * destructor takes it out again, and ApplicationCleanup deletes the images still listed before the
 * list itself. CloneInitFrom shares the reference-counted 16-bit pixels with the original but
 * copies the 8-bit raster. Changes such as a rotation only adjust fields and invalidate, leaving
 * the pixels to be made again later.
 */
#include "image/ocImage.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImageCap.h"
#include "services/ocApp.h"
#include "stages/ocColorCorrection.h"

#include <wx/intl.h>
#include <wx/listimpl.cpp>

#include <cstdlib>

// The macro's expansion deletes elements, so it needs listimpl.cpp and the complete ocImage class
// above it.
WX_DEFINE_LIST(ListOfImages);

ListOfImages* ocImage::EveryImage = nullptr;
ocImageCap* ocImage::m_ImageCapNone = nullptr;
bool ocImage::fCheckFileExistenceDuringSerialize = true;
bool fSwappingOut = false;

wxIMPLEMENT_DYNAMIC_CLASS(ocImage, wxObject);

ocImage::ocImage()
{
    InitFields();
}

ocImage::ocImage(const unsigned short* pixels, int w, int h)
{
    InitFields();
    m_SaveOption = ImageOptionFile;
    m_ArchiveOption = ImageOptionFile;
    m_Width = w;
    m_Height = h;
    ReallocRaw();
    if (m_Raw)
    {
        // Rows are packed without padding, three samples a pixel: at width 4 a row is 12 samples,
        // and y = 2 copies samples 24 to 35. The cast keeps the offsets from overflowing int.
        const size_t row = static_cast<size_t>(m_Width) * 3;
        for (int y = 0; y < m_Height; ++y)
            std::copy(pixels + y * row, pixels + (y + 1) * row, m_Raw->m_Pixels + y * row);
        // Marked valid only when a buffer was obtained; otherwise the image has its size but no
        // pixels.
        m_RawValid = ValidRect{0, m_Width, 0, m_Height, 1, 1};
    }
    EmancipateMarked();
}

void ocImage::InitFields()
{
    // The first image creates the list and the shared cap object, so neither exists before one is
    // constructed.
    if (!EveryImage)
        EveryImage = new ListOfImages;
    if (!m_ImageCapNone)
        m_ImageCapNone = new ocImageCap;

    m_Width = m_Height = 0;
    m_Raw = nullptr;
    m_Raster = nullptr;
    m_Document = nullptr;
    m_ImageNumber = m_ImageCount = 0;
    m_CorrectedLine = nullptr;
    m_FileSampleSize = SampleSize8;
    m_ResolutionUnits = ResolutionNone;
    m_XResolution = m_YResolution = 1.0;
    m_Rotation = 0;
    m_DocColor = nullptr;
    m_Color = new ocColorCorrection;
    m_PrintScale = 1.0;
    m_PrintPage = m_PrintFrom = m_PrintTo = 0;
    m_Thumbnail = nullptr;
    m_Source = nullptr;
    m_Marked = false;
    m_FileInternal = false;
    m_FileInProjectFolder = true;
    m_FileFlags = false;
    m_OwnsProjection = true;
    m_CompositionAltered = false;
    m_Masked = false;
    m_Computed = false;
    m_Lazy = false;
    m_Busy = false;
    m_FileUnread = false;
    m_MemoryRefused = false;
    m_SourcesRefused = false;
    m_LeaveUnfilled = false;
    m_OutOfDate = false;
    m_Quality = QualityNormal;
    m_Rotatable = true;
    m_SaveOption = ImageOptionDefault;
    m_ArchiveOption = ImageOptionDefault;
    m_StorePixels = 0;
    m_SaveCorrected = false;
    m_ArchiveCorrected = false;
    m_NotesWidth = 400;
    m_NotesHeight = 300;
    m_ProjectionEditable = true;
    m_FovEditable = true;
    m_Projection = ProjectionFlat;
    m_HFov = m_VFovAbove = m_VFovBelow = 0.0;
    m_StageFlag = false;
    m_Type = wxS("?");

    EveryImage->Append(this);
}

// A non-null m_Document is dereferenced here, so the document must still be alive when its image
// is deleted.
ocImage::~ocImage()
{
    // The document's resident pair must never point at a deleted image.
    if (m_Document)
        for (ocImage*& resident : m_Document->m_ResidentImages)
            if (resident == this)
                resident = nullptr;
    delete m_Color;
    m_Color = nullptr;
    m_Source = nullptr;
    // The derived part is already gone, so only this class's version can run; the qualified name
    // makes that plain.
    ocImage::FreeImages(true);
    delete m_Thumbnail;
    m_Thumbnail = nullptr;
    // The image owns its overlays: with DeleteContents set, Clear deletes the entries as well as
    // the nodes.
    m_Decorations.DeleteContents(true);
    m_Decorations.Clear();
    m_Hotspots.DeleteContents(true);
    m_Hotspots.Clear();
    if (EveryImage)
        EveryImage->DeleteObject(this);
    ocImage::ForgetSavedFile();
    std::free(m_Layer.m_Pixels16);
    std::free(m_Layer.m_Pixels8);
}

void ocImage::ApplicationCleanup()
{
    // The head is fetched afresh on each pass because deleting an image also deletes its
    // thumbnail, which leaves the list too; a remembered next node could be gone.
    while (EveryImage && EveryImage->GetFirst())
    {
        wxListOfImagesNode* first = EveryImage->GetFirst();
        ocImage* image = first->GetData();
        EveryImage->Erase(first);
        delete image;
    }
    delete EveryImage;
    EveryImage = nullptr;
    delete m_ImageCapNone;
    m_ImageCapNone = nullptr;
    DeleteCoreFiles();
}

ocImage* ocImage::ProjectionSource()
{
    ocImage* image = this;
    // The walk relies on the m_Source chain having an end. For example, a flat image without its
    // own projection, made from a cylindrical one, yields the cylindrical one.
    while (image->m_Projection != ProjectionSpherical && image->m_Projection != ProjectionCylindrical &&
           !image->m_OwnsProjection && image->m_Source)
        image = image->m_Source;
    return image;
}

ocImage* ocImage::Clone()
{
    ocImage* clone = new ocImage;
    clone->CloneInitFrom(this);
    return clone;
}

void ocImage::CloneInitFrom(ocImage* from)
{
    m_Document = from->m_Document;
    // Loading comes before the copying, so the size, buffer and valid rectangle taken below are
    // those the load left behind.
    if (!from->m_Computed)
        from->LoadRaw(QualityNormal);

    m_Quality = from->m_Quality;
    m_Width = from->m_Width;
    m_Height = from->m_Height;
    m_ResolutionUnits = from->m_ResolutionUnits;
    m_XResolution = from->m_XResolution;
    m_YResolution = from->m_YResolution;
    m_Rotation = from->m_Rotation;

    // This image's hold on its former buffer must be given up before the pointer is overwritten.
    // The new buffer is then shared, and the count keeps it alive until its last user lets go.
    ReleaseRaw();
    m_Raw = from->m_Raw;
    if (m_Raw)
    {
        ++m_Raw->m_Refs;
        m_RawValid = from->m_RawValid;
    }

    if (!Has45BitImage() && from->m_Raster)
    {
        const size_t bytes = BufferBytes(m_Width, m_Height, 4);
        // One row more is allocated than copied: 100 x 50 pixels copy 20000 bytes into a block of
        // 20400. The valid rectangle is taken over only if the allocation succeeds.
        if (ReallocBuffer(reinterpret_cast<void**>(&m_Raster), BufferBytes(m_Width, m_Height + 1LL, 4)))
        {
            std::copy(from->m_Raster, from->m_Raster + bytes, m_Raster);
            m_RasterValid = from->m_RasterValid;
        }
    }

    m_Profile = from->m_Profile;
    m_DocColor = from->m_DocColor;
    m_PrintScale = from->m_PrintScale;
    m_Lazy = from->m_Lazy;
    m_OutOfDate = from->m_OutOfDate;
    m_Source = from->m_Source;
    m_Type = from->m_Type;
    m_Masked = from->m_Masked;
    m_Computed = from->m_Computed;

    // The clone starts without a file of its own, so that two images do not both claim the
    // original's.
    m_FileName.clear();
    m_FileInternal = false;
    m_FileInProjectFolder = true;
    m_OtherFileName = from->m_OtherFileName;

    m_SaveOption = from->m_SaveOption;
    m_ArchiveOption = from->m_ArchiveOption;
    m_SaveCorrected = from->m_SaveCorrected;
    m_ArchiveCorrected = from->m_ArchiveCorrected;
    m_NotesTitle = from->m_NotesTitle;
    m_NotesText = from->m_NotesText;
    m_NotesWidth = 400;
    m_NotesHeight = 300;

    m_Rotatable = from->m_Rotatable;
    m_OwnsProjection = from->m_OwnsProjection;
    m_CompositionAltered = from->m_CompositionAltered;
    m_Projection = from->m_Projection;
    m_HFov = from->m_HFov;
    m_VFovAbove = from->m_VFovAbove;
    m_VFovBelow = from->m_VFovBelow;

    // Both images delete their overlays on destruction, so they must not share entries.
    SetDecorations(&from->m_Decorations);
    SetHotspots(&from->m_Hotspots);
}

void ocImage::Rotate(ImageRotation r)
{
    if (r == 0)
        return;
    // The remainder of a negative number is negative in C++, hence the added 4: rotation 1 turned
    // by -2 gives -1, then 3. The result stays within 0 to 3.
    m_Rotation = ((m_Rotation + r) % 4 + 4) % 4;
    // An odd number of quarter turns exchanges the sides; testing against 0 also catches -1.
    if (r % 2 != 0)
        std::swap(m_Width, m_Height);
    Invalidate();
}

void ocImage::SetColor(ocColorCorrection* color)
{
    // The correction is borrowed, not owned: the destructor deletes only m_Color. The thumbnail
    // gets the same pointer so that both are shown alike.
    m_DocColor = color;
    if (m_Thumbnail)
        m_Thumbnail->SetColor(color);
}

void ocImage::SetPrintRange(int from, int to)
{
    m_PrintFrom = from;
    m_PrintTo = to;
}

wxMenu* ocImage::OnContextMenu(wxContextMenuEvent&, ocImage* image)
{
    return image == this && app ? app->m_imageMenu : nullptr;
}

bool ocImage::CreateFromDecorations(const ListOfDecorations*)
{
    // The list is ignored and no pixels are computed; the image is merely marked lazy, so this
    // cannot fail.
    m_Lazy = true;
    m_OutOfDate = false;
    m_Quality = QualityNormal;
    return true;
}

wxString ocImage::GetLocalizedType(const wxString& type)
{
    // A type without a translation comes back unchanged, so m_Type can stay the untranslated key.
    return wxGetTranslation(type);
}
