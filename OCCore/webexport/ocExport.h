// The exporter interface that the save dialog, the save command, the screen capture and the
// wizard drive, and at the same time the JPEG and web-page exporter. The image-file writers
// derive from it and change its capability flags and single operations.
#pragma once

#include "align/Vector.h"
#include "services/ocCoreApi.h"

#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include <cstdint>

class ExportTemplateInfo;
class ListOfDecorations;
class ocDecoration;
class ocFindHtml;
class ocImage;
class wxDialog;
class wxFFile;
class wxMBConv;
class wxWindow;

// How a refusal of CanExport or CheckInstallation is reported.
enum ExportCheck
{
    ExportCheckInteractive = 0,  // explained in a message box
    ExportCheckTrial = 1,        // before a trial export: explained in a message box
    ExportCheckSilent = 2        // no message
};

class OCCORE_API ocExport : public wxObject
{
    wxDECLARE_DYNAMIC_CLASS(ocExport);

public:
    ocExport();
    ~ocExport() override;

    virtual bool CanBePrinted();
    virtual bool CanCreateHtml();
    virtual bool CanPreview();
    virtual bool CanExport(wxWindow* parent, ExportCheck check, ocImage* image);
    virtual bool CanExportConventional();
    virtual bool CanExportCylindrical();
    virtual bool CanExportSpherical();
    virtual bool CanResizeImage();
    virtual bool CanSetViewerSize();
    virtual bool CheckInstallation(wxWindow* parent, ExportCheck check);
    // The files an export of `image` to `path` would overwrite: the image, another file of the
    // type, the thumbnail (`thumbnail`), the default page (`defaultPage`) and `htmlPath` when not
    // empty. Each listed path ends with a line feed; empty when none exists.
    virtual wxString ExistingFiles(ocImage* image, wxString path, bool defaultPage, bool preview, bool thumbnail,
                                   wxString htmlPath);
    // Writes `image` to `path`, shrinking it to the type's limits or towards `targetSize` (kbytes,
    // 0: none); then updates the page `findHtml` scanned, or writes a new page (`htmlPath`, else
    // the default name) from `pageTemplate`; with `indexTemplate` makes the thumbnail and enters
    // it in that index page; with `preview` shows the result in the browser. Hotspot coordinates
    // map to the image's pixels as hotspot * scale + offset. True when the image file was written
    // (and the page updated, when one was to be); a failed run leaves whatever was at `path`.
    virtual bool Export(wxWindow* parent, ocImage* image, wxString path, const ListOfDecorations* hotspots,
                        Vector2 scale, Vector2 offset, wxString htmlPath, ocFindHtml* findHtml,
                        const ExportTemplateInfo* pageTemplate, const ExportTemplateInfo* indexTemplate,
                        bool preview, int64_t currentSize, int64_t targetSize);
    // The template filled with filler text, written as "_oc_<stem>.html" into the temporary
    // folder; its path, or empty when nothing was written.
    virtual wxString ExportSampleHtml(wxWindow* parent, ocImage* image, const ExportTemplateInfo* pageTemplate);
    // A sample index page of the template with five sample entries, in the temporary folder.
    virtual wxString ExportSampleIndex(wxWindow* parent, ocImage* image, const ExportTemplateInfo* indexTemplate);
    virtual wxString HtmlDefaultFilename();
    // The index page of the last run, else its web page, else empty.
    virtual wxString HtmlPreviewFilename();
    virtual wxString ImageFilename();
    // Limits of the format `path` names, as the image's writers give them: kbytes, pixels,
    // thousands of pixels; 0 is no limit.
    virtual int64_t MaximumFileSizeForExport(ocImage* image, wxString path);
    virtual int MaximumImageHeightForExport(ocImage* image, wxString path);
    virtual int MaximumImageSizeForExport(ocImage* image, wxString path);
    virtual int MaximumImageWidthForExport(ocImage* image, wxString path);
    // A new options dialog of the type for the image about to be saved, not yet shown; the
    // caller shows it modally and deletes it.
    virtual wxDialog* MoreDialog(wxWindow* parent, ocImage* image);
    virtual wxString OtherFilename();
    virtual double OverheadRatioForExport(ocImage* image, wxString path);
    // Opens HtmlPreviewFilename() in the browser; false when there is nothing to show.
    virtual bool Preview();
    virtual wxString PreviewName();
    virtual bool RequiresHtml();
    // As ExistingFiles, listing the files another process holds locked. With `preview` and a
    // locked file the browser is first sent to a neutral page so that it lets go of them.
    virtual wxString SharedFiles(ocImage* image, wxString path, bool defaultPage, bool preview, bool thumbnail,
                                 wxString htmlPath);
    virtual wxString ThumbnailFilename();
    // Horizontal and vertical step that written sizes must be multiples of.
    virtual wxSize TileSize();
    virtual wxString TypeName();
    virtual wxString TypeNameForResizeError();
    virtual int GetProfileBitsPerPixel();
    virtual wxString GetProfileExtras();
    virtual int GetProfileQuality();
    virtual bool GetProfileSaveUnblendedLayers();
    virtual bool GetProfileSaveUncorrectedColors();
    virtual bool GetProfileSaveUncroppedLayers();
    virtual int GetProfileViewerHeight();
    virtual int GetProfileViewerWidth();
    virtual void WriteProfileBitsPerPixel(int bits);
    virtual void WriteProfileExtras(wxString extras);
    virtual void WriteProfileQuality(int quality);
    virtual void WriteProfileSaveUnblendedLayers(bool unblended);
    virtual void WriteProfileSaveUncorrectedColors(bool uncorrected);
    virtual void WriteProfileSaveUncroppedLayers(bool uncropped);
    virtual void WriteProfileViewerHeight(int height);
    virtual void WriteProfileViewerWidth(int width);
    // Copies a helper file flat into the image's folder; `label` names what needs it in the
    // messages. A missing source is reported, and with `ask` the user may pick another file.
    virtual bool CopyFile(wxString source, wxString label, bool ask, bool overwrite);
    // A new page from the page template (`sample`: filled with filler text); its path, or empty
    // when no page was written, which the user is told.
    virtual wxString ExportHtml(bool sample);
    virtual bool ExportImage();
    // Adds the run's thumbnail to every page of the index that lacks a link to the run's page, or
    // brings the size of its thumbnails up to date; the index page's path, or empty (also when a
    // page could not be written, which the user is told).
    virtual wxString ExportIndex(bool sample);
    // The sharpened thumbnail beside the image, fitted to the index page's box; its name, or
    // empty when none was made.
    virtual wxString ExportThumbnail();
    // Viewing direction (degrees) and fields of view of a hotspot of the run's panorama.
    virtual void GetPanTiltFov(ocDecoration* decoration, double* pan, double* tilt, double* hfov, double* vfov);
    virtual wxString InfoMessage();
    virtual wxString OneOffHtml();
    // Horizontal and vertical viewing angle, in degrees, of a point in hotspot coordinates.
    virtual double Pan(double x, double y);
    // Appends a box showing `html` as source text, captioned, `rows` lines high.
    virtual void ShowHtml(wxFFile& file, wxMBConv& conv, wxString caption, wxString html, int rows);
    virtual double Tilt(double x, double y);
    // Replaces the image code of the image `findHtml` looked for in the page m_HtmlPath by the
    // run's code, keeping the previous page as ".BAK"; the page's path, or empty when it could not
    // be updated, which the user is told. The code is looked for again, in the page as it is now,
    // and `findHtml` left with what was found there.
    virtual wxString UpdateHtml(ocFindHtml* findHtml);
    // The image element of the run with a client-side map of its hotspots.
    virtual wxString ViewHtml();
    virtual wxString WarningMessage();
    // The notice about browser security warnings and Java support, in the user's language.
    virtual wxString WarningMessageIE();

    // Reads a template or index page into `info`. True when nothing was wrong; every problem is
    // collected in info->m_Error and nothing is shown. `divId` names a DIV that must be present
    // (empty: none); `companions` also lists the files named after the template.
    static bool ParseTemplate(wxString path, ExportTemplateInfo* info, wxString marker, wxString divId,
                              bool companions);
    // The size a width x height image is scaled to before it is cut to the index page's box.
    static wxSize ThumbnailSize(int width, int height, const ExportTemplateInfo& box);
    // A new index page at `pagePath` from an index template with the user's settings, with the
    // template's companion pages and helper files beside it. A page that cannot be written is
    // named to the user, here and in ThumbIndexChange, and stops the creation (false).
    static bool ThumbIndexCreate(wxString pagePath, const ExportTemplateInfo& templateInfo);
    // Rewrites the settings comment of every page of an index page's record.
    static void ThumbIndexChange(wxString pagePath, const ExportTemplateInfo& templateInfo);
    // Whether another open file holds a lock on `path`.
    static bool IsSharedFile(wxString path);
    // Empty when `path` exists; else a report line: the path, " (", the label, ")" and a line feed.
    static wxString CheckSourceFile(wxString label, wxString path);
    // The id of an image file's code in its pages: the file's name with every character but
    // letters, digits and "_" made "_", and "_" before a leading digit.
    static wxString SafeImageName(const wxString& name);

    // Capabilities: the only state that differs between exporter types.
    bool m_CanBePrinted;
    bool m_CanCreateHtml;
    bool m_CanPreview;
    bool m_CanExportConventional;
    bool m_CanExportCylindrical;
    bool m_CanExportSpherical;
    bool m_RequiresHtml;

    // The run in progress; the caller owns what the pointers lead to.
    wxWindow* m_Parent;
    ocImage* m_Image;
    wxString m_Path;
    const ListOfDecorations* m_Hotspots;
    // Hotspot coordinates to pixels of the written image: pixel = hotspot * scale + offset.
    Vector2 m_Scale;
    Vector2 m_Offset;
    int m_Projection;
    double m_HFov;
    double m_VFovAbove;
    double m_VFovBelow;
    double m_DegreesPerPixel;
    double m_CenterX;
    double m_HorizonY;
    double m_FaceSize;
    double m_FaceCenterX;
    double m_FaceCenterY;
    double m_FocalLength;
    double m_RadiansPerPixel;

    // Names and sizes of the last run, read by the preview operations afterwards.
    wxString m_Folder;
    wxString m_Name;
    wxString m_Extension;
    wxString m_SafeName;
    wxString m_HtmlPath;
    const ExportTemplateInfo* m_PageTemplate;
    const ExportTemplateInfo* m_IndexTemplate;
    int m_Width;
    int m_Height;
    wxString m_HtmlFile;
    wxString m_IndexFile;
    wxString m_ThumbFile;
    int m_ThumbWidth;
    int m_ThumbHeight;
    int64_t m_ThumbFileSize;

private:
    // The page a run writes with its image: the page found, or a new one from the template; empty
    // for none.
    wxString PagePath(ocFindHtml* findHtml);
    bool WritePage(ocFindHtml* findHtml);
    void MakePages(bool preview);
};
