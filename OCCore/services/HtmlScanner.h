// The tags of a page, read in one pass over its text: the readers of web pages (the exporter's page
// scanner, the importers, the character set a page declares) find what they need here, in time
// that grows with the page and no faster, whatever the page holds.
//
// Tags are read as browsers read them: a start tag opens with "<" and a letter, an end tag with
// "</" and a letter, and either closes at the first ">" outside its quoted attribute values.
// Comments, declarations and the content of the elements whose content is text (SCRIPT, STYLE,
// TITLE, TEXTAREA and the others browsers read so) hold no tags. A comment, quoted value or such
// content left open runs to the end of the text, so no later "<" is read again from the start.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The names the readers look for, numbered before every other name a page holds.
enum HtmlName : uint32_t
{
    HtmlA,
    HtmlApplet,
    HtmlArea,
    HtmlBody,
    HtmlDiv,
    HtmlEmbed,
    HtmlImg,
    HtmlMap,
    HtmlMeta,
    HtmlObject,
    HtmlParam,
    HtmlScript,
    HtmlStyle,
    HtmlTable,
    // The elements whose content is text to browsers, up to their end tag (to the end of the text
    // for PLAINTEXT), besides SCRIPT and STYLE.
    HtmlIframe,
    HtmlNoembed,
    HtmlNoframes,
    HtmlNoscript,
    HtmlPlaintext,
    HtmlTextarea,
    HtmlTitle,
    HtmlXmp,
    HtmlNamesKnown
};

// Told how far a read has come (0 to 1) every so often; answers false to stop it.
typedef std::function<bool(double)> HtmlProgress;

// Numbers the tag names of one text without regard to the case of ASCII letters, as the readers
// compare them: the names the readers look for keep their HtmlName, every other name gets the next
// number when it is first added. A name is held where it stands in the text, never copied, so a
// page of a million names costs a slot each, and a look-up costs the same however many there are.
class OCCORE_API HtmlNameTable
{
public:
    static constexpr uint32_t None = UINT32_MAX;

    HtmlNameTable();
    // The number of the name name[0, length), which must stay where it is as long as the table
    // does; a name not yet in the table is added when `add`, else it has None.
    uint32_t Number(const wchar_t* name, size_t length, bool add);

private:
    struct Slot
    {
        const wchar_t* name;
        uint64_t hash;
        uint32_t length;
        uint32_t number;
    };
    void Grow();

    std::vector<Slot> m_slots;  // open addressing; a null name marks a free slot
    size_t m_count = 0;
};

// Tells `progress` every so often how far a read of `length` characters has come.
class OCCORE_API HtmlProgressTeller
{
public:
    HtmlProgressTeller(const HtmlProgress& progress, size_t length);
    // False once the read at `position` is to stop.
    bool GoesOn(size_t position);

private:
    const HtmlProgress& m_progress;
    double m_length;
    size_t m_next;
};

// One tag as written: text[start] is its "<", text[close] its ">", its attributes lie between
// `attributes` and `close`. An end tag of a name no start tag before it had is named None.
struct HtmlTagSpan
{
    size_t start = 0;
    size_t attributes = 0;
    size_t close = 0;
    uint32_t name = 0;
    bool end = false;
};

// One attribute of a tag: text[nameStart, nameEnd) its name, text[valueStart, valueEnd) its value
// without quotes (empty when it has none).
struct HtmlAttributeSpan
{
    size_t nameStart, nameEnd, valueStart, valueEnd;
};

// Reads the tags of a text in document order. Every character is looked at a bounded number of
// times; `Steps` counts the looks, the work the text has cost.
class OCCORE_API HtmlTagReader
{
public:
    // The text must outlive the reader, unchanged.
    explicit HtmlTagReader(const wxString& text);

    // The next tag; false at the end of the text.
    bool Next(HtmlTagSpan& tag);
    // How far reading has come.
    size_t Position() const { return m_pos; }
    size_t Steps() const { return m_steps; }

private:
    bool Open(size_t at, HtmlTagSpan& tag);

    const wchar_t* m_text;
    size_t m_length;
    size_t m_pos = 0;
    size_t m_steps = 0;
    // The element whose content is text that comes next, else None.
    uint32_t m_textOf = HtmlNameTable::None;
    HtmlNameTable m_names;
};

// Calls `visit` with each attribute of the tag in order until it answers false.
OCCORE_API void HtmlForEachAttribute(const wxString& text, const HtmlTagSpan& tag,
                                     const std::function<bool(const HtmlAttributeSpan&)>& visit);

// Just past the name of the tag whose "<" is text[start].
OCCORE_API size_t HtmlNameEnd(const wxString& text, size_t start);

// The value of attribute `name` (any letter case) of the tag text[start, close], unquoted and with
// its character references resolved; false when the tag has no such attribute.
OCCORE_API bool HtmlTagAttribute(const wxString& text, size_t start, size_t close, const wxString& name,
                                 wxString* value);

// The start tags of a page, each with the end tag it is paired with. An end tag closes the nearest
// earlier start tag of its name that is still unclosed; an element whose end tag lies beyond the
// end of an element around it counts as having none, so that the elements nest.
class OCCORE_API HtmlPage
{
public:
    static constexpr uint32_t NoEnd = UINT32_MAX;

    struct Element
    {
        uint32_t start;     // its "<"
        uint32_t close;     // the ">" of its start tag
        uint32_t endStart;  // the "<" of its end tag, NoEnd without one
        uint32_t endClose;  // the ">" of its end tag
        uint32_t name;
        bool HasEnd() const { return endStart != NoEnd; }
        // Just past the whole element, its end tag included.
        uint32_t End() const { return HasEnd() ? endClose + 1 : close + 1; }
    };

    // Reads `text`; false, with no elements, when `progress` stopped it. A text too long for the
    // positions holds no elements.
    bool Read(const wxString& text, const HtmlProgress& progress = HtmlProgress());

    const std::vector<Element>& Elements() const { return m_elements; }
    // The characters looked at and the tags paired: the work the last read cost.
    size_t Steps() const { return m_steps; }

    // The element at `index` holds those after it up to the one returned (exclusive).
    size_t EndOfContent(size_t index) const;

private:
    void Nest();

    std::vector<Element> m_elements;
    size_t m_steps = 0;
};

// Where the comment that opens at text[at] ("<!--") ends: just past it, or the end of the text
// when it is left open. A comment ends at "-->", at "--!>" and, empty, at "<!-->" and "<!--->";
// more dashes may stand before the ">" or the "!>", but nothing else: "-- >" ends nothing.
OCCORE_API size_t HtmlCommentEnd(const wxString& text, size_t at);
// Whether the content of the element `name` is text to browsers, which ends only at its end tag.
OCCORE_API bool HtmlHoldsText(uint32_t name);
// Where the end tag of the element `name`, whose content is text, starts at or after `from`: its
// "<". The end of the text when there is none, and always for PLAINTEXT.
OCCORE_API size_t HtmlTextEnd(const wxString& text, size_t from, uint32_t name);
