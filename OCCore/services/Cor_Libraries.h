// Thin wrappers over the TIFF library and the unzip reader, so that a client can use them through
// the core alone. Each passes its arguments on and returns the library's result unchanged.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <cstdarg>

typedef struct tiff TIFF;
struct unz_file_info_s;

typedef void (*Cor_TIFFErrorHandler)(const char* module, const char* format, va_list args);

OCCORE_API Cor_TIFFErrorHandler Cor_TIFFSetErrorHandler(Cor_TIFFErrorHandler handler);
// The name goes to the TIFF library in the system's multibyte encoding.
OCCORE_API TIFF* Cor_TIFFFdOpen(int fd, wxString name, const char* mode);
// The tag's values follow as variable arguments, as for TIFFSetField.
OCCORE_API int Cor_TIFFSetField(TIFF* tif, unsigned long tag, ...);
OCCORE_API int Cor_TIFFWriteScanline(TIFF* tif, void* buffer, unsigned long row, unsigned short sample);
OCCORE_API void Cor_TIFFClose(TIFF* tif);

// An archive is an opaque handle; the status codes are those of the unzip reader.
OCCORE_API void* Cor_unzOpen(const wchar_t* path);
OCCORE_API int Cor_unzClose(void* archive);
OCCORE_API int Cor_unzGoToFirstFile(void* archive);
OCCORE_API int Cor_unzGoToNextFile(void* archive);
OCCORE_API int Cor_unzLocateFile(void* archive, const char* name, int caseSensitivity);
OCCORE_API int Cor_unzGetCurrentFileInfo(void* archive, unz_file_info_s* info, char* name,
                                         unsigned long nameSize, void* extra,
                                         unsigned long extraSize, char* comment,
                                         unsigned long commentSize);
OCCORE_API int Cor_unzOpenCurrentFile(void* archive);
OCCORE_API int Cor_unzCloseCurrentFile(void* archive);
// Bytes read, 0 at the end of the entry, negative on error.
OCCORE_API int Cor_unzReadCurrentFile(void* archive, void* buffer, unsigned int size);
