// Project-file bytes for the decoration record tests: what a stream of a given version writes, and
// reading bytes back in a given version.
#pragma once

#include "document/ocProjectFile.h"

#include <cstddef>
#include <functional>
#include <string>

namespace dectest
{
// The bytes written in the given version by `write`.
std::string Written(int version, const std::function<void(ocProjectFile&)>& write);
// Reads `bytes` in the given version; true when the whole input was used.
bool Read(const std::string& bytes, int version, const std::function<void(ocProjectFile&)>& read);
// An int32 as the stream lays it out.
std::string Int(int v);
// The images alive now.
size_t LiveImages();
// Every read by `read` of `bytes` cut short is refused, and leaves no image behind.
void ExpectCutShortRefused(const std::string& bytes, int version, const std::function<void(ocProjectFile&)>& read);
} // namespace dectest
