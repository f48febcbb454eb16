/*
 * Checks tables of entries against the item parse_entry must return, or against a refusal. Each
 * test holds one group of outcomes: unquoted items, quoted items, and leftovers that spoil the
 * entry. One helper compares them all and names the failing entry.
 */
#include "screenkit/entry_parser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tollog::screenkit {
namespace {

struct ParseCase {
    std::string entry;
    std::optional<std::string> item;  // nullopt: refused
};

// Holds no value, so it differs from an accepted empty item.
const std::optional<std::string> refused;

void expect_items(const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        EXPECT_EQ(parse_entry(c.entry), c.item) << "entry [" << c.entry << "]";
    }
}

TEST(EntryParser, PlainItemRunsToTheCommaWithoutItsBlanks) {
    expect_items({
        {"", ""},
        {"   ", ""},
        {"03", "03"},
        {"  03  ", "03"},
        {"\t\n \t03", "03"},
        {"a b  c ", "a b  c"},
        {"03\t", "03\t"},           // only blanks are trailing
        {"a\"b\"", "a\"b\""},       // a quotation mark inside is ordinary
        {"\x81\xe1 ", "\x81\xe1"},  // code page 437 characters are ordinary
    });
}

TEST(EntryParser, QuotedItemIsKeptExactly) {
    expect_items({
        {"\"  a, b  \"", "  a, b  "},
        {"  \"x\"   ", "x"},
        {"\t\"x\"", "x"},
        {"\"", ""},
        {"\"\"", ""},
        {"\"unclosed, with comma  ", "unclosed, with comma  "},
    });
}

// A tab is skipped before an item but not after a closing quotation mark, so a leading tab passes
// and a trailing one refuses.
TEST(EntryParser, AnythingButBlanksAfterTheItemRefuses) {
    expect_items({
        {"1,2", refused},
        {"1,", refused},
        {",", refused},
        {"  , ", refused},
        {"\"a\"b", refused},
        {"\"a\" ,", refused},
        {"\"a\"\"", refused},
        {"\"a\"\t", refused},
    });
}

}  // namespace
}  // namespace tollog::screenkit
