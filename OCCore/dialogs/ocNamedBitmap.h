// The registry of built-in pictures, looked up by name and converted on first use.
#pragma once

#include "services/ocCoreApi.h"

class OCCORE_API ocNamedBitmap
{
public:
    // Frees the cached conversions; safe when nothing was ever looked up.
    static void Cleanup();
};
