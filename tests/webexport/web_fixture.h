// Shared by the web export tests: synthetic pictures in a document, pages read back by Python's
// own HTML parser as an independent reader, and small helpers for page texts.
#pragma once

#include "dialogs/dialog_driver.h"  // readable wxString values in failure messages
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace webtest
{
inline wxString W(const std::string& utf8)
{
    return wxString::FromUTF8(utf8);
}

// One thing Python's parser met: 'S' start tag, 'E' end tag, 'D' text, 'C' comment. Values
// have their character references resolved.
struct HtmlEvent
{
    char kind = 0;
    std::string tag;
    std::map<std::string, std::string> attrs;
    std::string text;
};

inline std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '\\' || i + 1 == s.size())
        {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    }
    return out;
}

// The system's own interpreter when there is one: wrappers found first on the path start slowly.
inline const std::string& Python()
{
    static const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    return python;
}

// The page as Python's html.parser reads it, decoded with `encoding`.
inline std::vector<HtmlEvent> Probe(const std::string& path, const std::string& encoding = "utf-8")
{
    std::string out, err;
    const int status = octest::Run(
        {Python(), std::string(OC_SOURCE_DIR) + "/tests/webexport/html_probe.py", path, encoding}, &out, &err);
    EXPECT_EQ(status, 0) << err;
    std::vector<HtmlEvent> events;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        if (fields.empty() || fields[0].empty())
            continue;
        HtmlEvent e;
        e.kind = fields[0][0];
        if (e.kind == 'D' || e.kind == 'C')
            e.text = fields.size() > 1 ? Unescape(fields[1]) : std::string();
        else
        {
            e.tag = fields.size() > 1 ? fields[1] : std::string();
            for (size_t i = 2; i < fields.size(); ++i)
            {
                const size_t eq = fields[i].find('=');
                e.attrs[fields[i].substr(0, eq)] = Unescape(fields[i].substr(eq + 1));
            }
        }
        events.push_back(e);
    }
    return events;
}

inline std::vector<HtmlEvent> StartTags(const std::vector<HtmlEvent>& events, const std::string& tag)
{
    std::vector<HtmlEvent> found;
    for (const HtmlEvent& e : events)
        if (e.kind == 'S' && e.tag == tag)
            found.push_back(e);
    return found;
}

// The text of the first element `tag` (its first text piece).
inline std::string TextOf(const std::vector<HtmlEvent>& events, const std::string& tag)
{
    for (size_t i = 0; i + 1 < events.size(); ++i)
        if (events[i].kind == 'S' && events[i].tag == tag && events[i + 1].kind == 'D')
            return events[i + 1].text;
    return std::string();
}

// Messages may be word-wrapped; compare them with every run of whitespace made one space.
inline std::string Squash(const std::string& text)
{
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The web templates that come with the program.
inline std::string Templates()
{
    return std::string(OC_SOURCE_DIR) + "/resources/templates/";
}

inline size_t Count(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// A document keeping 16-bit pixels, and pictures made in it that the fixture deletes.
class Pictures
{
public:
    Pictures()
    {
        m_doc.m_Use45BitPixels = 1;
        m_doc.m_ColorCorrection.Compute();
    }
    ~Pictures()
    {
        // Stages before their sources.
        for (auto it = m_images.rbegin(); it != m_images.rend(); ++it)
            delete *it;
    }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // A picture with smooth areas and fine noise, so that JPEG sizes follow the pixel count.
    ocImage* Synthetic(int w, int h)
    {
        std::vector<unsigned short> pixels;
        unsigned seed = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                {
                    seed = seed * 1103515245u + 12345u;
                    const unsigned noise = (seed >> 16) & 0x3FFF;
                    pixels.push_back(
                        static_cast<unsigned short>(((x * 40000 / w + y * 20000 / h + k * 9000) & 0xBFFF) + noise) &
                        0xFFFE);
                }
        return Adopt(new ocImage(pixels.data(), w, h));
    }

    // An image the fixture deletes, in the document's colours.
    ocImage* Adopt(ocImage* image)
    {
        image->m_Document = &m_doc;
        image->SetColor(&m_doc.m_ColorCorrection);
        m_images.push_back(image);
        return image;
    }

    ocPanoramaDoc& Doc() { return m_doc; }

private:
    ocPanoramaDoc m_doc;
    std::vector<ocImage*> m_images;
};
}  // namespace webtest
