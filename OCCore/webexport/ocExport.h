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
class ocFindHtml;
class ocImage;
class wxDialog;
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
    // The files a run to `path` would overwrite, each full path followed by a line feed.
    virtual wxString ExistingFiles(ocImage* image, wxString path, bool defaultPage, bool preview, bool thumbnail,
                                   wxString pageName);
    // Writes `image` to `path`, shrinking it to the type's limits or towards `targetSize` (kbytes,
    // 0: none), then the thumbnail when `indexTemplate` is given. Hotspot coordinates map to the
    // image's pixels as hotspot * scale + offset. True when the image file was written; a failed
    // run leaves whatever was at `path` before.
    virtual bool Export(wxWindow* parent, ocImage* image, wxString path, const ListOfDecorations* hotspots,
                        Vector2 scale, Vector2 offset, wxString htmlPath, ocFindHtml* findHtml,
                        const ExportTemplateInfo* pageTemplate, const ExportTemplateInfo* indexTemplate,
                        bool preview, int64_t currentSize, int64_t targetSize);
    virtual wxString HtmlDefaultFilename();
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
    virtual wxString PreviewName();
    virtual bool RequiresHtml();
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
    virtual bool ExportImage();
    // The sharpened thumbnail beside the image, fitted to the index page's box; its name, or
    // empty when none was made.
    virtual wxString ExportThumbnail();
    virtual wxString InfoMessage();
    virtual wxString OneOffHtml();
    virtual wxString WarningMessage();

    // Reads a template or index page into `info`. True when nothing was wrong; every problem is
    // collected in info->m_Error and nothing is shown. `divId` names a DIV that must be present
    // (empty: none); `companions` also lists the files named after the template.
    static bool ParseTemplate(wxString path, ExportTemplateInfo* info, wxString marker, wxString divId,
                              bool companions);
    // The size a width x height image is scaled to before it is cut to the index page's box.
    static wxSize ThumbnailSize(int width, int height, const ExportTemplateInfo& box);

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
};
