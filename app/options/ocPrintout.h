// The printout of one image, tiled across as many pages as the project's print layout needs:
// fitted to the page, to its height or width, or at the image's own size; margins measured from
// the paper's edge; pages that overlap by drawing into the margins, and registration marks there
// for putting the pages together. Printing and the preview drive the same object.
#pragma once

#include "decorations/ocRect.h"

#include <wx/print.h>

class ocImage;

class ocPrintout : public wxPrintout
{
public:
    ocPrintout(ocImage* image, const wxString& title);
    ~ocPrintout() override;

    // In a preview the page is laid out again for the preview's zoom; the end page is clamped to
    // the page count.
    bool OnBeginDocument(int startPage, int endPage) override;
    void OnEndDocument() override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    // The layout, the image to draw (a resampled copy unless the image prints at a uniform scale of
    // at least 1) and the page grid.
    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    // Pages run across first, then down; a cancelled progress stops the job.
    bool OnPrintPage(int page) override;
    // All pages may be printed; the first is proposed.
    void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override;

    // An X of 0.1 inch a side centred on (x, y), in the current pen.
    void DrawRegistrationMark(wxDC* dc, int x, int y);

    ocImage* m_Image;
    // The image drawn: m_Image or an owned copy of it.
    ocImage* m_PrintImage;
    int m_PagesAcross;
    int m_PagesDown;
    int m_Column;
    int m_Row;
    // In device pixels, from the corner of the page's imageable area.
    ocRect m_Printable;
    ocRect m_Clip;
    // The part of the scaled image on the current page, in scaled-image pixels.
    ocRect m_ImageRect;
    // Device pixels per inch as drawn.
    double m_XResolution;
    double m_YResolution;
    // The paper and printer settings; set by the creator before printing or previewing.
    wxPrintData* m_PrintData;

protected:
    // The image resampled to width x height (`filtered` for printing), owned by the caller; null
    // when it cannot be made.
    virtual ocImage* MakePrintCopy(int width, int height, bool filtered);

private:
    // The printable rectangle, the resolutions and the scales (device pixels per image pixel) for
    // the device context now set; the clip rectangle follows from the page grid.
    void Layout(double* sx, double* sy);
    void SetClip();
    void DrawMarks(wxDC* dc);
};
