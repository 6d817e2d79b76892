// The node of the image graph from which every image class derives: size, geometry, type word,
// place in the graph, cached 16-bit working pixels and 8-bit display raster with their valid
// rectangles, storage options, decorations, and the flags that drive lazy computation.
#pragma once

#include "services/ocCoreApi.h"
#include "decorations/ocDecoration.h"
#include "decorations/ocRect.h"
#include "image/ocColorProfile.h"
#include "image/ocImageTypes.h"

#include <wx/colour.h>
#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>

class ocImage;
class ocImageInfo;
class ocImageCap;
class ocColorCorrection;
class ocPanoramaDoc;
class ocProjectFile;
class ocWindow;
class wxDC;
class wxRegion;
class wxDialog;
class wxMenu;
class wxContextMenuEvent;
class wxCursor;
class wxKeyEvent;
class wxMouseEvent;
class MapStringToString;
WX_DECLARE_LIST_WITH_DECL(ocImage, ListOfImages, class OCCORE_API);

// True while one image is being swapped out; keeps the resident-image rule and further swap-outs
// from starting meanwhile.
extern OCCORE_API bool fSwappingOut;

// Layer-writing state of an image; its buffers are freed with the image. m_Rect is the area the
// buffer covers in the stitched image's coordinates (right and bottom exclusive) and m_Step the
// pixels per buffer row; the rectangle stays set after the layer is written, so that a reader
// knows the layer file's geometry.
struct OCCORE_API ocImageLayer
{
    unsigned short* m_Pixels16 = nullptr;
    unsigned char* m_Pixels8 = nullptr;
    ocRect m_Rect;
    int m_Step = 1;
    bool m_Touched = false;
    wxString m_FileName;
};

class OCCORE_API ocImage : public wxObject
{
    wxDECLARE_DYNAMIC_CLASS(ocImage);

public:
    // Pixel layout of a row the cap renderers fill: 0 red, green, blue; 1 blue, green, red; 2 and
    // 3 the same with a fourth byte that belongs to the caller. Any other value behaves as 1.
    typedef int ColorFormat;
    enum
    {
        ColorFormatRGB = 0,
        ColorFormatBGR = 1,
        ColorFormatRGBX = 2,
        ColorFormatBGRX = 3,
    };

    // What a writer hands every cap-row call of one save: margins (negative values cut panorama
    // columns away), the output's full height, and per band its height, cap, mirror-ball radius
    // (0 unless the cap is a mirror ball) and per-column accumulators (three ints a column).
    struct CapInfo
    {
        int left;
        int right;
        int fullHeight;
        int topHeight;
        const ocImageCap* top;
        double topRadius;
        int* topSums;
        int bottomHeight;
        const ocImageCap* bottom;
        double bottomRadius;
        int* bottomSums;
    };

    ocImage();
    // A stored plain image holding a copy of w x h pixels of three 16-bit samples.
    ocImage(const unsigned short* pixels, int w, int h);
    ~ocImage() override;
    ocImage(const ocImage&) = delete;
    ocImage& operator=(const ocImage&) = delete;

    // Deletes every image still alive, the registry, the shared no-cap object and the files the
    // core created itself that are still on disk.
    static void ApplicationCleanup();

    // --- virtual interface ---
    virtual bool Busy() { return m_Busy; }
    virtual ocImage* Clone();
    virtual void CloneInitFrom(ocImage* from);
    virtual void ComputeRaster();
    virtual void ComputeRaster(int x, int y, int w, int h, int stepX, int stepY);
    virtual void ComputeRaw(int x, int y, int w, int h, int stepX, int stepY);
    virtual unsigned short* CorrectedScanLine(int y, int x, int n);
    virtual wxDialog* Dialog() { return nullptr; }
    virtual bool DoesDecorateSelf() { return false; }
    virtual bool DoesDependOn(ocImage* image);
    virtual void ForgetSavedFile();
    virtual void FreeImages(bool makeLazy);
    virtual bool Has45BitImage();
    virtual bool HasDependents();
    virtual bool IsMarked() { return m_Marked; }
    virtual bool IsOutOfDate() { return m_OutOfDate; }
    virtual void Invalidate();
    virtual void InvalidateDependents(bool full);
    virtual void InvalidateRaster();
    virtual void InvalidateRaster(int x, int y, int w, int h);
    virtual void InvalidateRaw();
    virtual void InvalidateRaw(int x, int y, int w, int h);
    virtual void InvalidateThumbnail();
    virtual bool Lazy() { return m_Lazy; }
    virtual void LoadAttributesFrom(ocImage*) {}
    virtual void LoadAttributesFromProfile(wxString) {}
    virtual void MakeDependentsLazy();
    virtual void MakeLazy();
    virtual void Mark(bool marked) { m_Marked = marked; }
    virtual void MarkDependents();
    // Binds the image to a file and reads its size; the pixels stay lazy.
    virtual bool OpenFile(wxString path, bool inDocumentFolder);
    // Binds a new image, which nothing is made from yet, to the file `opened` was bound to by
    // OpenFile, with what OpenFile read of it, without reading the file again.
    void BindToFileOf(const ocImage& opened);
    virtual void OutOfDate(bool outOfDate) { m_OutOfDate = outOfDate; }
    virtual unsigned char* RasterLine(int y);
    virtual void Rotate(ImageRotation r);
    virtual void SaveAttributesToProfile(wxString) {}
    virtual unsigned short* ScanLine(int y);
    virtual unsigned short* ScanLine(int y, int x, int n);
    virtual void Unmark();
    virtual void UnmarkSources();
    virtual ListOfImages* GetSourceImages() { return nullptr; }
    virtual void SetColor(ocColorCorrection* color);
    virtual void SetDocument(ocPanoramaDoc* document) { m_Document = document; }
    virtual void SetPrintScale(double scale) { m_PrintScale = scale; }
    virtual void SetPrintPage(int page) { m_PrintPage = page; }
    virtual void SetPrintRange(int from, int to);
    virtual void SetSourceImage(ocImage*) {}
    virtual void ResetSourceImage() { m_Source = nullptr; }
    virtual void SetSourceImages(const ListOfImages*) {}
    virtual void SetWidthAndHeight(int w, int h);
    virtual void SetArchiveCorrected(bool corrected) { m_ArchiveCorrected = corrected; }
    virtual void SetArchiveOption(ImageOption option) { m_ArchiveOption = option; }
    virtual void SetSaveCorrected(bool corrected) { m_SaveCorrected = corrected; }
    virtual void SetSaveOption(ImageOption option) { m_SaveOption = option; }
    virtual void SetProjection(Projection projection) { m_Projection = projection; }
    virtual void SubstituteSourceImage(ocImage* old, ocImage* replacement);
    virtual ListOfDecorations* GetDecorations() { return &m_Decorations; }
    virtual ListOfDecorations* GetHotspots() { return &m_Hotspots; }
    virtual void SetDecorations(const ListOfDecorations* from);
    virtual void SetHotspots(const ListOfDecorations* from);
    virtual bool Create() { return CreateFromDecorations(&m_Decorations); }
    virtual wxMenu* OnContextMenu(wxContextMenuEvent& event, ocImage* image);
    // Window hooks: a window that shows the image hands it what no decoration took. The moves and
    // keys answer the cursor to show (null: none, the key unused); a press or double click may
    // answer a new decoration, which the window puts at the head of its list and hands the press.
    virtual void OnDecorationChanged(ocWindow*, ocDecoration*) {}
    virtual const wxCursor* OnKeyDown(ocWindow*, wxKeyEvent&, ocPoint) { return nullptr; }
    virtual const wxCursor* OnKeyUp(ocWindow*, wxKeyEvent&, ocPoint) { return nullptr; }
    virtual ocDecoration* OnLButtonDblClk(ocWindow*, wxMouseEvent&, ocPoint) { return nullptr; }
    virtual ocDecoration* OnLButtonDown(ocWindow*, wxMouseEvent&, ocPoint) { return nullptr; }
    virtual const wxCursor* OnMouseMove(ocWindow*, wxMouseEvent&, ocPoint) { return nullptr; }

    // Overlays: the image owns both lists' entries; removing one hands it to the caller, and a
    // window is only ever given clones.
    virtual void AddHeadDecoration(ocDecoration* decoration);
    virtual void AddTailDecoration(ocDecoration* decoration);
    virtual void AddHeadHotspot(ocDecoration* hotspot);
    virtual void AddTailHotspot(ocDecoration* hotspot);
    virtual bool RemoveDecoration(ocDecoration* decoration);
    virtual bool RemoveHotspot(ocDecoration* hotspot);
    // Moves every decoration of `kind` (every one when null) to the end of `into`.
    virtual void RemoveDecorationsInto(wxClassInfo* kind, ListOfDecorations* into);
    virtual void RemoveHotspotsInto(ListOfDecorations* into);
    virtual void Decorate(ocWindow* window, wxClassInfo* kind);
    virtual void DecorateWithHotspots(ocWindow* window);
    // Whether to apply the window's pending settings before it is left: a message-box answer.
    virtual int Deactivate(ocWindow* window);
    virtual void ComputeFOV();

    // Drawing: (x, y) is the device position of the image's top-left corner and scale the device
    // pixels per image pixel; only the part under the region's bounding box is computed and drawn.
    virtual void DrawAtWithScale(wxDC* dc, const wxRegion& region, OpaqueCMWorldRef* world, int x, int y,
                                 double scale, short flag);
    virtual void DrawPreviewAtWithScale(wxDC* dc, const wxRegion& region, OpaqueCMWorldRef* world, int x, int y,
                                        double scale, short flag);
    // The owned thumbnail fitted into the box, made or resized on demand.
    virtual ocImage* Thumbnail(int boxWidth, int boxHeight, ThumbFit fit);
    virtual int ThumbnailWidthFor(int boxWidth, int boxHeight, ThumbFit fit);
    virtual int ThumbnailHeightFor(int boxWidth, int boxHeight, ThumbFit fit);

    // The image record of the project file; derived classes append their own data after it.
    virtual void Serialize(ocProjectFile& file);
    virtual void InvalidateHighQCache() {}
    virtual bool CanMakeLayers() { return false; }
    // The image whose projection and field of view this one has: itself, unless it keeps its
    // source's geometry without fixing a projection of its own; then the first image down its
    // sources that is spherical or cylindrical or fixes its own, else the last.
    ocImage* ProjectionSource();
    virtual ocImage* MakeLayers(int) { return nullptr; }
    virtual void GetHighQPixelAt(double x, double y, unsigned char* out);
    virtual void GetHighQPixelAt(double x, double y, unsigned short* out);
    virtual void GetLayerPixelAt(double, double, int, int, double, int) {}
    virtual void SwapOut(bool makeLazy);
    virtual void SwapOutUnmarkedSources();
    virtual void LoadRaw(Quality quality);
    virtual int ReadRectangle(int x, int y, int w, int h, unsigned short* out, bool mask);
    // The two halves of ReadRectangle: making the rectangle's pixels current, and copying them
    // out. The copy changes nothing, so several worker bands may copy rectangles whose pixels
    // were made current before their loop.
    void PrepareRectangle(int x, int y, int w, int h);
    int ReadPreparedRectangle(int x, int y, int w, int h, unsigned short* out, bool mask) const;
    virtual void AllocRaster();
    virtual void ComputeRawRect(int x, int y, int w, int h, int stepX, int stepY) {}
    virtual bool CreateFromDecorations(const ListOfDecorations* decorations);
    // Read the rows of an open file record into the image's buffers; LoadRaw owns the record.
    virtual void LoadRawBmp(ocImageInfo* info);
    virtual void LoadRawJpeg(ocImageInfo* info);
    virtual void LoadRawPng(ocImageInfo* info);
    virtual void LoadRawTiff(ocImageInfo* info);
    virtual void LoadRawOci(ocImageInfo* info);
    virtual void ReallocRaw();
    // Writes the core's own raw format; false only when the file cannot be created.
    virtual bool SaveToOci(wxString path, Samples samples, bool internalCopy);
    // Integers in a file's byte order: a reader returns 0 without reading once *ok is false, and
    // clears *ok on a short read; a writer returns the number of bytes written.
    virtual short ReadInt16(FILE* file, bool swap, bool* ok);
    virtual int ReadInt32(FILE* file, bool swap, bool* ok);
    virtual long long ReadInt64(FILE* file, bool swap, bool* ok);
    virtual size_t WriteInt16(FILE* file, bool swap, short value);
    virtual size_t WriteInt32(FILE* file, bool swap, int value);
    virtual size_t WriteInt64(FILE* file, bool swap, long long value);

    // Saving: the writer is chosen by the extension; a failed write asks Retry or Cancel. The file
    // is written beside `path` and replaces it only once complete.
    virtual bool SaveToFile(wxString path, Samples samples, bool internalCopy, const wchar_t* outputProfile,
                            int left, wxColour leftColour, int right, wxColour rightColour, int top,
                            const ocImageCap& topCap, int bottom, const ocImageCap& bottomCap);
    virtual bool SaveToBmp(wxString path, Samples samples, bool internalCopy, const wchar_t* outputProfile);
    virtual bool SaveToJpeg(wxString path, Samples samples, bool internalCopy, int left, wxColour leftColour,
                            int right, wxColour rightColour, int top, const ocImageCap& topCap, int bottom,
                            const ocImageCap& bottomCap);
    virtual bool SaveToPng(wxString path, Samples samples, bool internalCopy, int left, wxColour leftColour,
                           int right, wxColour rightColour, int top, const ocImageCap& topCap, int bottom,
                           const ocImageCap& bottomCap);
    virtual bool SaveToTiff(wxString path, Samples samples, bool internalCopy, const wchar_t* outputProfile,
                            int left, wxColour leftColour, int right, wxColour rightColour, int top,
                            const ocImageCap& topCap, int bottom, const ocImageCap& bottomCap);

    // Limits of the format `path` names: kilobytes, pixels, thousands of pixels; 0 is no limit.
    virtual long long MaximumFileSizeForSave(wxString path, Samples samples);
    virtual int MaximumImageHeightForSave(wxString path, Samples samples);
    virtual int MaximumImageSizeForSave(wxString path, Samples samples);
    virtual int MaximumImageWidthForSave(wxString path, Samples samples);
    // The factor by which a file-size estimate shrinks an image's linear scale.
    virtual double OverheadRatioForSave(wxString path, Samples samples);

    // One band row of a cap picture projected onto its pole (called on the picture).
    virtual void GetLineAbove(unsigned char* out, int step, int row, int count, int bandHeight, int fullHeight);
    virtual void GetLineBelow(unsigned char* out, int step, int row, int count, int bandHeight, int fullHeight);

    // A name for this image's file that no other image of the document uses.
    virtual wxString UniqueFileName(wxString base, wxString suffix, MapStringToString* numbers);
    // The word an image of type `type` gives its files' names, before their number.
    static wxString FileNameWord(const wxString& type);
    // What the names of the image files beside a single project file named `project` (its name
    // without extension) begin with: that name, cut short where the whole name would not fit in
    // a folder, and "_".
    static wxString ProjectFilePrefix(const wxString& project);
    // Walks this image's area column by column, collecting the layers of `stitched`'s sources
    // into layer files; true when every layer file was written.
    virtual bool MakeLayersFor(int x0, int y0, int width, int height, ocImage* stitched, int options);
    // Moves the layer buffer into its temporary layer file and frees it.
    virtual bool WriteLayer(int options);

    // --- plain members ---
    // Opens a file with the decoder its extension names and reads its header and embedded
    // profile (into m_Profile); null when it cannot be opened or is refused. The caller owns
    // the record.
    ocImageInfo* ImageOpen(wxString path);
    // Opens the image's own file, looking in the document's folders and, with `search`, in the
    // other places it may have moved to; may change m_FileName.
    ocImageInfo* ImageOpen(bool search, bool abortLoad);
    // The file's size (exchanged for quarter turns) and resolution; sets m_FileSampleSize.
    bool GetSize(int* width, int* height, ImageResolutionUnits* unit, double* xResolution,
                 double* yResolution, bool search, bool abortLoad);
    SampleSize GetSampleSize();
    // Whether every pixel is computed at full size in the buffer it is kept in: what a project
    // save stores as pixels rather than as a stage to compute again.
    bool IsWholeAtFullResolution();
    wxString GetLocalizedType() const { return GetLocalizedType(m_Type); }
    static wxString GetLocalizedType(const wxString& type);

    // Field-of-view relations of this image's size under a projection (angles in degrees): the
    // horizontal field that matches vertical fields above and below the horizon, the vertical
    // angle covered by `rows` rows from the horizon, and the horizon's row.
    virtual double HFOVfromVFOV(double above, double below, Projection p);
    virtual double VFOVfromHFOV(double hfov, Projection p, double rows);
    double GetHorizonFromFOV(double hfov, double above, double below, Projection p);

    // Records that the core itself created this file (a swap or temporary file), so that the
    // image may delete it when it lets go of it.
    static void NoteCoreFile(const wxString& path);
    // Deletes `path` when the core created it itself (NoteCoreFile) and forgets it; false, and
    // nothing deleted, for any other file.
    static bool DeleteCoreFile(const wxString& path);
    // Deletes every file the core created itself that is still on disk.
    static void DeleteCoreFiles();
    // A name UniqueFileName gives that nothing on disk has yet, so that a new file never replaces
    // another; with `ownFileFree` this image's own file counts as free.
    wxString FreeFileName(const wxString& base, const wxString& suffix, MapStringToString* numbers,
                          bool ownFileFree);

    // One row of the top or bottom band of a save; y is the row's centre in rows from the
    // panorama's top edge.
    void CapAbove(unsigned char* out, ColorFormat format, double y, CapInfo* info);
    void CapBelow(unsigned char* out, ColorFormat format, double y, CapInfo* info);

    // Copies a file with progress; a partial target is removed.
    static bool CopyFile(wxString from, wxString to);

    static void UnmarkAll();
    static void EmancipateMarked();
    static void InvalidateHighQCaches();

    // Bracket the image records of one project save: new files are written under their final
    // name with "$" appended, and SerializeEnd gives them their final names, each only where
    // nothing of that name exists. A save that fails leaves them to the document's clean-up.
    static void SerializeBegin(ocProjectFile& file);
    static void SerializeEnd(ocProjectFile& file);
    // Once the project stream written to `projectFile` has replaced the previous one: the images
    // take their new file names, and the project's files that nothing names any more are removed.
    static void CompleteSave(ocPanoramaDoc* doc, const wxString& projectFile);
    // Whether `file` lies in the storage of the project at `base`.
    static bool FileBelongsToDoc(wxString file, wxString base, ocPanoramaDoc* doc);
    // Whether this image's file is one a project save stored in the storage at `base`: only such a
    // file may a save move or remove. The user's own photographs are copied, whatever their names.
    bool ProjectOwnsFile(const wxString& base, ocPanoramaDoc* doc) const;
    // Returns the former setting.
    static bool EnableCheckFileExistenceDuringSerialize(bool check);

    // The size in bytes of a rows x width buffer of bytesPerPixel, or 0 when it cannot be held
    // (negative sizes, a product that overflows size_t, or more than the largest object).
    static size_t BufferBytes(long long width, long long rows, size_t bytesPerPixel);

    static ListOfImages* EveryImage;
    static ocImageCap* m_ImageCapNone;
    static bool fCheckFileExistenceDuringSerialize;

    // --- fields ---
    int m_Width;
    int m_Height;
    RawPixels* m_Raw;
    unsigned char* m_Raster;
    ocColorProfile m_Profile;
    ValidRect m_RawValid;
    ValidRect m_RasterValid;
    ocPanoramaDoc* m_Document;
    int m_ImageNumber;
    int m_ImageCount;
    unsigned short* m_CorrectedLine;
    SampleSize m_FileSampleSize;
    ImageResolutionUnits m_ResolutionUnits;
    double m_XResolution;
    double m_YResolution;
    ImageRotation m_Rotation;
    ocColorCorrection* m_DocColor;
    ocColorCorrection* m_Color;
    double m_PrintScale;
    int m_PrintPage;
    int m_PrintFrom;
    int m_PrintTo;
    ocImage* m_Thumbnail;
    ocImage* m_Source;
    ListOfDecorations m_Decorations;
    ListOfDecorations m_Hotspots;
    bool m_Marked;
    wxString m_FileName;
    wxString m_OtherFileName;
    bool m_FileInternal;
    wxString m_PackageName;
    bool m_FileInProjectFolder;
    bool m_FileFlags;
    bool m_OwnsProjection;
    // Set by stages whose composition no longer matches the panorama below them: such a chain is
    // not converted again.
    bool m_CompositionAltered;
    bool m_Masked;
    bool m_Computed;
    bool m_Lazy;
    bool m_Busy;
    // The pixels are a fill standing for a file that could not be read: shown, never saved.
    bool m_FileUnread;
    // The buffers of the image's size did not fit in memory when last asked for (at
    // m_RefusedAt); the image keeps its size and asks again after a moment.
    bool m_MemoryRefused;
    // Computed while memory refused a picture it is made from: it holds the background there, so
    // it is computed again after a moment (from m_RefusedAt) rather than kept as done.
    bool m_SourcesRefused;
    std::chrono::steady_clock::time_point m_RefusedAt;
    // Set while a loader that writes or fills every row itself sizes the image: the new
    // buffers are then not filled with the background first.
    bool m_LeaveUnfilled;
    bool m_OutOfDate;
    Quality m_Quality;
    bool m_Rotatable;
    ImageOption m_SaveOption;
    ImageOption m_ArchiveOption;
    int m_StorePixels;
    bool m_SaveCorrected;
    bool m_ArchiveCorrected;
    wxString m_NotesTitle;
    wxString m_NotesText;
    int m_NotesWidth;
    int m_NotesHeight;
    bool m_ProjectionEditable;
    bool m_FovEditable;
    Projection m_Projection;
    double m_HFov;
    double m_VFovAbove;
    double m_VFovBelow;
    bool m_StageFlag;
    ocImageLayer m_Layer;
    wxString m_Type;

protected:
    // Whether the document's current image shows this image, or the image made from it, as one of
    // a pair side by side.
    bool ShownInPairView() const;
    // Keeps the document's pair of most recently used imported images up to date and swaps out
    // the one that drops out of it.
    void UseResident();
    // Gives a computed image whose buffer was freed a fresh one before pixels are written.
    void EnsurePixelBuffer();
    // What a computation has to go on: the refusals for memory and the messages so far.
    struct MemoryWatch
    {
        unsigned long refusals, messages;
    };
    static MemoryWatch WatchMemory();
    // Settles a computation watched since `watch`: true when it may be kept as done. Else a
    // picture it read was refused for memory, and the image is computed again after a moment;
    // it says so once, unless the refusal has already been told on the way.
    bool ComputedInFull(const MemoryWatch& watch);
    // True while the image waits for the moment to ask for memory again, refused itself or computed
    // while what it is made from was: whatever is computed from it meanwhile is not done either.
    bool WaitingForMemory();
    // The document's background: the 16-bit sample and its low byte.
    unsigned short BackgroundSample() const;
    unsigned char BackgroundByte() const;

private:
    // The project record: attributes, the file reference by the way the pixels are stored, and
    // the checks a record read back must pass.
    void WriteAttributes(ocProjectFile& file);
    int StoreFlag(ocProjectFile& file);
    void WriteFileReference(ocProjectFile& file);
    void WriteFileTail(ocProjectFile& file, int rotation, const wxString& name, bool internal, bool inProject,
                       bool flags);
    bool ShareStoredFile(ocProjectFile& file);
    void StoreIntoProject(ocProjectFile& file);
    bool WriteStagedPixels(const wxString& name, const wxString& project);
    void SwapOutAfterSave(ocPanoramaDoc* doc);
    void WriteUnstored(ocProjectFile& file);
    void ReadRecord(ocProjectFile& file);
    void ReadThumbnail(ocProjectFile& file);
    void ReadFieldOfView(ocProjectFile& file);
    void ReadFileReference(ocProjectFile& file);
    void CheckStoredFile();
    // Lets go of a stored file that cannot stand for a computed image, which is computed again.
    void DropStoredFile();

    void InitFields();
    void ReleaseRaw();
    void FreeRaster();
    bool ReallocBuffer(void** block, size_t bytes);
    // Whether the buffers of the image's size fit in the memory the process can get; when not,
    // the image is refused as one whose buffers cannot be allocated.
    bool BuffersFit();
    // The buffers are given up for lack of memory; the image keeps its size and becomes lazy.
    void RefuseForMemory();
    // A refused image asks for memory again only after a moment: samplers ask for every pixel,
    // and the check reads what the process may use.
    bool MemoryRetryDue() const;
    bool RetryDue(bool refused) const;
    // Somewhere to compute into: none after a refusal for lack of memory.
    bool HasPixelBuffer() const { return m_Raw || m_Raster; }
    // `bytes`: the block asked for, 0 for a size no block can hold.
    void OutOfMemory(size_t bytes);
    void ConvertToRaster(int x, int X1, int y, int Y1, int sx, int sy, const ValidRect& old);
    void RecomputeHighQuality(Quality quality);
    void FillWithoutFile();
    void LoadFile();
    void ConvertToWorkingProfile();
    bool WriteSwapFile();
    void CapRow(unsigned char* out, ColorFormat format, double y, CapInfo* info, bool above, int handOvers);
    void FreeLayer();
    // Brings the pixels the samplers read to high quality and full resolution; false when the
    // 16-bit form must read the raster because the image keeps no 16-bit buffer.
    bool PrepareHighQ16();
    void PrepareHighQ8();
};

// An image as an object of the project file: a back reference once written, else its header and
// record. Reading creates an image of the class the file names; when its record cannot be read,
// every image made for it is deleted again before the error goes on.
OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, ocImage* image);
OCCORE_API ocProjectFile& operator>>(ocProjectFile& file, ocImage*& image);
// The same read for a reference that must name an image of `expected` or a class derived from it.
OCCORE_API ocImage* ReadImageReference(ocProjectFile& file, wxClassInfo* expected);
// An int field of a record that must lie in [low, high]; anything else is a damaged record.
OCCORE_API int ReadInRange(ocProjectFile& file, int low, int high);
OCCORE_API void ReadInRange(ocProjectFile& file, int& v, int low, int high);
// Runs `read`, a part of a record whose references may read images in full. When it throws,
// `forget` (when given) drops the references read so far, and the images the part made are deleted
// again (by the read of an image record around it, when there is one) before the error goes on.
OCCORE_API void ReadNamingImages(ocProjectFile& file, const std::function<void()>& read,
                                 const std::function<void()>& forget = nullptr);
// Deletes the images this file has read from its object `first` on (a thumbnail with its image),
// and forgets them, so that a later reference to one of them is refused.
OCCORE_API void DeleteImagesReadSince(ocProjectFile& file, size_t first);
// A count, then every image as an object.
OCCORE_API ocProjectFile& operator<<(ocProjectFile& file, const ListOfImages& list);
OCCORE_API ocProjectFile& operator>>(ocProjectFile& file, ListOfImages& list);
