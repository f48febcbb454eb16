#include "timeacct/file_table.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "terminal/charset/cp437.hpp"
#include "terminal/process/termination_check.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {

namespace {

bool valid_channel(int channel) noexcept { return channel == kReadChannel || channel == kWriteChannel; }

std::size_t slot_of(int channel) {
    if (!valid_channel(channel))
        throw Failure(FailureCode::BadFileName, "bad channel " + std::to_string(channel));
    return static_cast<std::size_t>(channel - 1);
}

// A name built from typed input must not reach outside the current
// directory nor be cut short by a NUL. No UTF-8 form of a PC character
// above 127 holds a "/" or a NUL.
std::string checked_name(std::string_view name, NameEncoding encoding) {
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        throw Failure(FailureCode::BadFileName, "bad file name", std::string(name),
                      "not a file name of the current directory");
    return file_name_of(name, encoding);
}

}  // namespace

std::string file_name_of(std::string_view name, NameEncoding encoding) {
    if (encoding == NameEncoding::Bytes) return std::string(name);
    std::string converted;
    for (const char c : name) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 128)
            converted.push_back(c);
        else
            converted.append(terminal::cp437_utf8(code));
    }
    return converted;
}

FileTable::FileTable(NameEncoding names) : names_(names) {}

FileTable::FileTable(ReadOptions options, NameEncoding names) : options_(options), names_(names) {}

FileTable::~FileTable() { close_all_quietly(); }

std::size_t FileTable::free_slot(int channel) const {
    const std::size_t slot = slot_of(channel);
    if (readers_[slot] || writers_[slot])
        throw Failure(FailureCode::FileAlreadyOpen, "channel " + std::to_string(channel) + " is open");
    return slot;
}

void FileTable::throw_not_open_for(bool reading, int channel) const {
    const std::size_t slot = slot_of(channel);
    if (reading ? writers_[slot] != nullptr : readers_[slot] != nullptr)
        throw Failure(FailureCode::BadFileMode,
                      reading ? "channel is open for writing" : "channel is open for reading");
    throw Failure(FailureCode::BadFileName, "channel is not open");
}

void FileTable::open_for_reading(std::string_view name, int channel) {
    const std::size_t slot = free_slot(channel);
    std::string path = checked_name(name, names_);
    // Non-blocking only for the open itself, so that a FIFO without a
    // writer cannot hang the program.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) throw_system_failure(errno, "cannot open", path);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) throw_system_failure(errno, "cannot open", path);
    if (S_ISDIR(status.st_mode)) throw_system_failure(EISDIR, "cannot open", path);
    // Read front to back once: a hint for a larger readahead where the file
    // is not cached. Refused for pipes, which is no failure.
    (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // A FIFO or a device stays non-blocking, so that a read tells when it
    // would wait (read_patiently).
    if (S_ISREG(status.st_mode)) {
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
            throw_system_failure(errno, "cannot open", path);
    }
    being_read_[slot] = FileBeingRead{FileIdentity{status.st_dev, status.st_ino}, path};
    readers_[slot] = std::make_unique<LineSource>(std::move(fd), std::move(path), options_);
    readers_[slot]->before_wait(before_wait_);
    readers_[slot]->before_refill([this, slot] {
        terminal::end_if_terminated();
        // Continued after a stop (or resized) in the middle of a long
        // read: the screen is shown again now, not at the end.
        if (terminal::repaint_due() && before_wait_) before_wait_();
        if (refill_hooks_[slot]) refill_hooks_[slot]();
    });
}

void FileTable::open_for_writing(std::string_view name, int channel) {
    const std::size_t slot = free_slot(channel);
    std::vector<FileBeingRead> being_read;
    for (std::size_t other = 0; other < kChannels; ++other)
        if (readers_[other]) being_read.push_back(being_read_[other]);
    writers_[slot] = std::make_unique<Writing>(checked_name(name, names_), being_read);
}

FileTable::Writing::Writing(std::string name, std::span<const FileBeingRead> being_read)
    : file(name, being_read), lines(file.fd(), std::move(name)) {
    if (file.way() == ReplacementFile::Way::InPlace)
        lines.before_first_write([this] { file.begin_writing(); });
}

FileTable::Writing::~Writing() {
    // Rewritten in place, the file keeps the lines written before the
    // work was abandoned, those still in the buffer included.
    if (file.way() != ReplacementFile::Way::InPlace || lines.failed()) return;
    try {
        lines.flush();
    } catch (const Failure&) {
    }
}

void FileTable::close(int channel) {
    const std::size_t slot = slot_of(channel);
    readers_[slot].reset();
    refill_hooks_[slot] = nullptr;
    // Taken out of the table first: the channel is closed even when the
    // last write fails, and the temporary file goes with it.
    if (const std::unique_ptr<Writing> writing = std::move(writers_[slot]);
        writing && !writing->lines.failed()) {
        writing->lines.flush();
        writing->file.put_in_place();
    }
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
    readers_ = {};
    refill_hooks_ = {};
    writers_ = {};
}

bool FileTable::is_open(int channel) const noexcept {
    if (!valid_channel(channel)) return false;
    const auto slot = static_cast<std::size_t>(channel - 1);
    return readers_[slot] || writers_[slot];
}

}  // namespace tollog::timeacct
