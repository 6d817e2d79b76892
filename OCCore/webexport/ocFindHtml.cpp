#include "webexport/ocFindHtml.h"

#include "services/Cor_Html.h"
#include "services/Cor_Text.h"
#include "webexport/HtmlTagText.h"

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
}

wxString ocFindTagHandler::GetSupportedTags()
{
    return "APPLET,EMBED,MAP,OBJECT,TABLE,IMG,A,DIV";
}

bool ocFindTagHandler::Matches(const wxHtmlTag& tag, const wchar_t* attribute, const wxString& target) const
{
    wxString value;
    return !target.empty() && tag.GetParamAsString(attribute, &value) && value.IsSameAs(target, false);
}

// The parser reports where a start tag ends, not where it begins: the "<" whose tag scan ends
// exactly there, so a "<" inside a quoted attribute value is never taken for it.
int ocFindTagHandler::StartTagIndex(const wxHtmlTag& tag) const
{
    return m_Owner->m_TagStarts->Start(m_Owner->IndexOf(tag.GetBeginIter()) - 1);
}

bool ocFindTagHandler::HandleTag(const wxHtmlTag& tag)
{
    const wxString name = tag.GetName();
    const bool viewer = name == wxS("APPLET") || name == wxS("EMBED") || name == wxS("MAP") || name == wxS("OBJECT");

    bool image = false;
    bool imageIsCode = true;
    if (viewer)
        image = Matches(tag, wxS("ID"), m_ImageName) || Matches(tag, wxS("NAME"), m_ImageName);
    else if (name == wxS("TABLE"))
    {
        image = Matches(tag, wxS("TITLE"), m_ImageName);
        imageIsCode = false;
    }
    else if (name == wxS("IMG"))
        image = Matches(tag, wxS("ID"), m_ImageName);
    image = image && m_ImageDepth == 0;
    const bool thumb = name == wxS("IMG") && m_ThumbDepth == 0 && Matches(tag, wxS("SRC"), m_ThumbSrc);
    const bool link = name == wxS("A") && m_LinkDepth == 0 && Matches(tag, wxS("HREF"), m_LinkHref);
    const bool div = name == wxS("DIV") && m_DivDepth == 0 && Matches(tag, wxS("ID"), m_DivId);

    if (image || thumb || link || div)
    {
        const int inner = m_Owner->IndexOf(tag.GetBeginIter());
        const int start = StartTagIndex(tag);
        const int end = tag.HasEnding() ? m_Owner->IndexOf(tag.GetEndIter2()) : inner;
        if (image)
            m_Owner->m_ImagePositions.Add(FindHtmlPosition(start, end, imageIsCode));
        if (thumb)
            m_Owner->m_ThumbPositions.Add(FindHtmlPosition(start, end, true));
        if (link)
            m_Owner->m_LinkPositions.Add(FindHtmlPosition(start, end, true));
        if (div)
        {
            const int innerEnd = tag.HasEnding() ? m_Owner->IndexOf(tag.GetEndIter1()) : inner;
            m_Owner->m_DivPositions.Add(FindHtmlPosition(inner, innerEnd, false));
        }
    }

    // Raising the counters keeps nested matches of the same list out.
    m_ImageDepth += image;
    m_ThumbDepth += thumb;
    m_LinkDepth += link;
    m_DivDepth += div;
    if (tag.HasEnding())
        ParseInner(tag);
    m_ImageDepth -= image;
    m_ThumbDepth -= thumb;
    m_LinkDepth -= link;
    m_DivDepth -= div;
    return true;
}

ocFindHtml::ocFindHtml() : m_Handler(new ocFindTagHandler(this))
{
    AddTagHandler(m_Handler);
}

int ocFindHtml::IndexOf(const wxString::const_iterator& it)
{
    return static_cast<int>(it - GetSource()->begin());
}

ocFindHtml::~ocFindHtml() = default;

void ocFindHtml::InitParser(const wxString& source)
{
    wxHtmlParser::InitParser(source);
    m_TagStarts.reset(new HtmlTagStarts(*GetSource()));
}

// A page nested too deeply for the parser holds nothing that can be found.
void ocFindHtml::ParseIfParsable(const wxString& text)
{
    if (Cor_HtmlParsable(text))
        Parse(text);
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
    const int placeholder = Cor_IFind(text, PlaceholderText.wc_str(), 0);
    ParseIfParsable(text);
    if (m_ImagePositions.IsEmpty() && placeholder >= 0)
        m_ImagePositions.Add(FindHtmlPosition(placeholder, placeholder + int(PlaceholderText.length()), true));
    return true;
}

bool ocFindHtml::FindThumb(wxString text, wxString thumbSrc, wxString linkHref, wxString divId)
{
    Reset();
    m_Handler->Reset(wxString(), thumbSrc, linkHref, divId);
    ParseIfParsable(text);
    return true;
}
