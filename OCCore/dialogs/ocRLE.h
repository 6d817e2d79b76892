// A picture in the core's run-length format: up to four planes (grey, grey+alpha, RGB or RGBA),
// each a stream of packets. The built-in pictures are compiled in as such records; a picture kept
// in a file (the splash) is the same record with the plane addresses stored as file offsets.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/colour.h>

#include <cstddef>
#include <cstdint>

class ocBitmap;

struct OCCORE_API ocRLE
{
    int32_t width;
    int32_t height;
    int32_t planes;
    const unsigned char* plane[4];
    // Bytes available to each plane's stream: the decoder never reads beyond them.
    size_t planeSize[4];

    // Bytes of the record in a file: width, height, planes and four 32-bit plane offsets.
    static const size_t FileRecordSize = 28;

    // Whether the header is sound and every plane in use yields width x height values within its
    // bytes. A record that is not valid converts to an empty bitmap.
    bool IsValid() const;

    // The picture over `background` (an invalid colour means none) with overall opacity `alpha`.
    ocBitmap ConvertToBitmap(wxColour background, unsigned char alpha) const;

    // Resolves the record stored at `recordOffset` in a file's bytes: little-endian fields, plane
    // offsets counted from the start of the data. The planes then point into `data`, which must
    // outlive the record. False, with `record` untouched, for anything corrupt or cut short.
    static bool FromFileData(const unsigned char* data, size_t size, size_t recordOffset, ocRLE& record);

    // Decodes one plane's stream into `count` values written `stride` bytes apart; false when the
    // stream ends before it has given them all.
    static bool DecodePlane(const unsigned char* stream, size_t size, size_t count, unsigned char* out,
                            size_t stride);
};
