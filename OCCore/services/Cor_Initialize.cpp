#include "services/Cor_Initialize.h"

#include "services/Cor_Trace.h"
#include "services/ocApp.h"
#include "services/Cor_Text.h"

#include <tiffio.h>

#include <cstdio>
#include <vector>

namespace
{
// The runtime-trace category of image files.
const int kTraceImageFiles = 3;

thread_local int tQuietLibraries = 0;
}  // namespace

Cor_LibraryMessagesToTrace::Cor_LibraryMessagesToTrace()
{
    ++tQuietLibraries;
}

Cor_LibraryMessagesToTrace::~Cor_LibraryMessagesToTrace()
{
    --tQuietLibraries;
}

bool Cor_TraceLibraryMessage(const wxString& text)
{
    if (tQuietLibraries == 0)
        return false;
    Cor_Trace(kTraceImageFiles, "library", L"%s", text.wc_str());
    return true;
}

void Cor_Initialize()
{
    TIFFSetErrorHandler(Cor_TiffMessageHandler);
    TIFFSetWarningHandler(Cor_TiffMessageHandlerNull);
}

void Cor_TiffMessageHandler(const char*, const char* format, va_list args)
{
    // Formatted narrow, as the library's own arguments are (its file names come as bytes), then
    // read as UTF-8; a message of any length is shown whole.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return;
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    wxString text = Cor_FromUtf8(buffer.data());
    if (text.empty() && length > 0)
        text = wxString(buffer.data(), wxConvISO8859_1);
    // A finished text: the library's message is never read as a template.
    if (!Cor_TraceLibraryMessage(text))
        app->MessageBox(text, wxOK | wxICON_ERROR, 0);
}

void Cor_TiffMessageHandlerNull(const char*, const char*, va_list)
{
}
