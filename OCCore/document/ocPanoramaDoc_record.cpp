// The project file's one record, the document's: header, the table of extension image classes the
// project uses, the colour correction and colour management, the image lists and panoramas, the
// wizard settings, the project properties and the print layout. Older files are read with every
// conversion their version needs; the older form (version 58) is written on request when the
// project holds nothing that form cannot express.
#include "document/ocPanoramaDoc.h"

#include "align/ocAlignableImage.h"
#include "document/ocPanoramaImage.h"
#include "document/ocProjectFile.h"
#include "document/ocTransfer.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/ocException.h"
#include "services/ocExtensionInfo.h"
#include "stages/ocConvertedImage.h"
#include "stages/ocUnsharpImage.h"

#include <wx/config.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cstring>

namespace
{
// Written as a little-endian integer, 0xFF060699 leaves the bytes 99 06 06 FF, which is what
// kMagicBytes holds for the reader to compare. The two constants must change together.
constexpr int kMagic = static_cast<int>(0xFF060699u);
constexpr unsigned char kMagicBytes[4] = {0x99, 0x06, 0x06, 0xFF};
constexpr int kOlderFormVersion = 58;
// The last version whose class names carry "C" in place of "oc", and whose sharpening settings
// travel in the prototype of the sharpening class.
constexpr int kLastCNames = 499;
// Version 500 lies between the two limits: its class names already begin with "oc", yet its
// sharpening settings still come from the prototype.
constexpr int kLastSharpenPrototype = 500;

// At version 58 "ocUnsharpImage" becomes "CUnsharpImage"; from version 500 on, or when the name
// lacks the "oc" prefix, it goes out unchanged. CurrentClassName undoes this on reading.
wxString FileClassName(const wxString& name, int version)
{
    if (version <= kLastCNames && name.StartsWith("oc"))
        return "C" + name.Mid(2);
    return name;
}

// The inverse of FileClassName: "CUnsharpImage" from a version 499 file becomes "ocUnsharpImage",
// the name the class is looked up by at run time.
wxString CurrentClassName(const wxString& name, int version)
{
    if (version <= kLastCNames && name.StartsWith("C"))
        return "oc" + name.Mid(1);
    return name;
}

// Stops at the first match and gives false for an empty list. Entries go to the test unchecked,
// and the tests used here dereference them, so the list must hold no null.
template <typename T> bool AnyImage(const ListOfImages& list, T test)
{
    for (ocImage* image : list)
        if (test(image))
            return true;
    return false;
}

// Compares the class itself, so an image of a derived class does not match, unlike with IsKindOf.
// The extension table needs this, since each row names one concrete class.
bool ExactlyOf(ocImage* image, const wxClassInfo* cls)
{
    return image->GetClassInfo() == cls;
}

// Gives null for a null image as well as for one of another class, so callers need a single check.
ocPanoramaImage* AsPanorama(ocImage* image)
{
    return dynamic_cast<ocPanoramaImage*>(image);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// The whole record

void ocPanoramaDoc::Serialize(ocProjectFile& file)
{
    // The call hands back the previous setting, and every way out of this method, the exception
    // included, must put it back.
    const bool paint = app->EnablePaintInProgress(false, this);
    const bool savedAsProject = m_SavedAsProject;
    try
    {
        // The question comes before anything is written, so declining it leaves the file without a
        // record and m_Version untouched. An autosave never asks, and so does not choose the older
        // form here.
        if (file.IsStoring() && !m_AutoSaving && app->m_v4ProjectFormat && !DecideOlderForm())
        {
            app->EnablePaintInProgress(paint, this);
            return;
        }
        // Set before the transfer, which is why the old value is kept above and restored if the
        // transfer throws.
        if (!m_AutoSaving && !m_SavingArchive)
            m_SavedAsProject = true;
        file.m_Document = this;
        if (file.IsStoring())
            WriteRecord(file);
        else
            ReadRecord(file);
    }
    catch (...)
    {
        // Only a save can have made new files, so a failed load has no completions to undo.
        if (file.IsStoring())
            AbandonSerializeCompletions();
        m_SavedAsProject = savedAsProject;
        // m_Version describes the record only while it is being transferred. Left at 58 after a
        // save in the older form, it would make WriteRecord choose that form again on the next
        // save.
        m_Version = ocProjectFile::kCurrentVersion;
        app->EnablePaintInProgress(paint, this);
        throw;
    }

    // Autosaves and archive copies are not files the user opened or saved as the project, so they
    // neither enter the recent file list nor clear the recovered mark.
    if (!m_AutoSaving && !m_SavingArchive && app->IsInteractive())
    {
        m_Recovered = false;
        if (wxDocManager* manager = GetDocumentManager())
        {
            manager->AddFileToHistory(file.m_FileName);
            if (wxConfigBase* config = wxConfigBase::Get())
            {
                // The configuration object is shared and its path is persistent, so the path goes
                // back to the root; otherwise later relative keys would land in the recent file
                // group.
                config->SetPath("/Recent File List");
                manager->FileHistorySave(*config);
                config->SetPath("/");
            }
        }
    }
    app->EnablePaintInProgress(paint, this);
    // Reached only when the whole record was read; a load that throws never sets it.
    if (file.IsLoading())
        m_LoadCompleted = true;
    m_Version = ocProjectFile::kCurrentVersion;
}

// Asked only when the older form is wanted: false when the user declines the current form instead.
bool ocPanoramaDoc::DecideOlderForm()
{
    // wxGetTranslation returns its key when there is no translation. Getting "~bullet" back
    // therefore means the catalogue offers no bullet, and U+2022 is used.
    wxString bullet = wxGetTranslation("~bullet");
    if (bullet == "~bullet")
        bullet = wxString(wchar_t(0x2022));
    wxString reasons;
    auto reason = [&](const wxString& text) { reasons += "    " + bullet + "  " + text + "\n"; };
    if (AnyImage(m_AllImages, [](ocImage* i) { return i->IsKindOf(wxCLASSINFO(ocConvertedImage)); }))
        reason(_("It converts panoramas from one format to another."));
    // Converted images are left out because the first reason covers them; a cubic conversion would
    // otherwise be listed twice. The range test relies on the cubic projections lying together in
    // the enumeration.
    if (AnyImage(m_AllImages, [](ocImage* i) {
            return !i->IsKindOf(wxCLASSINFO(ocConvertedImage)) && i->m_Projection >= ProjectionCubicQTVR &&
                   i->m_Projection <= ProjectionCubicCruciform;
        }))
        reason(_("It contains cubic panoramas."));
    if (reasons.empty())
    {
        // WriteRecord keeps exactly this value and replaces any other with the current version, so
        // this assignment is what selects the older form.
        m_Version = kOlderFormVersion;
        return true;
    }
    const wxString text = Cor_Message(
        wxString(_("Cannot save this project in V4 format.")) + "\n\n" + reasons + "\n" + _("Save in V5 format?"));
    // On OK m_Version is left alone, so WriteRecord goes on to write the current form.
    return app->MessageBox(text, wxOK | wxCANCEL | wxICON_EXCLAMATION, 0) == wxID_OK;
}

// A failed save leaves no file of its own behind and the project's files as they were: it only
// ever made new files, under names nothing else had.
void ocPanoramaDoc::AbandonSerializeCompletions()
{
    // Silences wxWidgets' own messages until the method returns, so that a failed removal does not
    // add a second error to the one already on its way to the user.
    wxLogNull quiet;
    for (const SerializeCompletion& c : m_SerializeCompletions)
    {
        // A completion that makes no new file, or has no name yet, has left nothing on disk that
        // this save may delete.
        if (!c.MakesNewFile() || c.m_NewName.empty())
            continue;
        // The final name is removed only if this save put the file there. The name with "$"
        // appended, such as a.jpg$ for a.jpg, is removed whenever it exists.
        if (c.m_Placed)
            wxRemoveFile(c.m_NewName);
        if (wxFileName::FileExists(c.m_NewName + "$"))
            wxRemoveFile(c.m_NewName + "$");
    }
    // The next save starts from empty lists; entries kept from this one would refer to files that
    // have just been removed.
    m_SerializeCompletions.clear();
    m_StoredFiles.clear();
    m_RemovedFiles.Clear();
}

// ---------------------------------------------------------------------------------------------------
// Writing

void ocPanoramaDoc::WriteRecord(ocProjectFile& file)
{
    if (m_Version != kOlderFormVersion)
        m_Version = ocProjectFile::kCurrentVersion;
    // The byte order must be set before the first integer goes out, or the magic number would not
    // match the bytes ReadRecord expects.
    file.BigEndianOrdered(false);
    file.m_Version = m_Version;
    file << kMagic << m_Version;
    ocImage::SerializeBegin(file);
    WriteExtensionTable(file);
    m_ColorCorrection.Serialize(file);
    // The limit is the same as in ReadRecord. A record of version 58 has no such block, and one
    // written there would shift everything after it.
    if (m_Version > 503)
        TransferColorManagement(file);
    TransferBody(file);
    ocImage::SerializeEnd(file);
}

// Writes one row of three strings for each extension class found among the results, then a row of
// three empty strings, then the prototypes holding those classes' settings. ReadExtensionTable
// depends on this order.
void ocPanoramaDoc::WriteExtensionTable(ocProjectFile& file)
{
    ListOfImages prototypes;
    for (const ocExtensionInfo* extension : app->m_extensions)
    {
        wxClassInfo* cls = extension->m_imageClass;
        // An extension is listed only if a result image is of exactly its class, so a project does
        // not demand extensions whose images it does not contain.
        if (!cls || !AnyImage(m_ResultImages, [cls](ocImage* i) { return ExactlyOf(i, cls); }))
            continue;
        const wchar_t* name = extension->m_aboutName ? extension->m_aboutName : extension->m_toolName;
        // The module name stays empty here. The row still cannot be taken for the end of the
        // table, because its class name is not empty.
        file << wxString(name ? name : L"") << FileClassName(cls->GetClassName(), m_Version) << wxString();
        for (ocImage* prototype : m_PrototypeImages)
            if (ExactlyOf(prototype, cls))
                prototypes.Append(prototype);
    }

    // Before the sharpening class had its own settings in the document, a prototype carried them.
    ocUnsharpImage* sharpen = nullptr;
    // WriteRecord leaves only version 58 or the current one, so in practice this branch serves the
    // older form.
    if (m_Version <= kLastSharpenPrototype &&
        AnyImage(m_ResultImages, [](ocImage* i) { return ExactlyOf(i, wxCLASSINFO(ocUnsharpImage)); }))
    {
        file << wxString("Sharpen image") << FileClassName("ocUnsharpImage", m_Version) << wxString("OCUnshrp.dll");
        sharpen = new ocUnsharpImage;
        sharpen->SetDocument(this);
        sharpen->SetAmount(m_SharpenAmount);
        sharpen->SetRadius(m_SharpenRadius);
        sharpen->SetThreshold(m_SharpenThreshold);
        // The older form stores an image option where the document has a yes or no;
        // ReadExtensionTable turns ImageOptionFile back into true and anything else into false.
        sharpen->SetSaveOption(m_SaveSharpened ? ImageOptionFile : ImageOptionRecipe);
        sharpen->SetArchiveOption(m_ArchiveSharpened ? ImageOptionFile : ImageOptionRecipe);
        prototypes.Append(sharpen);
        m_PrototypeImages.Append(sharpen);
    }
    file << wxString() << wxString() << wxString();
    // Writing may throw, and the temporary prototype is in the document's own list by then. Both
    // ways out take it off that list before deleting it, or the list would keep a dangling
    // pointer.
    try
    {
        file << prototypes;
    }
    catch (...)
    {
        if (sharpen)
        {
            m_PrototypeImages.DeleteObject(sharpen);
            delete sharpen;
        }
        throw;
    }
    if (sharpen)
    {
        m_PrototypeImages.DeleteObject(sharpen);
        delete sharpen;
    }
}

// ---------------------------------------------------------------------------------------------------
// Reading

void ocPanoramaDoc::ReadRecord(ocProjectFile& file)
{
    // Read one byte at a time, so the check does not depend on the byte order the file object
    // happens to be set to.
    unsigned char magic[4];
    for (unsigned char& byte : magic)
        file >> byte;
    if (std::memcmp(magic, kMagicBytes, sizeof magic) != 0)
        file.Throw();
    file.BigEndianOrdered(false);
    int version;
    file >> version;
    // A negative version and one from the future are both refused, but only the latter gets the
    // text about a newer program.
    if (version > ocProjectFile::kCurrentVersion || version < 0)
    {
        ocException newer(ocExceptionAbandon);
        if (version > ocProjectFile::kCurrentVersion)
            newer.m_message =
                Cor_String(_("%1 was created with a newer version of %2.\n\nThis version cannot read it."),
                           file.m_FileName, app->m_productName);
        throw newer;
    }
    // Both copies are set before any object is read, as the version tests in TransferBody and
    // ReadExtensionTable go by m_Version.
    m_Version = file.m_Version = version;
    ocImage::SerializeBegin(file);

    ReadNamingImages(
        file,
        [&] {
            // Records up to version 14 have no extension table, so reading goes straight on to the
            // colour correction.
            if (version > 14)
                ReadExtensionTable(file);
            wxFileName folder(file.m_FileName);
            // The path ends in a separator, so a file name can be appended to it directly.
            m_ProjectFolder = folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
            m_ColorCorrection.Serialize(file);
            // Records up to version 503 say nothing about colour management. It is switched off
            // explicitly, so that the document's earlier setting does not carry over to the
            // project being read.
            if (version > 503)
                TransferColorManagement(file);
            else
                m_EnableColorManagement = false;
            TransferBody(file);
        },
        [&] { ForgetReadImages(); });

    // Must follow the complete read, since it walks the image lists and the two panorama pointers
    // that TransferBody fills.
    RelinkReadImages();
    if (version <= 48)
        for (ocImage* image : m_ResultImages)
            if (ocPanoramaImage* panorama = AsPanorama(image))
                MakeOlderWizardSettings(panorama);
    m_ColorCorrection.Compute();
    // The background is 0 only for a negative with 45-bit pixels, otherwise 0xFFFF. The 8-bit
    // value is its low byte, so the pair is either 0 and 0 or 0xFFFF and 0xFF.
    m_Background16 = m_ColorCorrection.m_Negative && m_Use45BitPixels ? 0 : 0xFFFF;
    m_Background8 = static_cast<unsigned char>(m_Background16 & 0xFF);
    TellAll();
    ocImage::SerializeEnd(file);

    // Runs after relinking, so a panorama whose updating is resumed already has its document and
    // colour correction.
    for (ocImage* image : m_AllImages)
    {
        ocPanoramaImage* panorama = AsPanorama(image);
        if (panorama && panorama->IsUpdateSuspended())
        {
            panorama->SuspendUpdate(false);
            panorama->Invalidate();
        }
        // With no file behind either the image or its thumbnail there is nothing to load the
        // thumbnail from, so it is marked for renewal.
        if (image->m_Thumbnail && image->m_FileName.empty() && image->m_Thumbnail->m_FileName.empty())
            image->m_Thumbnail->OutOfDate(true);
    }
}

// A load abandoned part-way: the lists let go of what was read before the images read go again.
void ocPanoramaDoc::ForgetReadImages()
{
    for (ListOfImages* list : {&m_ImportedImages, &m_ResultImages, &m_HighlightedImages})
        list->Clear();
    // Both pointers may name images that were just read, and would dangle once those are gone.
    m_WizardPanorama = m_BuiltPanorama = nullptr;
}

// Reads all rows first, so the user hears of every missing extension before the load is refused.
// Only then are the prototypes read and their settings copied into the document's own.
void ocPanoramaDoc::ReadExtensionTable(ocProjectFile& file)
{
    wxString missing;
    for (;;)
    {
        wxString name, cls, module;
        file >> name >> cls >> module;
        // All three strings must be empty to end the table, since a row with an empty module name
        // is valid.
        if (name.empty() && cls.empty() && module.empty())
            break;
        cls = CurrentClassName(cls, m_Version);
        // A class counts as present if it is registered with wxWidgets under its current name or
        // if a loaded extension supplies it.
        bool present = wxClassInfo::FindClass(cls) != nullptr;
        for (const ocExtensionInfo* extension : app->m_extensions)
            if (extension->m_imageClass && extension->m_imageClass->GetClassName() == cls)
                present = true;
        if (present)
            continue;
        // The space and comma around the name keep one module from matching part of another's
        // name. Two missing modules give " A.dll, B.dll,", and the last comma is dropped before
        // the message is built.
        const wxString entry = " " + module + ",";
        if (!missing.Contains(entry))
            missing += entry;
        app->MessageBox(Cor_Message(_("%1 requires the %2 extension, but it is not currently loaded.\n\n"
                                      "This extension is normally located in %3."),
                                    file.m_FileName, name, module),
                        wxOK | wxICON_EXCLAMATION, 0);
    }
    if (!missing.empty())
    {
        missing.RemoveLast();
        ocException refused(ocExceptionAbandon);
        refused.m_message =
            Cor_String(_("Unable to open %1 because the following extension DLL(s) are missing: %2"), file.m_FileName,
                       missing);
        throw refused;
    }

    // Marks where the prototypes begin among the objects read, so that exactly these can be
    // deleted once their settings have been copied.
    const size_t first = file.m_Objects.size();
    ListOfImages prototypes;
    file >> prototypes;
    for (ocImage* prototype : prototypes)
    {
        if (!prototype)
            continue; // a list may hold empty references; no writer puts one among the prototypes
        if (prototype->IsKindOf(wxCLASSINFO(ocUnsharpImage)))
        {
            // Later versions keep sharpening in the document's properties, so a prototype must not
            // override them.
            if (m_Version > kLastSharpenPrototype)
                continue;
            const ocUnsharpImage* sharpen = static_cast<ocUnsharpImage*>(prototype);
            m_SharpenAmount = sharpen->m_Amount;
            m_SharpenRadius = sharpen->m_Radius;
            m_SharpenThreshold = sharpen->m_Threshold;
            m_SaveSharpened = sharpen->m_SaveOption == ImageOptionFile;
            m_ArchiveSharpened = sharpen->m_ArchiveOption == ImageOptionFile;
            continue;
        }
        // The settings are copied into the document's own prototype for the class, because the one
        // read is deleted below.
        ocImage* own = AttributesForImageType(prototype->GetClassInfo());
        own->LoadAttributesFrom(prototype);
        own->SetSaveOption(prototype->m_SaveOption);
        own->SetArchiveOption(prototype->m_ArchiveOption);
    }
    // The prototypes read stand for nothing in the rest of the file.
    DeleteImagesReadSince(file, first);
}

// The document holds every image it read, and every image holds the document and its correction.
void ocPanoramaDoc::RelinkReadImages()
{
    // The same image may turn up in several lists or as the source of several panoramas, so it is
    // added to m_AllImages only if not already there. Null references are passed over.
    auto adopt = [this](ocImage* image) {
        if (!image)
            return;
        image->SetDocument(this);
        image->SetColor(&m_ColorCorrection);
        if (!m_AllImages.Find(image))
            m_AllImages.Append(image);
    };
    // The wrappers a panorama is stitched from appear in neither the imported nor the result list,
    // so they are reached through the panorama. A null panorama is harmless here.
    auto adoptPanorama = [&](ocImage* image) {
        adopt(image);
        if (ocPanoramaImage* panorama = AsPanorama(image))
            for (ocImage* source : *panorama->GetSourceImages())
                adopt(source);
    };
    for (ocImage* image : m_ImportedImages)
        adopt(image);
    for (ocImage* image : m_ResultImages)
        adoptPanorama(image);
    adoptPanorama(m_WizardPanorama);
    // Kept among the results in every file this program writes; owned here in any case.
    adoptPanorama(m_BuiltPanorama);
}

// Files of those versions kept no wizard settings: a panorama gets what its document says.
void ocPanoramaDoc::MakeOlderWizardSettings(ocPanoramaImage* panorama)
{
    ocWizSettings& w = panorama->m_WizSettings;
    w.m_MethodSet = true;
    w.m_StitchingMethod = StitchAutomatic;
    w.m_CameraSet = OlderLastFlag();
    w.m_CameraFormat = m_CameraFormat;
    w.m_CameraManufacturer = m_CameraManufacturer;
    w.m_CameraModel = m_CameraModel;
    w.m_FilmHeight = m_FilmHeight;
    w.m_FilmWidth = m_FilmWidth;
    w.m_HFOV = m_HFOV;
    w.m_FocalLengthConverter = m_FocalLengthConverter;
    w.m_FocalLengthFactor = m_FocalLengthFactor;
    w.m_FocalLengthConfidence = m_FocalLengthConfidence;
    w.m_AutoBarrelCorrection = m_AutoBarrelCorrection;
    w.m_AutoFalloffCorrection = m_AutoFalloffCorrection;
    const ListOfImages* sources = panorama->GetSourceImages();
    if (!sources->IsEmpty())
    {
        const ocAlignableImage* first = dynamic_cast<ocAlignableImage*>(sources->GetFirst()->GetData());
        const int side = first ? std::max(first->m_Width, first->m_Height) : 0;
        // Turns a focal length in pixels back into film units: with a film long side of 36, an
        // image side of 3000 and 2500 pixels, 36 / 3000 * 2500 gives 30. Without an alignable
        // first source, or with side 0, the setting stays as it was and no division takes place.
        if (side > 0)
            w.m_FocalLength = m_FilmLongSide / side * first->m_FocalLength;
    }
    w.m_QualitySet = true;
    w.m_AutoExposure = m_AutoExposure;
    w.m_AutoCorrection = m_AutoCorrection;
    w.m_Brightness = m_Brightness;
    w.m_AutoFineTune = m_AutoFineTune;
    w.m_AutoImproveQuality = OlderLastFlag();
    w.m_Sharpen = true;
    w.m_SharpenAmount = 100;
    w.m_KindSet = true;
    w.m_PanoramaType = "Image file only";
    w.m_360DegreePanorama = panorama->GetConnectEnds();
    w.m_Projection = panorama->m_Projection;
    w.m_FinishSet = false;
}

// ---------------------------------------------------------------------------------------------------
// Both directions

void ocPanoramaDoc::TransferColorManagement(ocProjectFile& file)
{
    // Both branches must name the same fields in the same order, because the record carries no
    // field names.
    if (file.IsStoring())
        file << m_EnableColorManagement << m_WorkingProfile << m_ConversionIntent << m_AssignProfile
             << m_EnableSoftProofing << m_ProofingProfile << m_ProofingIntent;
    else
        file >> m_EnableColorManagement >> m_WorkingProfile >> m_ConversionIntent >> m_AssignProfile >>
            m_EnableSoftProofing >> m_ProofingProfile >> m_ProofingIntent;
    for (ocColorProfile* profile : {&m_DefaultWorkingColorProfile, &m_WorkingColorProfile, &m_AssignedColorProfile})
        if (file.IsStoring())
            file << *profile;
        else
            file >> *profile;
}

// One sequence serves reading and writing, so the two cannot drift apart. The order of the calls
// is the file format; a new field needs its own version test, or older records would be read out
// of step.
void ocPanoramaDoc::TransferBody(ocProjectFile& file)
{
    const int v = m_Version;
    const bool storing = file.IsStoring();
    auto list = [&](ListOfImages& images) {
        if (storing)
            file << images;
        else
            file >> images;
    };
    auto panorama = [&](ocPanoramaImage*& p) {
        if (storing)
            file << p;
        else
            file >> p;
    };

    wxLogDebug(" ");
    wxLogDebug("Imported images:");
    list(m_ImportedImages);
    wxLogDebug(" ");
    wxLogDebug("Computed images:");
    list(m_ResultImages);
    if (v > 55)
        list(m_HighlightedImages);
    // Records up to version 48 lack these entries; ReadRecord then builds wizard settings for each
    // resulting panorama instead.
    if (v > 48)
    {
        panorama(m_WizardPanorama);
        panorama(m_BuiltPanorama);
        ocTransfer io(file);
        io(m_WizardStep);
    }
    m_WizSettings.Serialize(file);
    TransferProperties(file);
    // Versions from 503 use the present layout, 19 to 502 the older one, and up to 18 none. A save
    // in version 58 therefore writes the older layout.
    if (v > 502)
        TransferPrintLayout(file);
    else if (v > 18)
        TransferOlderPrintLayout(file);
    // Only a read can bring in values from outside, so the range is enforced after loading and a
    // save leaves the layout alone.
    if (!file.IsStoring())
        KeepPrintLayoutInRange();
}
