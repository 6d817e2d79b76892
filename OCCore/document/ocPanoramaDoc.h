// The project document: owns every image of a panorama project and carries the per-project
// settings of every tool, which settings profiles copy in and out as a whole.
#pragma once

#include "document/ocFolderLocks.h"
#include "document/ocHint.h"
#include "document/ocPanoramaEnums.h"
#include "document/ocRecoveryLock.h"
#include "document/ocWizSettings.h"
#include "image/ocColorProfile.h"
#include "image/ocImage.h"
#include "image/ocSerializeCompletion.h"
#include "services/ocApp.h"
#include "services/ocCoreApi.h"
#include "stages/ocColorCorrection.h"

#include <wx/arrstr.h>
#include <wx/docview.h>

#include <map>
#include <set>
#include <vector>

class ocPanoramaImage;
class ocProjectFile;
class wxInputStream;
class wxOutputStream;
class wxZipOutputStream;

class OCCORE_API ocPanoramaDoc : public wxDocument
{
    wxDECLARE_DYNAMIC_CLASS(ocPanoramaDoc);

public:
    ocPanoramaDoc();
    ~ocPanoramaDoc() override;

    bool Close() override;
    bool OnNewDocument() override;

    // --- project files ---
    // The document's record, the whole project file: written when the stream writes, read
    // otherwise. Failures leave as ocException after the record has cleaned up behind it.
    virtual void Serialize(ocProjectFile& file);
    // A project is a folder holding "OCP.ocp" and its image files, or a single file with its image
    // files beside it; a name ending in ".zip" (in any letter case) gets a package, a copy that
    // never renames the document. Every stream is written beside its target and replaces it only
    // once complete.
    bool Save() override;
    bool SaveAs() override;
    // The framework's Save As with the dialog of the document's template, except that a name
    // chosen without the template's extension gets it (the dialog on this platform adds none).
    bool ChooseNameAndSave();
    virtual wxOutputStream& SaveObject(wxOutputStream& stream);
    // Reads the record; a file that is not a valid project is reported, and the document is reset
    // and marked as not loaded (m_LoadCompleted).
    virtual wxInputStream& LoadObject(wxInputStream& stream);
    bool OnSaveDocument(const wxString& file) override;
    // Asks to save a modified (or recovered) project; removes the recovery copy unless cancelled.
    bool OnSaveModified() override;

    // --- recovery ---
    // Writes or rewrites the recovery copy of a modified project; the document stays modified.
    void SaveInTempFile();
    // Adopts the recovery copy this document was just opened from, with the lock the caller took
    // on it.
    // False when the copy's name is no longer the program's copy (a link, say): the document then
    // keeps what was read as a project never saved, and the copy is left as it is.
    bool RecoverTempFile(ocRecoveryLock lock);
    // Where recovery copies go: the "folder" setting of "Settings/Automatic recovery", else the
    // user's private recovery folder; ends with a separator.
    static wxString RecoveryFolder();
    // The name of the project a recovery copy was written for (`copy`: the copy's folder or file,
    // or the project file inside its folder); empty when the copy does not tell.
    static wxString ProjectNameOfCopy(const wxString& copy);
    // Setting the mark asks for an autosave and tells the application; clearing it tells no one.
    void Modify(bool modified) override;
    // The name shown in window titles: the framework's name, marked when the document was
    // recovered from an autosave copy and not saved since. Always true.
    virtual bool GetPrintableName(wxString& name) const;
    wxString GetUserReadableName() const override;
    // Every result image puts `replacement` in place of `old` among its sources.
    virtual void SubstituteSourceImage(ocImage* old, ocImage* replacement);
    // Show a changed colour correction without committing it, and commit it.
    virtual void ColorPreview();
    virtual void ColorFinal();
    virtual bool DoCloseDocument();

    // The project's prototype image of class `cls`, carrying that class's save and archive
    // options; made on first request.
    ocImage* AttributesForImageType(wxClassInfo* cls);
    // The profile an imported image without an embedded profile is given: the assigned profile
    // when one is named, else the named working profile, else the profile of the first image.
    ocColorProfile* AssignProfile();
    // The profile the project's pixels are in: the chosen one when a working profile is named,
    // else the default one.
    ocColorProfile* WorkingProfileInUse();
    const ocColorProfile* WorkingProfileInUse() const;

    // The image the application shows; never swapped out.
    void SetCurrentImage(ocImage* image) { m_CurrentImage = image; }
    // Puts the image into `list` (one of the document's lists) and into m_AllImages.
    void AddImageToList(ocImage* image, ListOfImages* list);
    // The same for many images at once, in time linear in the lists: one modification and one
    // hint that `list` changed.
    void AddImagesToList(const std::vector<ocImage*>& images, ListOfImages* list);
    // Takes the image out of every list and deletes it. Images computed from it are not
    // deleted: callers delete dependants first.
    void DeleteImage(ocImage* image);
    // `images` may be one of the document's own lists.
    void DeleteImages(const ListOfImages* images);
    void HighlightImage(ocImage* image, bool highlight);
    void HighlightImages(const ListOfImages* images, bool highlight);
    // Moves the members of `images` that are in `list`, in the order of `images`, in front of
    // `before`, or to the end of `list` when `before` is null or is moved itself.
    void MoveImagesBeforeInList(const ListOfImages* images, ocImage* before, ListOfImages* list);
    // Replaces any queued autosave request by a new one.
    void PostAutoSave();
    // The project's default for storing an image's pixels: in a package, and in a project save.
    virtual bool ArchiveImage(ocImage* image);
    virtual bool SaveImage(ocImage* image);
    virtual bool IsThumbnail(ocImage* image);

    // --- stitching ---
    // A new unrendered panorama over "warped" wrappers of the images, in the all-images list;
    // null, after a message, for fewer than two images.
    ocPanoramaImage* CreatePanoramaImage(StitchingMethod method, const ListOfImages* images, bool connectEnds);
    // A fully automatic stitch of the images: the panorama, in the results, or null.
    ocPanoramaImage* Stitch(const ListOfImages* images, bool connectEnds);
    // Stitches the panorama and puts it into the results; false after an error or a cancel.
    virtual bool Stitch(ocPanoramaImage* panorama);
    // How many results are panoramas stitched with `method`; StitchAny counts every one.
    int Panoramas(StitchingMethod method);
    // Brings the panorama's wrappers in step with the images and the document's camera settings.
    ocPanoramaImage* UpdatePanoramaImage(ocPanoramaImage* panorama, const ListOfImages* images, bool connectEnds,
                                         bool followSelection);

    // Empties the project and restores the built-in settings; with `loadDefaults` the stored
    // "New project default settings" profile is laid over them.
    void Reset(bool loadDefaults);
    // Deletes the autosave copy from the disk and forgets it.
    void RemoveTempFile();

    // Move the whole settings block between the document and the profile at `profile`
    // ("Profiles/<name>"). Neither marks the document modified nor tells the views.
    void ProfileLoad(wxString profile);
    // The decimal settings as they stand, to give back to each that a read leaves no number.
    std::vector<double> DecimalSettings() const;
    // Bring every number of the settings, and of a project's print layout, into the range its
    // dialog allows: what a profile or a project holds may be anything. A decimal of no number
    // takes its value in `before` (DecimalSettings before the read).
    void KeepSettingsInRange(const std::vector<double>& before);
    void KeepPrintLayoutInRange();
    void ProfileSave(wxString profile);

    // The built-in profiles every start makes sure of.
    static const wxString FactoryProfile;
    static const wxString NewProjectProfile;

    // Image lists. Only m_AllImages and m_PrototypeImages own their images; the document deletes
    // them itself, never through the lists.
    ListOfImages m_AllImages;
    ListOfImages m_ImportedImages;
    ListOfImages m_ResultImages;
    ListOfImages m_HighlightedImages;
    ListOfImages m_PrototypeImages;

    // Pointers and small state, not owned.
    ocPanoramaImage* m_WizardPanorama;
    ocPanoramaImage* m_BuiltPanorama;
    ocImage* m_ResidentImages[2];
    int m_WizardStep;
    ocImage* m_CurrentImage;
    bool m_ImagesChanged;
    // While set, the thumbnail strips dim the images that are not highlighted: the wizard shows
    // its selection of source images.
    bool m_ShowHighlights;

    // The wizard's current answers; a reset keeps them.
    ocWizSettings m_WizSettings;
    // The project's colour correction, which every image of the document uses.
    ocColorCorrection m_ColorCorrection;

    // Saving and loading bookkeeping.
    int m_Version;
    bool m_FolderProject;
    bool m_Serializing;
    bool m_SavingArchive;
    bool m_WritingPackage;
    bool m_Recovered;
    bool m_SavedAsProject;
    bool m_AutoSaving;
    wxString m_AutoSaveName;
    bool m_AutoSaveFolder;
    // Held while the document has its recovery copy, so that no other running copy of the program
    // offers, deletes or takes the copy's name.
    ocRecoveryLock m_AutoSaveLock;
    // Held on every folder the document has put files of its own in since it was last emptied,
    // so that no other running copy's save takes them for what a killed run left.
    ocFolderLocks m_StorageLocks;
    MapStringToString m_FileNames;
    MapStringToString m_PackedNames;
    wxArrayString m_RemovedFiles;
    wxArrayString m_ReleasedFiles;
    // Files a project save stored for computed images that have let go of them since. The project
    // stream on disk may still name them, so they go once a save has replaced it.
    wxArrayString m_ReleasedProjectFiles;
    ArrayOfSerializeCompletion m_SerializeCompletions;
    // The files a save stored as they are (kept, copied or renamed), by the name they had: each
    // is stored once however many images are bound to it.
    std::map<wxString, int> m_StoredFiles;
    wxString m_SavePath;
    bool m_LoadCompleted;
    wxString m_ProjectFolder;
    wxString m_MissingImageFolder;
    wxString m_UnpackFolder;
    wxArrayString m_UnpackedFiles;

    // Project properties.
    unsigned short m_Background16;
    unsigned char m_Background8;
    // The background value and sample mask that follow the sample size and the negative switch.
    void ComputeBackground();
    int m_Use45BitPixels;
    bool m_SwapOutImages;
    bool m_Imported8Bit;
    bool m_FalloffAfterBarrel;
    bool m_CopyImportedImages;
    bool m_ArchiveImportedImages;
    bool m_SaveTrimmed;
    bool m_SaveWarped;
    bool m_SaveStitched;
    bool m_SaveConverted;
    bool m_SaveCropped;
    bool m_SaveEnhanced;
    bool m_SaveSharpened;
    bool m_SaveResized;
    bool m_SaveThumbnail;
    bool m_ArchiveTrimmed;
    bool m_ArchiveWarped;
    bool m_ArchiveStitched;
    bool m_ArchiveConverted;
    bool m_ArchiveCropped;
    bool m_ArchiveEnhanced;
    bool m_ArchiveSharpened;
    bool m_ArchiveResized;
    bool m_ArchiveThumbnail;

    // Colour management: installed profiles by unique name, and the profiles they name.
    bool m_EnableColorManagement;
    wxString m_WorkingProfile;
    int m_ConversionIntent;
    wxString m_AssignProfile;
    bool m_EnableSoftProofing;
    wxString m_ProofingProfile;
    int m_ProofingIntent;
    ocColorProfile m_DefaultWorkingColorProfile;
    ocColorProfile m_WorkingColorProfile;
    ocColorProfile m_AssignedColorProfile;

    // Camera.
    wxString m_CameraFormat;
    wxString m_CameraManufacturer;
    wxString m_CameraModel;
    double m_FilmHeight;
    double m_FilmWidth;
    double m_FilmLongSide;
    double m_HFOV;
    double m_FocalLength;
    bool m_FocalLengthConverter;
    double m_FocalLengthFactor;
    Confidence m_FocalLengthConfidence;
    double m_BarrelAmount;
    bool m_AutoBarrelCorrection;
    double m_FalloffAmount;
    double m_FalloffSize;
    bool m_AutoFalloffCorrection;
    FilmPlane m_FilmPlane;
    int m_Projection;

    // Camera tilt.
    bool m_TiltAuto;
    int m_TiltAmount;
    double m_Pitch;
    double m_PitchTolerance;
    double m_Roll;
    double m_RollTolerance;

    // Trimming.
    bool m_TrimFlag1;
    int m_CropPositionY;
    int m_CropPositionX;
    int m_TrimmedHeight;
    int m_TrimmedWidth;
    bool m_TrimFlag2;
    int m_TrimmingTool;
    int m_BottomMargin;
    int m_LeftMargin;
    int m_RightMargin;
    int m_TopMargin;

    // Alignment, fine tuning and blending.
    int m_AlignValue;
    int m_LowResSize;
    int m_SearchRange;
    int m_MinOverlap;
    int m_MaxOverlap;
    int m_MaxOffset;
    int m_TileType;
    int m_TileParam;
    int m_TileMethod;
    bool m_AutoExposure;
    bool m_AutoCorrection;
    double m_Brightness;
    bool m_AutoFineTune;
    bool m_CenterWeightedAlignment;

    // Crop and resize tools.
    int m_CropValue;
    int m_CropStyle;
    int m_NewHeight;
    int m_NewWidth;
    int m_AspectStyle;

    // Filter editor.
    bool m_HorizontallySymmetric;
    bool m_VerticallySymmetric;
    bool m_CircularlySymmetric;
    bool m_Separable;
    bool m_Normalize;
    int m_FilterType;
    double m_Generator;
    double m_Kernel[5][5];

    // Sharpen and projection conversion tools.
    int m_SharpenAmount;
    double m_SharpenRadius;
    int m_SharpenThreshold;
    int m_NewProjection;

    // Notes and page setup: kept with the project, never in a profile.
    wxString m_NotesTitle;
    wxString m_NotesDescription;
    int m_NotesWidth;
    int m_NotesHeight;
    int m_PaperId;
    int m_PaperWidth;
    int m_PaperHeight;
    int m_PaperBin;
    int m_Landscape;
    int m_PrintLayout;
    int m_PrintUnits;
    double m_PrintMarginLeft;
    double m_PrintMarginRight;
    double m_PrintMarginTop;
    double m_PrintMarginBottom;
    bool m_PrintOverlap;
    bool m_PrintRegistrationMarks;

protected:
    bool DoSaveDocument(const wxString& path) override;
    bool DoOpenDocument(const wxString& file) override;

private:
    // The record.
    bool DecideOlderForm();
    void AbandonSerializeCompletions();
    void WriteRecord(ocProjectFile& file);
    void WriteExtensionTable(ocProjectFile& file);
    void ReadRecord(ocProjectFile& file);
    void ReadExtensionTable(ocProjectFile& file);
    void ForgetReadImages();
    void RelinkReadImages();
    void MakeOlderWizardSettings(ocPanoramaImage* panorama);
    bool OlderLastFlag() const;
    void TransferColorManagement(ocProjectFile& file);
    void TransferBody(ocProjectFile& file);
    void TransferProperties(ocProjectFile& file);
    void TransferCamera(ocProjectFile& file);
    void TransferPrintLayout(ocProjectFile& file);
    void TransferOlderPrintLayout(ocProjectFile& file);

    // Files and packages.
    enum class Unpacked
    {
        Done,
        NotOpened,
        Failed
    };
    enum class EntryResult
    {
        Unpacked,
        Cancelled,
        Damaged
    };
    // Makes the document the project of the folder that `file` ("OCP.ocp") stands for.
    bool AdoptFolderOf(const wxString& file);
    bool AskNameAndSave(const wxString& name, const wxString& title);
    static bool GiveExtension(wxString& path, const wxString& extension);
    bool WriteProjectStream(const wxString& path);
    void ReportSaveFailure(const wxString& path, const wxString& text);
    void ReleaseFormerPlaces(const wxString& file);
    bool ReadProjectStream(const wxString& name);
    bool WritePackage(const wxString& file);
    bool WritePackagedProject(wxOutputStream& zip, const wxString& file);
    bool PackImageFile(wxZipOutputStream& zip, ocImage* image, std::vector<char>& buffer, std::set<wxString>& packed);
    // On success `project` is the unpacked project stream's path.
    Unpacked UnpackPackage(const wxString& file, wxString& project);
    bool MakeUnpackFolder();
    bool AskRetryCreate(const wxString& path);
    bool UnpackEntries(const wxString& file);
    EntryResult UnpackEntry(void* zip, const wxString& target, std::vector<char>& buffer);

    void DeleteAllImages();
    void DeleteReleasedFiles();
    bool MayDeleteReleasedFile(const wxString& path) const;
    // UpdateAllViews with one hint, or with none (every view refreshes everything).
    void Tell(PanoramaHint hint, ocImage* image = nullptr);
    void TellAll();
    void InvalidateColorDisplays();
    void ResetProperties();
    void ResetNotesAndPageSetup();
    void ResetBookkeeping();
    void DeleteUnpackedFiles();
};
