// Switches the numeric locale to German (decimal comma) for one scope, so that tests can prove
// that numbers written for files and settings keep their point. The locale is compiled into the
// test program's private folder when the system has not installed it.
#pragma once

#include "support/octest.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

class GermanNumbers
{
public:
    GermanNumbers() : m_previous(std::setlocale(LC_NUMERIC, nullptr))
    {
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || SwitchToPrivateCopy();
    }
    ~GermanNumbers() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }

    GermanNumbers(const GermanNumbers&) = delete;
    GermanNumbers& operator=(const GermanNumbers&) = delete;

    bool Active() const { return m_active; }

private:
    static bool SwitchToPrivateCopy()
    {
        const std::string folder = octest::Root() + "/locale";
        if (!std::filesystem::exists(folder + "/de_DE.UTF-8/LC_NUMERIC"))
        {
            std::filesystem::create_directories(folder);
            octest::Run({"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});
        }
        // Only this switch looks there: once loaded, the locale stays without LOCPATH.
        setenv("LOCPATH", folder.c_str(), 1);
        const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        unsetenv("LOCPATH");
        return switched;
    }

    std::string m_previous;
    bool m_active = false;
};

// Asserts inside a test that German numbers are in force.
#define ASSERT_GERMAN_NUMBERS(german)                                                              \
    ASSERT_TRUE((german).Active()) << "the de_DE locale is needed (Debian package locales)"
