// The core library's start-up hook and the TIFF library's message handlers it installs.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <cstdarg>

// Routes TIFF errors to a message box and drops TIFF warnings. Called once by the start-up.
OCCORE_API void Cor_Initialize();

// Shows the TIFF library's error message; `module` is not shown.
OCCORE_API void Cor_TiffMessageHandler(const char* module, const char* format, va_list args);

// While one lives on a thread, the image libraries' error messages on that thread go to the trace
// instead of the user: a writer that fails tells the user once, in its own words.
class OCCORE_API Cor_LibraryMessagesToTrace
{
public:
    Cor_LibraryMessagesToTrace();
    ~Cor_LibraryMessagesToTrace();
    Cor_LibraryMessagesToTrace(const Cor_LibraryMessagesToTrace&) = delete;
    Cor_LibraryMessagesToTrace& operator=(const Cor_LibraryMessagesToTrace&) = delete;
};

// Traces a finished text of an image library and returns true while the thread's library messages
// go to the trace; false, with nothing done, when the caller is to show it.
OCCORE_API bool Cor_TraceLibraryMessage(const wxString& text);

// Ignores a TIFF warning.
OCCORE_API void Cor_TiffMessageHandlerNull(const char* module, const char* format, va_list args);
