// A web page as its bytes and the text read from them. The text is for finding things in; a page
// the program changes is changed in its bytes, where only the replaced ranges differ, so whatever
// the page holds around them (bytes its character set lacks, NUL bytes, its own line ends) stays
// exactly as it was.
#pragma once

#include "services/Cor_Html.h"
#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HtmlCodec;

class OCCORE_API HtmlSource
{
public:
    HtmlSource();
    ~HtmlSource();
    HtmlSource(const HtmlSource&) = delete;
    HtmlSource& operator=(const HtmlSource&) = delete;

    // Reads the whole page at `path`. A byte-order mark names the character set; else the page
    // is read in the set its head declares, else in `defaultCharset`, else in ISO-8859-1. A byte
    // that is not a character of that set, or a set no converter knows, gives the character of
    // the byte's value in its place, so every byte stands for something in the text. Tells the
    // progress level how far the check of the page has come; the user may stop it.
    Cor_HtmlRefusal Read(const wxString& path, const wchar_t* defaultCharset = nullptr);

    const wxString& Text() const { return m_text; }
    // The character set the page's head declares; empty when it declares none.
    const wxString& Charset() const { return m_charset; }
    const std::string& Bytes() const { return m_bytes; }
    // The bytes as they were read, before any replacement.
    const std::string& ReadBytes() const { return m_applied ? m_read : m_bytes; }
    // Hands the text over, leaving none.
    wxString TakeText();

    // `text` with its line feeds written as the page breaks its lines.
    wxString InPageLineBreaks(const wxString& text) const;
    // Asks for Text()[start, end) to be replaced by `with`, written in the page's character set,
    // characters that set lacks as character references. An empty range puts `with` in.
    void Replace(size_t start, size_t end, const wxString& with);
    // Makes every replacement asked for since the last Apply in one pass over the bytes, and reads
    // the text anew; false, with nothing changed, when the ranges overlap or leave the text, or
    // when the page's set cannot hold the change where it stands (a set that writes characters
    // together, as UTF-7 does, or shifts between sets) without changing what the text around says.
    bool Apply();

    // Bytes that stand for no character: a byte-order mark, the shifts of a stateful set.
    struct Gap
    {
        uint32_t before;  // the character they stand in front of
        uint32_t bytes;
    };

private:
    struct Replacement
    {
        size_t start, end;
        wxString with;
    };

    // Reads `bytes` as a page, as Read does.
    Cor_HtmlRefusal Take(std::string bytes, const wchar_t* defaultCharset);
    // Reads the text, and the bytes of each character, from the bytes.
    void DecodeWith(const HtmlCodec& codec);
    // The bytes of the text with `replacements` made; with `widened`, each begins and ends where a
    // reader of the set starting afresh reads what the page says. False when two then overlap.
    bool Spliced(const std::vector<Replacement>& replacements, bool widened, std::string& bytes) const;
    // Whether `text` is this text with `replacements` made.
    bool Replaced(const std::vector<Replacement>& replacements, const wxString& text) const;
    // Whether a reader of the set starting afresh at byte `at` reads the text from character
    // `character` on.
    bool FreshAt(size_t at, size_t character) const;
    // Moves character `character`, whose bytes begin at `at` (gaps in front of it not included),
    // back to where a reader may start afresh; false when none is near.
    bool FreshStart(size_t& character, size_t& at) const;
    // The same forwards from `at`, just past the bytes of the character before `character`.
    bool FreshEnd(size_t& character, size_t& at) const;
    size_t GapBefore(size_t character) const;
    // Takes `bytes` as the page's, keeping the bytes as read.
    void Keep(std::string bytes);
    size_t Length(size_t character) const { return m_lengths.empty() ? 1 : m_lengths[character]; }
    // A walk along the characters and their bytes, which only goes forward.
    struct Walk
    {
        size_t character = 0;  // the next character to walk past
        size_t byte = 0;       // where its bytes begin, gaps in front of it included
        size_t gap = 0;        // the first gap not yet walked past
    };
    // Where the bytes of character `index` (at most the text's length) begin, after any gap.
    size_t ByteStart(Walk& walk, size_t index) const;

    std::string m_bytes;
    std::string m_read;  // the bytes as read, once a replacement changed m_bytes
    bool m_applied = false;
    size_t m_mark = 0;  // the bytes of a byte-order mark at the start
    wxString m_text;
    wxString m_charset;
    std::unique_ptr<HtmlCodec> m_codec;
    // The bytes each character takes; empty when every character takes one.
    std::vector<uint8_t> m_lengths;
    std::vector<Gap> m_gaps;
    std::vector<Replacement> m_replacements;
};
