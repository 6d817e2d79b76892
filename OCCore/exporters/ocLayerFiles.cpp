/*
 * Has an image make its layer files, loads them into a caller's buffer and deletes them, with
 * Guard as the final sweep.
 */
#include "exporters/ocLayerFiles.h"

#include "image/ocImageWriters.h"

#include <wx/filefn.h>

#include <cstdio>

namespace ocLayerFiles
{
ocImage* Make(ocImage* image, int flags, const wxString& path)
{
    ocImageWriters::ScratchFor told(path);
    return image->MakeLayers(flags);
}

bool Read(const wxString& path, size_t bytes, std::vector<unsigned char>& pixels)
{
    FILE* f = std::fopen(path.fn_str(), "rb");
    if (!f)
        return false;
    bool ok = fseeko(f, 0, SEEK_END) == 0 && ftello(f) == static_cast<off_t>(bytes) && fseeko(f, 0, SEEK_SET) == 0;
    if (ok)
    {
        // The buffer only grows, so one vector can serve layer after layer; it may hold more than
        // the bytes read.
        if (pixels.size() < bytes)
            pixels.resize(bytes);
        ok = std::fread(pixels.data(), 1, bytes, f) == bytes;
    }
    std::fclose(f);
    return ok;
}

void Remove(ocImage* source)
{
    if (!source->m_Layer.m_FileName.empty())
        wxRemoveFile(source->m_Layer.m_FileName);
    // With the name cleared, a later Remove, such as Guard's, skips this source.
    source->m_Layer.m_FileName.clear();
}

Guard::~Guard()
{
    if (sources)
        for (wxListOfImagesNode* n = sources->GetFirst(); n; n = n->GetNext())
            Remove(n->GetData());
}
} // namespace ocLayerFiles
