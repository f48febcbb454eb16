#pragma once

#include <string_view>

namespace tollog::terminal {

// The locale that names the character set: the first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty (empty when none is).
std::string_view locale_from_environment();

// Whether a locale's name says UTF-8 ("utf-8" or "utf8", in any case).
bool names_utf8(std::string_view locale);

// Whether the locale's character set is UTF-8, for a run that takes no
// terminal over: the commands for scripts write their texts in it.
inline bool locale_is_utf8() { return names_utf8(locale_from_environment()); }

}  // namespace tollog::terminal
