/*
 * Forwards calls to libtiff and the unzip reader, keeping no state of its own; only the TIFF tag
 * and row numbers are checked on the way. An archive is read by opening it, moving to an entry,
 * opening that entry, reading until 0, then closing entry and archive.
 */
#include "services/Cor_Libraries.h"

#include <tiffio.h>
#include <unzip.h>

#include <climits>
#include <cstdint>

Cor_TIFFErrorHandler Cor_TIFFSetErrorHandler(Cor_TIFFErrorHandler handler)
{
    // Returns the handler replaced, so a caller can put it back later.
    return TIFFSetErrorHandler(handler);
}

TIFF* Cor_TIFFFdOpen(int fd, wxString name, const char* mode)
{
    return TIFFFdOpen(fd, name.fn_str(), mode);
}

int Cor_TIFFSetField(TIFF* tif, unsigned long tag, ...)
{
    // Where unsigned long has 64 bits, the cast below would turn 0x100000100 into tag 0x100; 0
    // reports failure.
    if (tag > UINT32_MAX)
        return 0;
    va_list args;
    va_start(args, tag);
    // Variable arguments can only be passed on as a va_list, hence TIFFVSetField.
    const int result = TIFFVSetField(tif, static_cast<uint32_t>(tag), args);
    va_end(args);
    return result;
}

int Cor_TIFFWriteScanline(TIFF* tif, void* buffer, unsigned long row, unsigned short sample)
{
    // Row 4294967296 would otherwise wrap to row 0.
    if (row > UINT32_MAX)
        return -1;
    return TIFFWriteScanline(tif, buffer, static_cast<uint32_t>(row), sample);
}

void Cor_TIFFClose(TIFF* tif)
{
    TIFFClose(tif);
}

void* Cor_unzOpen(const wchar_t* path)
{
    // The reader takes the name as the file system holds it, whatever the locale.
    return unzOpen(wxString(path).fn_str());
}

int Cor_unzClose(void* archive)
{
    return unzClose(archive);
}

int Cor_unzGoToFirstFile(void* archive)
{
    return unzGoToFirstFile(archive);
}

int Cor_unzGoToNextFile(void* archive)
{
    return unzGoToNextFile(archive);
}

int Cor_unzLocateFile(void* archive, const char* name, int caseSensitivity)
{
    return unzLocateFile(archive, name, caseSensitivity);
}

int Cor_unzGetCurrentFileInfo(void* archive, unz_file_info_s* info, char* name,
                              unsigned long nameSize, void* extra, unsigned long extraSize,
                              char* comment, unsigned long commentSize)
{
    return unzGetCurrentFileInfo(archive, info, name, nameSize, extra, extraSize, comment,
                                 commentSize);
}

int Cor_unzOpenCurrentFile(void* archive)
{
    return unzOpenCurrentFile(archive);
}

int Cor_unzCloseCurrentFile(void* archive)
{
    // A checksum mismatch shows up here, once the entry was read whole.
    return unzCloseCurrentFile(archive);
}

int Cor_unzReadCurrentFile(void* archive, void* buffer, unsigned int size)
{
    return unzReadCurrentFile(archive, buffer, size);
}
