#pragma once

#include <cstddef>
#include <string_view>

namespace tollog::terminal {

// A file that the program is making under a name of its own and that must
// not outlive an ending without unwinding: a crash signal, or a second
// terminating signal before the program has unwound from the first. The
// unwinding removes such a file itself; these endings leave it to the
// signal handler, which unlinks every name held here (unlink is
// async-signal-safe). A name is relative to the current directory, which
// the program never changes; nothing that ends a process at once (SIGKILL)
// can be answered.
//
// Holds a name for the life of the object; a name too long to hold, or
// more than kSlots at once, is not held (and is then left behind by such
// an ending, as without this).
class AbruptEndRemoval {
public:
    static constexpr std::size_t kSlots = 4;
    static constexpr std::size_t kMaxName = 4096;

    explicit AbruptEndRemoval(std::string_view name) noexcept;
    AbruptEndRemoval(const AbruptEndRemoval&) = delete;
    AbruptEndRemoval& operator=(const AbruptEndRemoval&) = delete;
    ~AbruptEndRemoval() { release(); }

    // The name is no longer removed (it has been renamed, or unlinked).
    void release() noexcept;
    bool held() const noexcept { return slot_ >= 0; }

    // For the signal handlers: unlinks every name held. Async-signal-safe.
    static void remove_all() noexcept;

private:
    int slot_ = -1;
};

}  // namespace tollog::terminal
