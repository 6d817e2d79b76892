// A printout of one image: the image fitted into the printable area of a single page, paper and
// orientation taken from the print settings its creator points it at.
#pragma once

#include <wx/print.h>

class ocImage;

class ocPrintout : public wxPrintout
{
public:
    ocPrintout(ocImage* image, const wxString& title);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

    // The print settings the page is laid out for; null until the creator sets it.
    wxPrintData* m_PrintData = nullptr;

private:
    ocImage* m_Image;
};
