// Readable toolkit values in failure messages.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <ostream>

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the global
// namespace, where the wx classes live.
inline void PrintTo(const wxString& s, std::ostream* os)
{
    *os << '"' << s.utf8_string() << '"';
}
// Alpha is left out: colours that differ only in it print alike.
inline void PrintTo(const wxColour& c, std::ostream* os)
{
    *os << "rgb(" << int(c.Red()) << "," << int(c.Green()) << "," << int(c.Blue()) << ")";
}
inline void PrintTo(const wxRect& r, std::ostream* os)
{
    *os << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}
inline void PrintTo(const wxPoint& p, std::ostream* os)
{
    *os << "(" << p.x << "," << p.y << ")";
}
inline void PrintTo(const wxSize& s, std::ostream* os)
{
    *os << s.x << "x" << s.y;
}
