// A printer's page as the printing code measures it: the resolution in dots per inch and, in
// printer dots of one coordinate system, the whole sheet of paper and the imageable area on it.
// While a job prints, the printer's own device context has told the printout these; before that
// (page layout, preview) they follow from the print settings and the platform's unprintable edges
// of the paper.
#pragma once

class wxPrintData;
class wxPrintout;

class ocPageFormat
{
public:
    // The format a printout was set up with: by the printing framework from the printer's device
    // context, or by the preview. Not usable when nobody set the printout up.
    static ocPageFormat FromPrintout(const wxPrintout& printout);
    // The format of the print settings: the resolution of their print quality, their paper turned
    // for their orientation, and the unprintable edges the platform gives that paper.
    static ocPageFormat FromPrintData(const wxPrintData& data);
    // The printout's format when it was set up, else that of the print settings (the default
    // settings when there are none).
    static ocPageFormat ForPrintout(const wxPrintout& printout, const wxPrintData* data);

    bool IsOk() const;
    // Printer geometry rounds to the nearest whole dot, halves to even.
    static int Rint(double v);

    // Whole printer dots, rounded to the nearest (halves to even).
    int LeftOffset() const;
    int TopOffset() const;
    int PaperWidth() const;
    int PaperHeight() const;
    int PageWidth() const;
    int PageHeight() const;

    double m_XResolution = 0;
    double m_YResolution = 0;
    double m_PaperLeft = 0;
    double m_PaperTop = 0;
    double m_PaperRight = 0;
    double m_PaperBottom = 0;
    double m_PageLeft = 0;
    double m_PageTop = 0;
    double m_PageRight = 0;
    double m_PageBottom = 0;

private:
    // The paper of print settings in millimetres, portrait, with the platform's unprintable edge
    // on each side (left, top, right, bottom); false when the platform cannot tell.
    static bool NativePaper(const wxPrintData& data, double* width, double* height, double edges[4]);
    // How far, in millimetres, the printer device's origin lies right of and below the sheet's
    // corner while a job prints, where the printing framework takes it for the corner; 0, 0 when
    // no job prints.
    static void NativeOrigin(const wxPrintout& printout, double* x, double* y);
};
