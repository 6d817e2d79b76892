// Sending a diagnostic file (crash report, screen capture, image, project archive, trace) to the
// support server, by HTTP or FTP as the server answers. The hosts come from the section "Debug" of
// the settings ("http server", "ftp server", each a host with an optional ":port"); while they are
// empty, sending is not configured.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

// Asks the server whether it takes `file`: its reply ("OK " and the transport on consent), or a
// text that says why there is none. Never empty; shows nothing.
OCCORE_API wxString Cor_CheckSendFile(wxString file, wxString brief);

// The support team's e-mail address, named in the questions that offer to send a file.
OCCORE_API wxString Cor_SupportAddress();

// True when the server consents to receiving `file`.
OCCORE_API bool Cor_CanSendFile(wxString file, wxString brief);

// Sends `file` with a progress display, reports every failure in a message box and opens the
// page that the server names. Returns the first line of the server's reply, empty after a failure
// or a cancel. `flag` has no effect.
OCCORE_API wxString Cor_SendFile(wxString file, wxString brief, wxString id, bool flag);
