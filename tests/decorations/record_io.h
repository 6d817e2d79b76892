// Project-file bytes for the decoration record tests: what a stream of a given version writes, and
// reading bytes back in a given version.
#pragma once

#include "support/project_bytes.h"

#include "document/ocProjectFile.h"

#include <cstddef>
#include <functional>
#include <string>

namespace dectest
{
using octest::Read;
using octest::Written;

// An int32 as the stream lays it out.
std::string Int(int v);
// The images alive now.
size_t LiveImages();
// Every read by `read` of `bytes` cut short is refused, and leaves no image behind.
void ExpectCutShortRefused(const std::string& bytes, int version, const std::function<void(ocProjectFile&)>& read);
} // namespace dectest
