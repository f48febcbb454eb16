/*
 * Builds call log bytes by drawing tokens from two fixed tables and, when asked, long runs of x.
 * All chance comes from the caller's generator, which is left advanced, so a second call with it
 * gives other text.
 */
#include "support/varied_call_log.hpp"

#include <string_view>
#include <vector>

namespace tollog::testing {

using namespace std::string_literals;

std::string varied_call_log(std::mt19937& random, std::size_t tokens, Variety variety) {
    static const std::vector<std::string> common = {
        "\r\n", "\r\n", "\r\n", "\r", "a", "b", "3", "D", "1", "0", "3/05/87", "D 00:01:02:03", "10/01"};
    // The s suffix keeps a literal's full length; without it a NUL would end the token.
    static const std::vector<std::string> odd = {"\n", "\n\r", "\0"s, "\n\0\r"s, "\r\0\n"s, "\x1a"};
    std::uniform_int_distribution<std::size_t> pick_common(0, common.size() - 1);
    std::uniform_int_distribution<std::size_t> pick_odd(0, odd.size() - 1);
    std::uniform_int_distribution<std::size_t> length(1,
                                                      variety.longest_line == 0 ? 1 : variety.longest_line);
    std::uniform_int_distribution<int> chance(0, 999);
    std::string bytes;
    for (std::size_t i = 0; i < tokens; ++i) {
        const int roll = chance(random);
        if (variety.odd_bytes && roll < 30) {
            const std::string& token = odd[pick_odd(random)];
            // A 26 ends the file: rare, so that most files go on long.
            if (token != "\x1a" || chance(random) < 100) bytes += token;
        } else if (variety.longest_line != 0 && roll >= 990) {
            // roll is 990 to 999 here: 990 gives the date prefix and, divisible by 3, the duration
            // too; 991 gives the D prefix alone.
            bytes += roll % 2 == 0 ? "3/06/87 " : "D CAPAL ";
            bytes.append(length(random), 'x');
            if (roll % 3 == 0) bytes += " 00:00:02:03";
        } else {
            bytes += common[pick_common(random)];
        }
    }
    return bytes;
}

}  // namespace tollog::testing
