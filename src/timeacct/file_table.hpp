#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tollog::timeacct {

inline constexpr int kReadChannel = 1;
inline constexpr int kWriteChannel = 2;

// The open files of the program, each under a channel number: 1 for the
// file being read, 2 for the file being written. Every failure (a missing
// file, reading past the end, opening an open channel, a full disk) is
// thrown as Failure where it arises.
//
// File names are used in the current directory only: a name holding "/"
// or a NUL fails (BadFileName) before anything is opened or created.
class FileTable {
public:
    FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;
    ~FileTable();

    // An existing file; its first line is read next. Read-only: the file is
    // never written, renamed or deleted.
    void open_for_reading(std::string_view name, int channel);
    // Created, or an existing file cut to length 0.
    void open_for_writing(std::string_view name, int channel);
    // True when no byte is left or the next byte is 26 (Ctrl-Z).
    bool end_of_file(int channel);
    // The next line without its line end; valid until the next read on the
    // channel. At end of file the read fails.
    std::string_view read_line(int channel);
    // The text followed by CR LF.
    void write_line(int channel, std::string_view text);
    // Nothing happens when the channel is not open. A file being written is
    // written out completely; a write error surfaces here at the latest.
    // The channel is closed even when that fails.
    void close(int channel);
    // Closes every channel, writing out what it can, then raises the first
    // failure met, if any.
    void close_all();
    // Closes every channel, writing out what it can, and raises nothing: for
    // the failure trap, which has already shown the notice for the failure
    // that left the files open.
    void close_all_quietly() noexcept;
    bool is_open(int channel) const noexcept;

private:
    struct Channels;
    std::unique_ptr<Channels> channels_;
};

}  // namespace tollog::timeacct
