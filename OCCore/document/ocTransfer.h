// Moves record fields in a project-file stream's direction: written when it is writing, read
// otherwise. Flags and enumerations travel as 32-bit integers; a flag read back is true when its
// integer is not zero.
#pragma once

#include "document/ocProjectFile.h"

#include <type_traits>

class ocTransfer
{
public:
    explicit ocTransfer(ocProjectFile& file) : m_File(file) {}

    template <typename... Fields> void operator()(Fields&... fields)
    {
        (Move(fields), ...);
    }

    // A choice among `low` to `high`: a file that holds any other is damaged.
    template <typename E> void Choice(E& v, E low, E high)
    {
        int i = static_cast<int>(v);
        Move(i);
        if (i < static_cast<int>(low) || i > static_cast<int>(high))
            m_File.Throw();
        v = static_cast<E>(i);
    }

private:
    void Move(bool& v)
    {
        int i = v ? 1 : 0;
        Move(i);
        v = i != 0;
    }
    void Move(int& v) { Plain(v); }
    void Move(double& v) { Plain(v); }
    void Move(wxString& v) { Plain(v); }
    template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>> void Move(E& v)
    {
        int i = static_cast<int>(v);
        Move(i);
        v = static_cast<E>(i);
    }
    template <typename T> void Plain(T& v)
    {
        if (m_File.IsStoring())
            m_File << v;
        else
            m_File >> v;
    }

    ocProjectFile& m_File;
};
