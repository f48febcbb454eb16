#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "timeacct/line_reader.hpp"
#include "timeacct/line_writer.hpp"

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
    // How files are read; tests choose a small buffer and each scan width.
    struct ReadOptions {
        std::size_t buffer_size = kReadBufferSize;
        ScanWidth width = widest_scan_width();
    };

    FileTable();
    explicit FileTable(ReadOptions options);
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;
    ~FileTable();

    // An existing file; its first line is read next. Read-only: the file is
    // never written, renamed or deleted.
    void open_for_reading(std::string_view name, int channel);
    // Created, or an existing file cut to length 0.
    void open_for_writing(std::string_view name, int channel);
    // True when no byte is left or the next byte is 26 (Ctrl-Z).
    bool end_of_file(int channel) { return reader(channel).at_end(); }
    // The lines of a channel open for reading (line_reader.hpp).
    LineReader& reader(int channel) {
        const auto slot = static_cast<std::size_t>(channel - 1);
        if (slot < kChannels && readers_[slot]) [[likely]]
            return *readers_[slot];
        throw_not_readable(channel);
    }
    // The reader of the channel calls the hook before each read from its
    // file and before a read past its end fails, after the check that ends
    // the program on a terminating signal (so that a long scan that shows
    // nothing stops within one buffer of it); an empty hook removes it.
    // Nothing happens when the channel is not open for reading.
    void before_refill(int channel, std::function<void()> hook) {
        const auto slot = static_cast<std::size_t>(channel - 1);
        if (slot < kChannels) refill_hooks_[slot] = std::move(hook);
    }

    // The text followed by CR LF.
    void write_line(int channel, std::string_view text) { writer(channel).write_line(text); }
    LineWriter& writer(int channel) {
        const auto slot = static_cast<std::size_t>(channel - 1);
        if (slot < kChannels && writers_[slot]) [[likely]]
            return *writers_[slot];
        throw_not_writable(channel);
    }
    // Nothing happens when the channel is not open. A file being written is
    // written out completely; a write error surfaces here at the latest.
    // The channel is closed even when that fails.
    void close(int channel);
    // Closes every channel, writing out what it can, then raises the first
    // failure met, if any.
    void close_all();
    // Closes every channel, writing out the lines that were ended (a line a
    // failure or a signal cut short is dropped), and raises nothing: for the
    // failure trap, which has already shown the notice for the failure that
    // left the files open, and for the end of the program.
    void close_all_quietly() noexcept;
    bool is_open(int channel) const noexcept;

private:
    static constexpr std::size_t kChannels = 2;

    std::size_t free_slot(int channel) const;
    [[noreturn]] void throw_not_readable(int channel) const;
    [[noreturn]] void throw_not_writable(int channel) const;

    ReadOptions options_;
    std::array<std::unique_ptr<LineReader>, kChannels> readers_;
    std::array<std::function<void()>, kChannels> refill_hooks_;
    std::array<std::unique_ptr<LineWriter>, kChannels> writers_;
};

}  // namespace tollog::timeacct
