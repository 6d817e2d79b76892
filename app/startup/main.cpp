/*
 * Hands the command line to wxWidgets as wide characters and runs the application.
 */
#include "startup/ocApplication.h"
#include "startup/ocCommandLine.h"

#include <vector>

wxIMPLEMENT_APP_NO_MAIN(ocApplication);

int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    std::vector<std::wstring> arguments = ocCommandLine::AsCharacters(argc, argv);
    // These point into arguments, which must therefore outlive wxEntry.
    std::vector<wxChar*> pointers;
    for (std::wstring& argument : arguments)
        pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    return wxEntry(argc, pointers.data());
}
