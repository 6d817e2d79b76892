/*
 * Turns a page into lists of text ranges. Each search empties the lists, hands its targets to the
 * tag handler and runs Scan, which reads the page into elements and passes them on in page order.
 * The handler tests an element's attributes against the targets and adds its range to the lists it
 * matches, keeping a stack of the finds around it so that nested finds are left out. That stack
 * and its depth counts belong to one search, so the handler's Reset must come before Scan.
 */
#include "webexport/ocFindHtml.h"

#include "services/Cor_Html.h"
#include "services/Cor_Text.h"
#include "services/HtmlScanner.h"

#include <wx/arrimpl.cpp>
WX_DEFINE_USER_EXPORTED_OBJARRAY(ArrayOfFindHtmlPosition);

namespace
{
const wxString PlaceholderText = "=image=";
}  // namespace

void ocFindTagHandler::Reset(wxString imageName, wxString thumbSrc, wxString linkHref, wxString divId)
{
    m_ImageName = imageName;
    m_ThumbSrc = thumbSrc;
    m_LinkHref = linkHref;
    m_DivId = divId;
    m_ImageDepth = m_ThumbDepth = m_LinkDepth = m_DivDepth = 0;
    m_Entered.clear();
}

bool ocFindTagHandler::Matches(const wxString& text, const HtmlPage& page, size_t index, const wchar_t* attribute,
                               const wxString& target) const
{
    const HtmlPage::Element& e = page.Elements()[index];
    wxString value;
    return !target.empty() && HtmlTagAttribute(text, e.start, e.close, attribute, &value) &&
           value.IsSameAs(target, false);
}

// The finds that end before `position` enclose nothing from there on.
void ocFindTagHandler::Leave(uint32_t position)
{
    // Entries nest, innermost last, so the first one still open ends the loop. A link whose end
    // tag starts at 80 is dropped for an element at 90 but still encloses one at 60.
    while (!m_Entered.empty() && m_Entered.back().endStart < position)
    {
        const Entered& e = m_Entered.back();
        m_ImageDepth -= e.image;
        m_ThumbDepth -= e.thumb;
        m_LinkDepth -= e.link;
        m_DivDepth -= e.div;
        m_Entered.pop_back();
    }
}

void ocFindTagHandler::HandleTag(const wxString& text, const HtmlPage& page, size_t index, ocFindHtml& found)
{
    const HtmlPage::Element& e = page.Elements()[index];
    // Must come before the depth tests below, which would otherwise count finds that have already
    // closed.
    Leave(e.start);
    const uint32_t name = e.name;
    const bool viewer = name == HtmlApplet || name == HtmlEmbed || name == HtmlMap || name == HtmlObject;
    bool image = false;
    if (m_ImageDepth == 0 && viewer)
        image = Matches(text, page, index, L"ID", m_ImageName) || Matches(text, page, index, L"NAME", m_ImageName);
    else if (m_ImageDepth == 0 && name == HtmlTable)
        image = Matches(text, page, index, L"TITLE", m_ImageName);
    else if (m_ImageDepth == 0 && name == HtmlImg)
        image = Matches(text, page, index, L"ID", m_ImageName);
    const bool thumb = name == HtmlImg && m_ThumbDepth == 0 && Matches(text, page, index, L"SRC", m_ThumbSrc);
    const bool link = name == HtmlA && m_LinkDepth == 0 && Matches(text, page, index, L"HREF", m_LinkHref);
    const bool div = name == HtmlDiv && m_DivDepth == 0 && Matches(text, page, index, L"ID", m_DivId);
    if (!(image || thumb || link || div))
        return;

    const int start = static_cast<int>(e.start);
    const int end = static_cast<int>(e.End());
    if (image)
        found.m_ImagePositions.Add(FindHtmlPosition(start, end, name != HtmlTable));
    if (thumb)
        found.m_ThumbPositions.Add(FindHtmlPosition(start, end, true));
    if (link)
        found.m_LinkPositions.Add(FindHtmlPosition(start, end, true));
    if (div)
    {
        // With the tag's > at 21 and the end tag at 30 the range is [22, 30), the content alone. A
        // DIV without an end tag gives an empty range right behind its tag.
        const int inner = static_cast<int>(e.close) + 1;
        found.m_DivPositions.Add(FindHtmlPosition(inner, e.HasEnd() ? static_cast<int>(e.endStart) : inner, false));
    }
    // A find encloses its content: further finds of its lists there are not outermost.
    if (!e.HasEnd())
        return;
    // The flags are kept with the end so that Leave takes back exactly the counts raised here.
    m_Entered.push_back({e.endStart, image, thumb, link, div});
    m_ImageDepth += image;
    m_ThumbDepth += thumb;
    m_LinkDepth += link;
    m_DivDepth += div;
}

ocFindHtml::ocFindHtml() : m_Handler(new ocFindTagHandler)
{
}

ocFindHtml::~ocFindHtml() = default;

// A page too large or nested too deeply to be read holds nothing that can be found.
bool ocFindHtml::Scan(const wxString& text)
{
    // True although nothing was read: false is kept for a reading that was stopped.
    if (!Cor_HtmlParsable(text))
        return true;
    HtmlPage page;
    if (!page.Read(text, Cor_ReadingGoesOn))
    {
        Reset();
        return false;
    }
    for (size_t i = 0; i < page.Elements().size(); ++i)
        m_Handler->HandleTag(text, page, i, *this);
    return true;
}

void ocFindHtml::Reset()
{
    m_ImagePositions.Clear();
    m_ThumbPositions.Clear();
    m_LinkPositions.Clear();
    m_DivPositions.Clear();
}

bool ocFindHtml::FindImage(wxString text, wxString imageId)
{
    Reset();
    m_Handler->Reset(imageId, wxString(), wxString(), wxString());
    if (!Scan(text))
        return false;
    const int placeholder = Cor_IFind(text, PlaceholderText.wc_str(), 0);
    // Used when no element matched, also on a page that Scan passed over unread. A placeholder at
    // 200 gives the range [200, 207).
    if (m_ImagePositions.IsEmpty() && placeholder >= 0)
        m_ImagePositions.Add(FindHtmlPosition(placeholder, placeholder + int(PlaceholderText.length()), true));
    return true;
}

bool ocFindHtml::FindThumb(wxString text, wxString thumbSrc, wxString linkHref, wxString divId)
{
    Reset();
    m_Handler->Reset(wxString(), thumbSrc, linkHref, divId);
    return Scan(text);
}
