/*
 * Runs a caller's record code on an ocProjectFile over memory streams, with m_Version set first so
 * that the callback works in the requested version.
 */
#include "support/project_bytes.h"

#include "document/ocProjectFile.h"

#include <wx/mstream.h>

namespace octest
{
std::string Written(int version, const std::function<void(ocProjectFile&)>& write)
{
    wxMemoryOutputStream out;
    {
        // Scoped so that the file object is gone before the bytes are copied out.
        ocProjectFile file(out);
        file.m_Version = version;
        write(file);
    }
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

bool Read(const std::string& bytes, int version, const std::function<void(ocProjectFile&)>& read)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ocProjectFile file(in);
    file.m_Version = version;
    read(file);
    return file.AtEnd();
}
}  // namespace octest
