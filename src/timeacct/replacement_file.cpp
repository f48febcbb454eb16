#include "timeacct/replacement_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "terminal/termination_check.hpp"
#include "timeacct/system_failure.hpp"

namespace tollog::timeacct {
namespace {

constexpr int kTries = 100;

std::string random_suffix(std::mt19937_64& bits) {
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string suffix(10, '0');
    for (char& c : suffix) c = kLetters[bits() % (sizeof kLetters - 1)];
    return suffix;
}

}  // namespace

ReplacementFile::ReplacementFile(std::string name) : name_(std::move(name)) {
    std::random_device seed;
    std::mt19937_64 bits((std::uint64_t{seed()} << 32) ^ seed() ^ static_cast<std::uint64_t>(::getpid()));
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::string temporary = ".tollog-" + random_suffix(bits);
        FileDescriptor fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (fd.valid()) {
            temporary_ = std::move(temporary);
            fd_ = std::move(fd);
            return;
        }
        if (errno != EEXIST) throw_system_failure(errno, "cannot create", name_);
    }
    throw_system_failure(EEXIST, "cannot create", name_);
}

ReplacementFile::~ReplacementFile() {
    fd_.close();
    if (!placed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacementFile::put_in_place() {
    if (kSyncBeforeRename && ::fsync(fd_.get()) != 0) throw_system_failure(errno, "cannot write", name_);
    if (const int error = fd_.close()) throw_system_failure(error, "cannot close", name_);
    terminal::end_if_terminated();
    if (::rename(temporary_.c_str(), name_.c_str()) != 0)
        throw_system_failure(errno, "cannot replace", name_);
    placed_ = true;
}

}  // namespace tollog::timeacct
