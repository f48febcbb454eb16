#pragma once

#include <string_view>

namespace tollog::timeacct {

// Whether the path, with its symbolic links followed one by one, passes
// through the entry `name` of the current directory: replacing that entry
// would then change what the path reads. The path itself counts as its
// first step. A path whose links cannot be read, or loop, stops where they
// stop; directories on the way are compared by what they are, so that a
// link to "." or to the directory's own absolute name is seen through.
bool passes_through_entry(std::string_view path, std::string_view name);

}  // namespace tollog::timeacct
