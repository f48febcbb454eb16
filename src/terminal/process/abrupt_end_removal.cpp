#include "terminal/process/abrupt_end_removal.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace tollog::terminal {
namespace {

// A slot is taken by the main path and read by a handler that may come
// between any two of its steps: the name is written while the slot is
// `Filling` and read only once it is `Held`.
enum SlotState : int { Free, Filling, Held };

struct Slot {
    std::atomic<int> state{Free};
    char name[AbruptEndRemoval::kMaxName];
};
Slot slots[AbruptEndRemoval::kSlots];

static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

AbruptEndRemoval::AbruptEndRemoval(std::string_view name) noexcept {
    if (name.empty() || name.size() >= kMaxName || name.find('\0') != std::string_view::npos) return;
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Filling)) continue;
        std::copy(name.begin(), name.end(), slots[i].name);
        slots[i].name[name.size()] = '\0';
        slots[i].state.store(Held);
        slot_ = static_cast<int>(i);
        return;
    }
}

void AbruptEndRemoval::release() noexcept {
    if (slot_ < 0) return;
    slots[slot_].state.store(Free);
    slot_ = -1;
}

void AbruptEndRemoval::remove_all() noexcept {
    for (Slot& slot : slots)
        if (slot.state.load() == Held) ::unlink(slot.name);
}

}  // namespace tollog::terminal
