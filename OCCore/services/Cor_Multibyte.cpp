/*
 * Uses the locale's bytes unless a non-empty text converts to nothing, then UTF-8.
 */
#include "services/Cor_Multibyte.h"

std::string Cor_Multibyte(const wxString& text)
{
    const wxCharBuffer local = text.mb_str(wxConvLibc);
    if (local.length() || text.empty())
        return std::string(local.data(), local.length());
    return text.utf8_string();
}
