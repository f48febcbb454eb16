#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screenkit/entry_parser.hpp"

namespace tollog::screenkit {
namespace {

struct ParseCase {
    std::string entry;
    std::optional<std::string> item;  // nullopt: refused
};

class EntryParser : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EntryParser, GivesTheItemOrRefuses) {
    EXPECT_EQ(parse_entry(GetParam().entry), GetParam().item) << "entry [" << GetParam().entry << "]";
}

const std::optional<std::string> refused;

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryParser,
    ::testing::Values(
        // Plain items: leading blanks, tabs, line feeds skipped; trailing blanks cut.
        ParseCase{"", ""}, ParseCase{"   ", ""}, ParseCase{"03", "03"}, ParseCase{"  03  ", "03"},
        ParseCase{"\t\n \t03", "03"}, ParseCase{"a b  c ", "a b  c"},
        // Only blanks are trailing: a tab at the end stays in the item.
        ParseCase{"03\t", "03\t"},
        // A quotation mark inside a plain item is an ordinary character.
        ParseCase{"a\"b\"", "a\"b\""},
        // Quoted items are kept exactly, up to the next quotation mark or the end.
        ParseCase{"\"  a, b  \"", "  a, b  "}, ParseCase{"  \"x\"   ", "x"}, ParseCase{"\"", ""},
        ParseCase{"\"\"", ""}, ParseCase{"\"unclosed, with comma  ", "unclosed, with comma  "},
        // Anything but blanks after the item refuses the entry.
        ParseCase{"1,2", refused}, ParseCase{"1,", refused}, ParseCase{",", refused},
        ParseCase{"  , ", refused}, ParseCase{"\"a\"b", refused}, ParseCase{"\"a\" ,", refused},
        ParseCase{"\"a\"\"", refused}, ParseCase{"\"a\"\t", refused},
        // Code page 437 characters are ordinary characters.
        ParseCase{"\x81\xe1 ", "\x81\xe1"}));

}  // namespace
}  // namespace tollog::screenkit
