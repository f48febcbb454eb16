#pragma once

#include <sys/types.h>

#include <optional>
#include <span>
#include <string>

#include "terminal/process/abrupt_end_removal.hpp"
#include "timeacct/file_descriptor.hpp"

namespace tollog::timeacct {

// Which file a name or a descriptor leads to.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A file the program is reading, and the name it opened it by.
struct FileBeingRead {
    FileIdentity identity;
    std::string name;
};

// A file of the current directory made anew and put at its name once it is
// complete. Whatever stood at the name before (an earlier file, a symbolic
// or hard link to any other file, the call log included) is replaced,
// never written through, and stays exactly as it was until then; a reader
// sees the old file or the new one, never half of each. The one exception:
// an entry that a name being read reaches through symbolic links (the call
// log as a link to the monthly log's name) is not replaced, since that name
// would then read the new file: the constructor fails, nothing is made.
//
// The new file is made without a name (O_TMPFILE), so that no ending of
// the program, SIGKILL included, leaves anything of it behind; where the
// file system cannot do that, under a temporary name beginning with
// ".tollog-" (which no name the program makes begins with), removed on
// every way out that does not rename it, a crash and a second terminating
// signal included. Once complete it is linked at the name when nothing
// stands there, or else under a temporary name renamed over the earlier
// file at once.
//
// An earlier regular file lends the new one its protection: its mode, its
// access ACL, and its owner and group where the process may set them; if
// the group cannot be kept, the new file's group gets no more than others
// had. A regular file this user may not write is not replaced: the
// constructor fails, and the file stays. With no earlier regular file the
// new one has the mode of an ordinary new file (0666 less the umask).
//
// Where the directory takes no new file, or is append-only (it takes new
// names but lets none go, so no temporary name could be removed), and the
// earlier file may be written, that file is rewritten in place, if it is a
// regular file of one link and none of `being_read`: it is emptied just
// before the first byte is written (begin_writing), and then holds
// whatever was written, complete or not. Where the rename over the earlier
// file is refused (a sticky directory, holding another user's file that
// this user may write), the same file under the same rules is rewritten
// from the complete new file, once the new file's name has been removed.
class ReplacementFile {
public:
    enum class Way {
        Unnamed,  // made without a name, linked when complete
        Named,    // made under a temporary name, renamed when complete
        InPlace,  // the earlier file itself, rewritten
    };

    // Makes the new file. `name` holds no "/" (the caller checks). Tests
    // choose Way::Named to take the path of a file system without
    // O_TMPFILE; Way::InPlace is never chosen, only fallen back to.
    explicit ReplacementFile(std::string name, std::span<const FileBeingRead> being_read = {},
                             Way preferred = Way::Unnamed);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The new file, open for writing.
    int fd() const noexcept { return fd_.get(); }
    Way way() const noexcept { return way_; }

    // To be called before the first byte is written to fd(): a file
    // rewritten in place loses its earlier content here, not before.
    void begin_writing();

    // Gives the complete file its name; every step is checked, and a
    // Failure leaves the earlier file as it was (the new file goes with the
    // object). A terminating signal that has come by now ends the program
    // instead, and the earlier file stays too. A file rewritten in place is
    // closed (and emptied, if nothing was written).
    void put_in_place();

    // Whether put_in_place() makes the data durable before the rename
    // (fsync), so that a machine that goes down right after it finds the
    // new content under the name, not an empty file. Off: it made the
    // extraction of a 1 GiB call log some 8 % slower, beyond its goal
    // against wc -l. (ext4, by default, starts writing out a file renamed
    // over an existing one at the rename, which narrows that window.)
    static constexpr bool kSyncBeforeRename = false;

private:
    void refuse_a_name_being_read(std::span<const FileBeingRead> being_read) const;
    // Whether anything stands at the name.
    bool look_at_earlier(std::span<const FileBeingRead> being_read);
    bool make_unnamed(mode_t mode);
    bool make_named(mode_t mode);
    // Gives the new file a temporary name by make(name), which says false
    // with errno set where it failed: 0, or the errno that ended the tries.
    template <typename Make>
    int take_temporary_name(Make&& make);
    void rewrite_in_place(int create_error);
    void take_earlier_protection();
    void check_written() const;
    void finish_placing();
    void rewrite_earlier_or_fail(int rename_error);

    std::string name_;
    Way way_ = Way::Unnamed;
    FileDescriptor fd_;
    // The regular file that stands at the name, if any: open for writing
    // (which tells that this user may write it), or for reading when it is
    // a file being read; held open until the new file has the name.
    FileDescriptor earlier_;
    bool earlier_untouchable_ = false;
    std::optional<std::string> earlier_acl_;
    // The new file's own name, while it has one: removed with the object,
    // and with a constructor that fails after making it, which runs no
    // destructor of the object's own.
    struct TemporaryName {
        std::string path;
        TemporaryName() = default;
        TemporaryName(const TemporaryName&) = delete;
        TemporaryName& operator=(const TemporaryName&) = delete;
        ~TemporaryName();
    } temporary_;
    std::optional<terminal::AbruptEndRemoval> removal_;
    bool begun_ = false;
};

}  // namespace tollog::timeacct
