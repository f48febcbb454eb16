#pragma once

namespace tollog::terminal {

// Whether the locale's character set is UTF-8 (LC_ALL, else LC_CTYPE,
// else LANG names it), for a run that takes no terminal over: the commands
// for scripts write their texts in it.
bool locale_is_utf8();

}  // namespace tollog::terminal
