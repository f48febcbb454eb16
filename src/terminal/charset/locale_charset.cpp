/*
 * Picks the locale text from the environment and searches such a text for a UTF-8 marker, folding
 * only ASCII capitals.
 */
#include "terminal/charset/locale_charset.hpp"

#include <cstdlib>

namespace tollog::terminal {

std::string_view locale_from_environment() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        // The returned view points into the environment's own storage, so a later setenv or putenv
        // can invalidate it.
        if (value && *value) return value;
    }
    return {};
}

bool names_utf8(std::string_view locale) {
    for (const std::string_view form : {"utf-8", "utf8"}) {
        // Adding on the left avoids unsigned wrap-around: for "C", 0 + 5 <= 1 fails and nothing is
        // read.
        for (std::size_t at = 0; at + form.size() <= locale.size(); ++at) {
            bool same = true;
            for (std::size_t i = 0; i < form.size() && same; ++i) {
                const char c = locale[at + i];
                same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == form[i];
            }
            if (same) return true;
        }
    }
    return false;
}

}  // namespace tollog::terminal
