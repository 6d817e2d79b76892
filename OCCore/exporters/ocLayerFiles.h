// The temporary layer files a layered writer consumes: each source image of the panorama leaves
// its layer, rows of four samples per pixel, in a file of the core's temporary folder. Internal to
// the core.
#pragma once

#include "image/ocImage.h"

#include <vector>

namespace ocLayerFiles
{
// The panorama of `image` with the layer file of every source made, for the user's file `path`,
// which a layer file that cannot be written is told under; null when they could not be made.
ocImage* Make(ocImage* image, int flags, const wxString& path);
// Reads a layer file whole; false unless it holds exactly `bytes` bytes.
bool Read(const wxString& path, size_t bytes, std::vector<unsigned char>& pixels);
// Deletes the source's layer file and forgets its name.
void Remove(ocImage* source);

// Deletes every layer file still left when a writer returns, however it returns.
struct Guard
{
    ListOfImages* sources;
    ~Guard();
};
} // namespace ocLayerFiles
