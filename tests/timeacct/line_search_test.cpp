#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/line_text.hpp"
#include "support/scratch_directory.hpp"
#include "timeacct/file_table.hpp"

namespace tollog::timeacct {
namespace {

using testing::ScratchDirectory;
using Lines = std::vector<std::string>;

Lines found(std::string_view bytes, std::string_view prefix) {
    ScratchDirectory dir;
    dir.write_file("f", bytes);
    FileTable files;
    files.open_for_reading("f", kReadChannel);
    Lines lines;
    while (const auto line = testing::next_line_starting_with(files.reader(kReadChannel), prefix))
        lines.emplace_back(*line);
    EXPECT_TRUE(files.end_of_file(kReadChannel));
    return lines;
}

// A CR at the start of a line ends an empty line, so no line begins with a
// CR, and a search for one finds nothing, in plain runs of lines too (a
// bulk skip that took the CR of an empty line for its first byte would
// return "\r"). A CR kept after an LF is inside a line, not at its start.
TEST(LineSearch, NoLineBeginsWithACr) {
    for (const std::string_view bytes : {"\r\r", "\r", "a\r\r\rb\r", "\r\n\r\n", "x\r\n\r\ny\r\n"})
        EXPECT_EQ(found(bytes, "\r"), Lines{}) << ::testing::PrintToString(std::string(bytes));
    EXPECT_EQ(found("\r\r", "\r\n"), Lines{});
    EXPECT_EQ(found("\n\r\r", "\n\r"), Lines{"\n\r"});
    EXPECT_EQ(found("\r\r\r\na\rb\r", "a"), Lines{"a"});
}

}  // namespace
}  // namespace tollog::timeacct
