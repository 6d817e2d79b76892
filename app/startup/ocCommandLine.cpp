/*
 * Widens each argument byte to one character and later narrows it back, with a flag recording that
 * the first step ran.
 */
#include "startup/ocCommandLine.h"

#include <wx/strconv.h>

namespace
{
bool handedOnAsBytes = false;
}  // namespace

std::vector<std::wstring> ocCommandLine::AsCharacters(int argc, char** argv)
{
    handedOnAsBytes = true;
    std::vector<std::wstring> arguments;
    for (int i = 0; i < argc; ++i)
    {
        std::wstring argument;
        // The cast through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes character
        // 0xE9, not a sign-extended value.
        for (const char* c = argv[i]; *c; ++c)
            argument += static_cast<wchar_t>(static_cast<unsigned char>(*c));
        arguments.push_back(argument);
    }
    return arguments;
}

wxString ocCommandLine::FileName(const wxString& argument)
{
    if (!handedOnAsBytes)
        return argument;
    std::string bytes;
    for (const wxUniChar c : argument)
        bytes += static_cast<char>(c.GetValue());
    return wxString(bytes.c_str(), *wxConvFileName);
}
