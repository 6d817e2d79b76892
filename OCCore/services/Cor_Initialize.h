// The core library's start-up hook and the TIFF library's message handlers it installs.
#pragma once

#include "services/ocCoreApi.h"

#include <cstdarg>

// Routes TIFF errors to a message box and drops TIFF warnings. Called once by the start-up.
OCCORE_API void Cor_Initialize();

// Shows the TIFF library's error message; `module` is not shown.
OCCORE_API void Cor_TiffMessageHandler(const char* module, const char* format, va_list args);

// Ignores a TIFF warning.
OCCORE_API void Cor_TiffMessageHandlerNull(const char* module, const char* format, va_list args);
