#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "timeacct/line_source.hpp"
#include "timeacct/line_writer.hpp"
#include "timeacct/replacement_file.hpp"

namespace tollog::timeacct {

inline constexpr int kReadChannel = 1;
inline constexpr int kWriteChannel = 2;

// How a name of PC characters (code page 437, as typed at a month prompt)
// becomes a file name: its bytes as they are, or in UTF-8 where the
// locale's character set is UTF-8 (so that a typed "é" names TOLLOGé.LOG).
// ASCII stays ASCII either way.
enum class NameEncoding { Bytes, Utf8 };

// The file name of a name of PC characters, in that encoding.
std::string file_name_of(std::string_view name, NameEncoding encoding);

// The open files of the program, each under a channel number: 1 for the
// file being read, 2 for the file being written. Every failure (a missing
// file, reading past the end, opening an open channel, a full disk) is
// thrown as Failure where it arises.
//
// File names are used in the current directory only: a name holding "/"
// or a NUL fails (BadFileName) before anything is opened or created.
class FileTable {
public:
    // How files are read (line_source.hpp); tests choose each.
    using ReadOptions = timeacct::ReadOptions;

    explicit FileTable(NameEncoding names = NameEncoding::Bytes);
    explicit FileTable(ReadOptions options, NameEncoding names = NameEncoding::Bytes);
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;
    ~FileTable();

    // An existing file; its first line is read next. Read-only: the file is
    // never written, renamed or deleted.
    void open_for_reading(std::string_view name, int channel);
    // A new file, made apart from the file of that name by ReplacementFile
    // (which says what it refuses, before anything is written, and when it
    // rewrites the earlier file in place instead), with the files being
    // read on the other channel. The earlier file is replaced when the
    // channel is closed with close() or close_all(), and stays exactly as
    // it was when the channel is abandoned (a failed write,
    // close_all_quietly(), the end of the table); one rewritten in place
    // keeps what was written.
    void open_for_writing(std::string_view name, int channel);
    // The lines of a channel open for reading (line_source.hpp).
    LineSource& reader(int channel) {
        const auto slot = static_cast<std::size_t>(channel - 1);
        if (slot < kChannels && readers_[slot]) [[likely]]
            return *readers_[slot];
        throw_not_open_for(true, channel);
    }
    // The reader of the channel calls the hook before each read from its
    // file and before a read past its end fails, after the check that ends
    // the program on a terminating signal (so that a long scan that shows
    // nothing stops within one buffer of it); an empty hook removes it.
    void before_refill(int channel, std::function<void()> hook) {
        const auto slot = static_cast<std::size_t>(channel - 1);
        if (slot < kChannels) refill_hooks_[slot] = std::move(hook);
    }
    // Called before any read from a file being read that has to wait (a
    // FIFO whose writer sends nothing, slow media): the program shows what
    // its screen holds back there. Also called before a read from such a
    // file when the screen has to be painted anew (the program continued
    // after a stop, a resized window). For the files opened from now on.
    void before_wait(std::function<void()> hook) { before_wait_ = std::move(hook); }

    LineWriter& writer(int channel) {
        const auto slot = static_cast<std::size_t>(channel - 1);
        if (slot < kChannels && writers_[slot]) [[likely]]
            return writers_[slot]->lines;
        throw_not_open_for(false, channel);
    }
    // Nothing happens when the channel is not open. A file being written is
    // written out completely and put in place; a write error surfaces here
    // at the latest, and then the earlier file stays. The channel is closed
    // even when that fails. A channel whose writing failed before is
    // abandoned without a second failure.
    void close(int channel);
    // Closes every channel, the one being read first, then raises the first
    // failure met, if any.
    void close_all();
    // Closes every channel and raises nothing: for the failure trap, which
    // has already shown the notice for the failure that left the files
    // open. A file being written is abandoned, not put in place: what the
    // failed work wrote is not a whole file (one rewritten in place keeps
    // it, as it must).
    void close_all_quietly() noexcept;
    bool is_open(int channel) const noexcept;

private:
    static constexpr std::size_t kChannels = 2;

    // A file being made, and its lines on the way in.
    struct Writing {
        Writing(std::string name, std::span<const FileBeingRead> being_read);
        ~Writing();
        ReplacementFile file;
        LineWriter lines;
    };

    std::size_t free_slot(int channel) const;
    // The failure of a channel not open for reading (`reading`) or writing.
    [[noreturn]] void throw_not_open_for(bool reading, int channel) const;

    ReadOptions options_;
    std::array<std::unique_ptr<LineSource>, kChannels> readers_;
    std::array<std::function<void()>, kChannels> refill_hooks_;
    std::array<FileBeingRead, kChannels> being_read_{};
    std::array<std::unique_ptr<Writing>, kChannels> writers_;
    std::function<void()> before_wait_;
    NameEncoding names_;
};

}  // namespace tollog::timeacct
