// The existing-page scanner: walks the tags of a page and records where the image code of an
// earlier export, the thumbnails and links of one image and the thumbnail block stand, so that
// callers can cut and insert text at those ranges of the very string they passed.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/dynarray.h>
#include <wx/html/htmlpars.h>

#include <memory>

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

class HtmlTagStarts;
class ocFindHtml;

class OCCORE_API ocFindTagHandler : public wxHtmlTagHandler
{
public:
    explicit ocFindTagHandler(ocFindHtml* owner) : m_Owner(owner) {}

    void Reset(wxString imageName, wxString thumbSrc, wxString linkHref, wxString divId);

    wxString GetSupportedTags() override;
    bool HandleTag(const wxHtmlTag& tag) override;

    wxString m_ImageName;
    wxString m_ThumbSrc;
    wxString m_LinkHref;
    wxString m_DivId;
    int m_ImageDepth = 0;
    int m_ThumbDepth = 0;
    int m_LinkDepth = 0;
    int m_DivDepth = 0;

private:
    int StartTagIndex(const wxHtmlTag& tag) const;
    bool Matches(const wxHtmlTag& tag, const wchar_t* attribute, const wxString& target) const;

    ocFindHtml* m_Owner;
};

class OCCORE_API ocFindHtml : public wxHtmlParser
{
public:
    ocFindHtml();
    ~ocFindHtml() override;

    // Empties the four lists; the targets stay.
    void Reset();
    // Image code of `imageId` (or, failing that, the first "=image=" placeholder).
    bool FindImage(wxString text, wxString imageId);
    // Thumbnails whose SRC is `thumbSrc`, links whose HREF is `linkHref`, the content of DIVs
    // whose ID is `divId`. An empty target never matches.
    bool FindThumb(wxString text, wxString thumbSrc, wxString linkHref, wxString divId);

    wxObject* GetProduct() override { return nullptr; }

    ArrayOfFindHtmlPosition m_ImagePositions;
    ArrayOfFindHtmlPosition m_ThumbPositions;
    ArrayOfFindHtmlPosition m_LinkPositions;
    ArrayOfFindHtmlPosition m_DivPositions;
    ocFindTagHandler* m_Handler;  // owned by the parser once registered

protected:
    void AddText(const wxString&) override {}
    void InitParser(const wxString& source) override;

private:
    friend class ocFindTagHandler;
    // Index of `it` in the text being parsed.
    int IndexOf(const wxString::const_iterator& it);
    void ParseIfParsable(const wxString& text);

    std::unique_ptr<HtmlTagStarts> m_TagStarts;  // of the text being parsed
};
