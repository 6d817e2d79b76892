// A German message catalog for tests, compiled with msgfmt into a private folder at run time.
#pragma once

#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/translation.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace octest
{
inline std::string PoQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Makes a catalog of `entries` (English, German) and switches the translations to it alone;
// wxTranslations::Set(nullptr) switches back to none.
inline void SwitchToGerman(std::initializer_list<std::pair<std::string, std::string>> entries)
{
    // Every catalog gets its own name, since lookup folders once added are searched for good.
    static int catalogs = 0;
    const std::string name = "octest" + std::to_string(++catalogs);
    const std::string dir = MakeTempDir("locale");
    const std::string po = dir + "/" + name + ".po";
    std::ofstream out(po);
    out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const auto& entry : entries)
        out << "\nmsgid " << PoQuoted(entry.first) << "\nmsgstr " << PoQuoted(entry.second) << "\n";
    out.close();
    std::filesystem::create_directories(dir + "/de/LC_MESSAGES");
    ASSERT_EQ(Run({"msgfmt", "-o", dir + "/de/LC_MESSAGES/" + name + ".mo", po}), 0);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(dir);
    wxTranslations* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog(name));
}
}  // namespace octest
