// The sinks that keep only the parts a rule reads give the same parts
// however a line is cut into pieces as it streams past.
#include "timeacct/line_parts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_directory.hpp"
#include "timeacct/file_table.hpp"

namespace tollog::timeacct {
namespace {

using testing::ScratchDirectory;

// The line handed on whole, and in pieces cut at every pair of places.
template <class Sink, class Check>
void each_cut(std::string_view line, Sink& sink, Check check) {
    // One sink serves all the passes, so whatever it kept from the last one has to be cleared
    // first.
    sink.clear();
    sink.whole(line);
    check("whole");
    // The pieces are [0, a), [a, b) and [b, end). A line of 2 bytes gives six pairs of places,
    // among them the cuts at the very start and end, where some pieces are empty and are skipped.
    for (std::size_t a = 0; a <= line.size(); ++a) {
        for (std::size_t b = a; b <= line.size(); ++b) {
            sink.clear();
            // A sink returns false once it needs no more of the line. The remaining pieces are
            // then held back, but end() is still called, so the parts must be complete without
            // them.
            bool more = true;
            for (const std::string_view part : {line.substr(0, a), line.substr(a, b - a), line.substr(b)})
                if (more && !part.empty()) more = sink.piece(part);
            sink.end();
            check("cut at " + std::to_string(a) + " and " + std::to_string(b));
        }
    }
}

// The parts gathered from pieces are held to those cut from the whole line: the code is up to five
// characters after the first two, and the field is what elapsed_time_field finds. "D CAPAL 00:01"
// has the code "CAPAL".
TEST(LineParts, DisconnectPartsAreTheRulesParts) {
    const std::vector<std::string> lines = {"",
                                            "D",
                                            "D CAPAL 00:01:02:03 Disconnect",
                                            "D CAPAL 00:01",
                                            "DxNYNYO 12:34:56:78",
                                            "D 00:00:00:00 00:11:22:33",
                                            "D  00 00:1 00:2",
                                            "D CAP 0 00 00: 00:1:2:3"};
    DisconnectParts parts;
    for (const std::string& line : lines) {
        const std::string_view code =
            line.size() <= 2 ? std::string_view{} : std::string_view(line).substr(2, 5);
        each_cut(line, parts, [&](const std::string& how) {
            EXPECT_EQ(parts.code(), code) << line << ", " << how;
            EXPECT_EQ(parts.field(), elapsed_time_field(line)) << line << ", " << how;
        });
    }
}

TEST(LineParts, DateLineCopyWritesTheDateLinesOfTheMonth) {
    struct Case {
        std::string line;
        std::string match;
        bool is_date;
    };
    // The match must not run on into a longer number: "3" takes "3/07/87 21:14" and a bare "3" but
    // not "30/07". An empty match takes any line, even an empty one.
    const std::vector<Case> cases = {
        {"3/07/87 21:14", "3", true}, {"30/07", "3", false}, {"3", "3", true},       {"", "3", false},
        {"12/01", "12", true},        {"1", "12", false},    {"anything", "", true}, {"", "", true}};
    ScratchDirectory dir;
    for (const Case& c : cases) {
        // Grows by one line for each pass over a date line, since the copy writes on every pass.
        // The line "3" is handed on whole and in three cuts, so the file holds it four times.
        std::string expected;
        FileTable files;
        files.open_for_writing("out", kWriteChannel);
        DateLineCopy copy(c.match, files.writer(kWriteChannel));
        each_cut(c.line, copy, [&](const std::string& how) {
            EXPECT_EQ(copy.is_date_line(), c.is_date) << c.line << ", " << how;
            if (c.is_date) expected += c.line + "\r\n";
        });
        // The file gets its name only at the close, so it has to come before the contents are
        // read.
        files.close(kWriteChannel);
        EXPECT_EQ(dir.read_file("out"), expected) << c.line;
    }
}

// A line longer than the four characters is cut to them, and a shorter one is kept as it is. The
// same head takes both lines, so nothing of the first may show in the second.
TEST(LineParts, LineHeadKeepsTheFirstCharacters) {
    LineHead head(4);
    each_cut("3/07/87", head, [&](const std::string& how) { EXPECT_EQ(head.text(), "3/07") << how; });
    each_cut("3/", head, [&](const std::string& how) { EXPECT_EQ(head.text(), "3/") << how; });
}

}  // namespace
}  // namespace tollog::timeacct
