// Which images a project stores as pixel files, and which a package packs, when an image leaves
// the choice to the project: by the image's type word, thumbnails by their own flag, and images of
// extension classes by their class prototype's option.
#include "document/ocPanoramaDoc.h"

#include "services/ocExtensionInfo.h"

namespace
{
struct KindFlags
{
    const wchar_t* type;
    bool ocPanoramaDoc::*save;
    bool ocPanoramaDoc::*archive;
};

const KindFlags kKinds[] = {
    {L"trimmed", &ocPanoramaDoc::m_SaveTrimmed, &ocPanoramaDoc::m_ArchiveTrimmed},
    {L"warped", &ocPanoramaDoc::m_SaveWarped, &ocPanoramaDoc::m_ArchiveWarped},
    {L"stitched", &ocPanoramaDoc::m_SaveStitched, &ocPanoramaDoc::m_ArchiveStitched},
    {L"converted", &ocPanoramaDoc::m_SaveConverted, &ocPanoramaDoc::m_ArchiveConverted},
    {L"cropped", &ocPanoramaDoc::m_SaveCropped, &ocPanoramaDoc::m_ArchiveCropped},
    {L"enhanced", &ocPanoramaDoc::m_SaveEnhanced, &ocPanoramaDoc::m_ArchiveEnhanced},
    {L"sharpened", &ocPanoramaDoc::m_SaveSharpened, &ocPanoramaDoc::m_ArchiveSharpened},
    {L"resized", &ocPanoramaDoc::m_SaveResized, &ocPanoramaDoc::m_ArchiveResized},
};

// The answer of the first extension prototype with the image's type word: whether its option is 1.
bool ExtensionAnswer(ocPanoramaDoc& doc, const ocImage* image, bool archive)
{
    if (!app)
        return false;
    for (const ocExtensionInfo* extension : app->m_extensions)
    {
        if (!extension->m_imageClass)
            continue;
        const ocImage* prototype = doc.AttributesForImageType(extension->m_imageClass);
        if (prototype->m_Type == image->m_Type)
            return (archive ? prototype->m_ArchiveOption : prototype->m_SaveOption) == ImageOptionFile;
    }
    return false;
}
} // namespace

bool ocPanoramaDoc::IsThumbnail(ocImage* image)
{
    return image->m_Type.Contains(wxS("thumbnail"));
}

bool ocPanoramaDoc::SaveImage(ocImage* image)
{
    if (IsThumbnail(image) && m_SaveThumbnail)
        return true;
    // An autosave copy never copies the user's photographs.
    if (image->m_Type == wxS("imported"))
        return m_CopyImportedImages && !m_AutoSaving;
    for (const KindFlags& kind : kKinds)
        if (image->m_Type == kind.type)
            return this->*kind.save;
    return ExtensionAnswer(*this, image, false);
}

bool ocPanoramaDoc::ArchiveImage(ocImage* image)
{
    if (IsThumbnail(image) && m_ArchiveThumbnail)
        return true;
    if (image->m_Type == wxS("imported"))
        return m_ArchiveImportedImages;
    for (const KindFlags& kind : kKinds)
        if (image->m_Type == kind.type)
            return this->*kind.archive;
    return ExtensionAnswer(*this, image, true);
}
