#include "timeacct/file_table.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <exception>
#include <string>

#include "screenkit/failure.hpp"
#include "timeacct/line_reader.hpp"
#include "timeacct/line_writer.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {

namespace {

constexpr std::size_t kChannels = 2;

std::size_t slot_of(int channel) {
    if (channel != kReadChannel && channel != kWriteChannel)
        throw Failure(FailureCode::BadFileName, "bad channel " + std::to_string(channel));
    return static_cast<std::size_t>(channel - 1);
}

// A name built from typed input must not reach outside the current
// directory nor be cut short by a NUL.
std::string checked_name(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        throw Failure(FailureCode::BadFileName, "bad file name");
    return std::string(name);
}

}  // namespace

struct FileTable::Channels {
    std::array<std::unique_ptr<LineReader>, kChannels> readers;
    std::array<std::unique_ptr<LineWriter>, kChannels> writers;

    bool open(std::size_t slot) const noexcept { return readers[slot] || writers[slot]; }

    std::size_t free_slot(int channel) const {
        const std::size_t slot = slot_of(channel);
        if (open(slot)) throw Failure(FailureCode::FileAlreadyOpen, "channel " + std::to_string(channel) + " is open");
        return slot;
    }

    LineReader& reader(int channel) const {
        const std::size_t slot = slot_of(channel);
        if (readers[slot]) return *readers[slot];
        if (writers[slot]) throw Failure(FailureCode::BadFileMode, "channel is open for writing");
        throw Failure(FailureCode::BadFileName, "channel is not open");
    }

    LineWriter& writer(int channel) const {
        const std::size_t slot = slot_of(channel);
        if (writers[slot]) return *writers[slot];
        if (readers[slot]) throw Failure(FailureCode::BadFileMode, "channel is open for reading");
        throw Failure(FailureCode::BadFileName, "channel is not open");
    }
};

FileTable::FileTable() : channels_(std::make_unique<Channels>()) {}

FileTable::~FileTable() { close_all_quietly(); }

void FileTable::open_for_reading(std::string_view name, int channel) {
    const std::size_t slot = channels_->free_slot(channel);
    std::string path = checked_name(name);
    // Non-blocking only for the open itself, so that a FIFO without a
    // writer cannot hang the program.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) throw_system_failure(errno, "cannot open", path);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) throw_system_failure(errno, "cannot open", path);
    if (S_ISDIR(status.st_mode)) throw_system_failure(EISDIR, "cannot open", path);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw_system_failure(errno, "cannot open", path);
    channels_->readers[slot] = std::make_unique<LineReader>(std::move(fd), std::move(path));
}

void FileTable::open_for_writing(std::string_view name, int channel) {
    const std::size_t slot = channels_->free_slot(channel);
    std::string path = checked_name(name);
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd.valid()) throw_system_failure(errno, "cannot create", path);
    channels_->writers[slot] = std::make_unique<LineWriter>(std::move(fd), std::move(path));
}

bool FileTable::end_of_file(int channel) { return channels_->reader(channel).at_end(); }

std::string_view FileTable::read_line(int channel) { return channels_->reader(channel).read_line(); }

void FileTable::write_line(int channel, std::string_view text) { channels_->writer(channel).write_line(text); }

void FileTable::close(int channel) {
    const std::size_t slot = slot_of(channel);
    channels_->readers[slot].reset();
    // Taken out of the table first: the channel is closed even when the
    // last write fails.
    if (std::unique_ptr<LineWriter> writer = std::move(channels_->writers[slot])) writer->finish();
}

void FileTable::close_all() {
    std::exception_ptr first;
    for (int channel : {kReadChannel, kWriteChannel}) {
        try {
            close(channel);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void FileTable::close_all_quietly() noexcept {
    for (int channel : {kReadChannel, kWriteChannel}) {
        try {
            close(channel);
        } catch (...) {
            // The failure that brought us here has been reported.
        }
    }
}

bool FileTable::is_open(int channel) const noexcept {
    if (channel != kReadChannel && channel != kWriteChannel) return false;
    return channels_->open(static_cast<std::size_t>(channel - 1));
}

}  // namespace tollog::timeacct
