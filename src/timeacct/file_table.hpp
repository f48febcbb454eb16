#pragma once

#include <string>
#include <string_view>

namespace tollog::timeacct {

// The open files of the program, each under a channel number: 1 for the
// file being read, 2 for the file being written. Every failure (a missing
// file, reading past the end, a full disk) is thrown as Failure.
class FileTable {
public:
    FileTable() = default;
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;
    ~FileTable();

    // Closes every open file; a file being written is written out first.
    void close_all();
};

}  // namespace tollog::timeacct
