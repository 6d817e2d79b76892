// Message formatting: templates with numbered arguments ("%1", "%2!d!"), so that a translation
// may reorder them. Arguments are captured with their kind (text or integer), never read blindly
// from a variable-argument list.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <type_traits>

// One argument of a message template.
class OCCORE_API ocMessageArg
{
public:
    enum Kind
    {
        Text,
        Integer
    };

    ocMessageArg(const wxString& text) : m_kind(Text), m_text(text) {}
    ocMessageArg(const wxCStrData& text) : m_kind(Text), m_text(text) {}
    // A null text inserts nothing.
    ocMessageArg(const wchar_t* text) : m_kind(Text), m_text(text ? text : L"") {}
    ocMessageArg(const char* text) : m_kind(Text), m_text(text ? wxString(text) : wxString()) {}

    template <typename T, typename = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
    ocMessageArg(T value) : m_kind(Integer), m_integer(static_cast<long long>(value))
    {
    }

    // Numbers with fractions are formatted into text by the caller.
    ocMessageArg(double) = delete;
    ocMessageArg(float) = delete;

    Kind GetKind() const { return m_kind; }
    const wxString& GetText() const { return m_text; }
    long long GetInteger() const { return m_integer; }

private:
    Kind m_kind;
    wxString m_text;
    long long m_integer = 0;
};

// The engine: formats `templ` with `count` arguments; a `width` other than 0 or 255 breaks the
// result into lines of at most that many characters at word boundaries.
OCCORE_API wxString Cor_FormatMessage(const wchar_t* templ, int width, const ocMessageArg* args,
                                      size_t count);

// An amount of memory or disk space as a person reads it: "850 MB", "8.0 GB".
OCCORE_API wxString Cor_ByteSize(unsigned long long bytes);

// Formatted, not broken into lines.
OCCORE_API wxString Cor_String(const wxString& templ, const ocMessageArg* args, size_t count);
// Formatted and broken into lines of at most 80 characters, for message boxes.
OCCORE_API wxString Cor_Message(const wxString& templ, const ocMessageArg* args, size_t count);

template <typename... Args>
wxString Cor_String(const wxString& templ, const Args&... args)
{
    const std::array<ocMessageArg, sizeof...(Args)> list{{ocMessageArg(args)...}};
    return Cor_String(templ, list.data(), list.size());
}

template <typename... Args>
wxString Cor_Message(const wxString& templ, const Args&... args)
{
    const std::array<ocMessageArg, sizeof...(Args)> list{{ocMessageArg(args)...}};
    return Cor_Message(templ, list.data(), list.size());
}
