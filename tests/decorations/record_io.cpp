#include "record_io.h"

#include <wx/mstream.h>

namespace dectest
{
std::string Written(int version, const std::function<void(ocProjectFile&)>& write)
{
    wxMemoryOutputStream out;
    {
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

std::string Int(int v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
    return s;
}
} // namespace dectest
