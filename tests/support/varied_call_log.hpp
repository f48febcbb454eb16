#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace tollog::testing {

// What a varied call log holds besides call-log-like lines.
struct Variety {
    // NUL, a lone LF, LF CR, LF NUL CR, CR NUL LF and now and then a 26, in
    // about three tokens of a hundred.
    bool odd_bytes = false;
    // Now and then a line of up to this many bytes (none for 0).
    std::size_t longest_line = 0;
};

// `tokens` pieces of call-log-like text: date lines of months 3 and 10,
// disconnect lines, short further lines, CR LF and CR-only line ends, with
// the variety asked for. The same random state gives the same bytes.
std::string varied_call_log(std::mt19937& random, std::size_t tokens, Variety variety = {});

}  // namespace tollog::testing
