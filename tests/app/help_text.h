// The installed help as its reader sees it: the text of a topic's section and the terms of the
// program's controls as the help names them.
#pragma once

#include <wx/string.h>

#include <string>

namespace helptest
{
// The help folder of the program as installed ("share/oculith/help/").
std::string InstalledHelpFolder();

// The text a reader of `topic` (a page of the help in `folder`, with "#section" when it names one)
// reads there: the section from its heading up to the next heading of its rank or above, or the
// whole page without a section; tags removed, entities decoded, white space made single blanks,
// the navigation bar left out. Empty, with `why` told, when the page or its section is missing.
std::string SectionText(const std::string& folder, const std::string& topic, std::string* why);

// The number of words in `text`.
size_t WordCount(const std::string& text);

// How the help names a control or command labelled `label`: without its mnemonic and shortcut,
// without a closing ":" or "...", its white space single blanks. Empty for a label of no letters.
std::string Term(const wxString& label);

// Whether `text` names `term` as a whole: not as a part of a longer word.
bool Names(const std::string& text, const std::string& term);
}  // namespace helptest
