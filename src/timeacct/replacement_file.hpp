#pragma once

#include <string>

#include "timeacct/file_descriptor.hpp"

namespace tollog::timeacct {

// A file of the current directory made anew under a temporary name and
// renamed over its own name once it is complete. Whatever stood at the name
// before (an earlier file, a symbolic or hard link to any other file, the
// call log included) is replaced, never written through, and stays exactly
// as it was until the rename; a reader sees the old file or the new one,
// never half of each.
//
// The temporary name begins with ".tollog-", which no name the program
// makes begins with, and is created with O_EXCL, so it never meets a file
// that is there; its mode is that of an ordinary new file (0666 less the
// umask). It is removed on every way out that does not rename it.
class ReplacementFile {
public:
    // Creates the temporary file. `name` holds no "/" (the caller checks).
    explicit ReplacementFile(std::string name);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // The temporary file, open for writing.
    int fd() const noexcept { return fd_.get(); }

    // Closes the temporary file and renames it over the name; every step is
    // checked, and a Failure leaves the earlier file as it was (the
    // temporary file goes with the object). A terminating signal that has
    // come by now ends the program instead, and the earlier file stays too.
    void put_in_place();

    const std::string& temporary_name() const noexcept { return temporary_; }

    // Whether put_in_place() makes the data durable before the rename
    // (fsync), so that a machine that goes down right after it finds the
    // new content under the name, not an empty file. Off: it made the
    // extraction of a 1 GiB call log some 8 % slower, beyond its goal
    // against wc -l. (ext4, by default, starts writing out a file renamed
    // over an existing one at the rename, which narrows that window.)
    static constexpr bool kSyncBeforeRename = false;

private:
    std::string name_;
    std::string temporary_;
    FileDescriptor fd_;
    bool placed_ = false;
};

}  // namespace tollog::timeacct
