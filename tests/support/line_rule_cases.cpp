/*
 * Supplies a fixed table of tiny files, each written out byte for byte beside the lines it must
 * read as. The cases go through the bytes that shape a line, CR, LF, NUL and 26, alone, next to
 * each other and at the start or end of a file. An expected list of {} means no line at all, while
 * {""} means one empty line, so a reader that confuses the two fails.
 */
#include "support/line_rule_cases.hpp"

namespace tollog::testing {

using namespace std::string_literals;

// The table is built on the first call and lasts until the program ends, so the reference and the
// text pointers stay valid, and even a caller that runs during static initialization gets it
// filled.
const std::vector<LineRuleCase>& line_rule_cases() {
    // Bytes that hold a NUL need the s suffix, since a plain literal would be cut at its first
    // NUL. Literals are split after \x1a where a hex digit follows, as the escape would swallow
    // it. In "ab\n\n\r\r\n" the first CR follows a kept LF and stays, the second follows a CR and
    // ends the line with its LF, which leaves "ab\n\n\r".
    static const std::vector<LineRuleCase> table = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", {"ab", "cd"}},
        {"CR alone and CR LF mixed, the last line without an end",
         "3/01/87 a\rCONNECT\rD A 00:00:01:00\r3/02/87 b\r\nD B",
         {"3/01/87 a", "CONNECT", "D A 00:00:01:00", "3/02/87 b", "D B"}},
        {"LF alone reads as one line", "ab\ncd\n", {"ab\ncd\n"}},
        {"LF CR stays in the line", "ab\n\rcd\r\nef\r\n", {"ab\n\rcd", "ef"}},
        {"LF CR twice", "\n\r\n\rx\r", {"\n\r\n\rx"}},
        {"LF before a line end", "ab\n\n\r\r\n", {"ab\n\n\r"}},
        {"LF CR and a CR after it", "\n\r\r", {"\n\r"}},
        {"no final line end", "ab\r\ncd", {"ab", "cd"}},
        {"NUL dropped", "a\0b\0\r\n\0"s, {"ab", ""}},
        {"NUL between LF and CR", "a\n\0\rb\r"s, {"a\n\rb"}},
        {"NUL between CR and LF", "a\r\0\nb\r"s, {"a", "\nb"}},
        {"NULs inside the parts a rule reads, LF alone, CR alone, a last record cut off",
         "3/\00012/87\r\nD\0 CAPAL 0\0000:00:10:20\r3/13\n87\rD ILCHI 00:00:01:01\r\n3/14\r"s,
         {"3/12/87", "D CAPAL 00:00:10:20", "3/13\n87", "D ILCHI 00:00:01:01", "3/14"}},
        {"NUL first, 26 after a line",
         "\0a\r\nb\x1a"
         "c"s,
         {"a", "b"}},
        {"26 in the middle",
         "ab\r\ncd\x1a"
         "ef\r\ngh\r\n",
         {"ab", "cd"}},
        {"26 at a line start", "ab\r\n\x1a\r\ncd", {"ab"}},
        {"26 after a CR", "ab\r\x1a\n", {"ab"}},
        {"26 after a NUL, lines after CR LF, CR and LF", "D\r\n3x\r3\n3\0\x1a\r\r\nD"s, {"D", "3x", "3\n3"}},
        {"26 first",
         "\x1a"
         "ab\r\n",
         {}},
        {"26 after the last line end",
         "a\r\n\x1a"
         "b\r\n",
         {"a"}},
        {"empty lines", "\r\n\r\n\r\r", {"", "", "", ""}},
        // No line begins with a CR: a CR at a line's start ends an empty
        // line (a search that took the CR of an empty line for a line's
        // first byte would find "\r").
        {"CR CR", "\r\r", {"", ""}},
        {"CR", "\r", {""}},
        {"CRs between lines", "a\r\r\rb\r", {"a", "", "", "b"}},
        {"CR LF twice", "\r\n\r\n", {"", ""}},
        {"an empty line between CR LF ends", "x\r\n\r\ny\r\n", {"x", "", "y"}},
        {"empty lines before a line", "\r\r\r\na\rb\r", {"", "", "", "a", "b"}},
        {"CR CR LF", "a\r\r\n", {"a", ""}},
        {"LF after a CR LF", "a\r\n\nb", {"a", "\nb"}},
        // The byte before the file counts as a line end, but not as a CR.
        {"a first line that begins the file", "D\r\n", {"D"}},
        {"LF first", "\nD\r", {"\nD"}},
        {"LF CR first", "\n\rD\r", {"\n\rD"}},
        {"empty file", "", {}},
        {"a NUL alone", "\0"s, {""}},
    };
    return table;
}

}  // namespace tollog::testing
