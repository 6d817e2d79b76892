// Project-file records written to and read from bytes in memory, for record tests of any folder.
#pragma once

#include <functional>
#include <string>

class ocProjectFile;

namespace octest
{
// The bytes `write` puts into a project-file stream of the given version.
std::string Written(int version, const std::function<void(ocProjectFile&)>& write);
// Reads `bytes` in the version; true when the input was used up.
bool Read(const std::string& bytes, int version, const std::function<void(ocProjectFile&)>& read);
}
