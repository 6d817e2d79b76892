// The existing-page scanner: walks the tags of a page and records where the image code of an
// earlier export, the thumbnails and links of one image and the thumbnail block stand, so that
// callers can cut and insert text at those ranges of the very string they passed.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/dynarray.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

// The range [m_Start, m_End) of the parsed text, in the string's own character indices.
class OCCORE_API FindHtmlPosition
{
public:
    FindHtmlPosition(int start = 0, int end = 0, bool isCode = false)
        : m_Start(start), m_End(end), m_IsCode(isCode)
    {
    }

    int m_Start;
    int m_End;
    // The range is image code, a link or a thumbnail, or the "=image=" placeholder; false for a
    // container found by its title or a DIV's content.
    bool m_IsCode;
};

WX_DECLARE_USER_EXPORTED_OBJARRAY(FindHtmlPosition, ArrayOfFindHtmlPosition, OCCORE_API);

class HtmlPage;
class ocFindHtml;

// What the scanner looks for, and which of its finds enclose the element being looked at.
class OCCORE_API ocFindTagHandler
{
public:
    void Reset(wxString imageName, wxString thumbSrc, wxString linkHref, wxString divId);

    // Records the element at `index` of the page in each list it matches.
    void HandleTag(const wxString& text, const HtmlPage& page, size_t index, ocFindHtml& found);

    wxString m_ImageName;
    wxString m_ThumbSrc;
    wxString m_LinkHref;
    wxString m_DivId;
    // How many finds of each list enclose the element being looked at: a list takes only
    // outermost finds.
    int m_ImageDepth = 0;
    int m_ThumbDepth = 0;
    int m_LinkDepth = 0;
    int m_DivDepth = 0;

private:
    struct Entered
    {
        uint32_t endStart;
        bool image, thumb, link, div;
    };
    void Leave(uint32_t position);
    bool Matches(const wxString& text, const HtmlPage& page, size_t index, const wchar_t* attribute,
                 const wxString& target) const;

    // The finds around the element being looked at, innermost last.
    std::vector<Entered> m_Entered;
};

class OCCORE_API ocFindHtml
{
public:
    ocFindHtml();
    ~ocFindHtml();

    // Empties the four lists; the targets stay.
    void Reset();
    // Image code of `imageId` (or, failing that, the first "=image=" placeholder). False, with the
    // lists empty, when the user stopped the reading of a long page.
    bool FindImage(wxString text, wxString imageId);
    // Thumbnails whose SRC is `thumbSrc`, links whose HREF is `linkHref`, the content of DIVs
    // whose ID is `divId`. An empty target never matches. False, with the lists empty, when the
    // user stopped the reading of a long page.
    bool FindThumb(wxString text, wxString thumbSrc, wxString linkHref, wxString divId);

    ArrayOfFindHtmlPosition m_ImagePositions;
    ArrayOfFindHtmlPosition m_ThumbPositions;
    ArrayOfFindHtmlPosition m_LinkPositions;
    ArrayOfFindHtmlPosition m_DivPositions;
    std::unique_ptr<ocFindTagHandler> m_Handler;

private:
    bool Scan(const wxString& text);
};
