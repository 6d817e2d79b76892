// The outside files the program reads, each behind one reader that takes a file's bytes and
// reads them the way the program does. The fuzz targets feed these readers generated inputs; the
// test programs feed them every file kept in tests/corpus/<format>/ (inputs that once broke a
// reader), so that a mended reader stays mended.
#pragma once

#include <string>
#include <vector>

namespace ocfuzz
{
// Reads `bytes` as a file of its format, written into `folder` (an existing folder of its own,
// ending in "/"). True when the reader accepted the file.
typedef bool (*Reader)(const std::string& folder, const std::string& bytes);

struct Format
{
    const char* name;  // the folder of its inputs under tests/corpus/
    Reader read;
    // Whether the program tells the user when it refuses such a file; where it does not, it falls
    // back on something of its own (the built-in splash, default settings, an empty list).
    bool refusalSpeaks;
};

// The format of that name, or null.
const Format* FindFormat(const std::string& name);

// The files kept under tests/corpus/<name>/, sorted by name.
std::vector<std::string> CorpusFiles(const std::string& name);
}  // namespace ocfuzz
