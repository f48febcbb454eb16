/*
 * Plays a queue of keys to the program: poll() hands out the front key or an empty string, and
 * wait() throws once the queue is empty instead of blocking.
 */
#include "support/scripted_keyboard.hpp"

namespace tollog::testing {

ScriptedKeyboard::ScriptedKeyboard(std::vector<std::string> keys) : keys_(keys.begin(), keys.end()) {}

void ScriptedKeyboard::type(std::string_view key) { keys_.emplace_back(key); }

void ScriptedKeyboard::type_each(std::string_view characters) {
    for (char c : characters) keys_.emplace_back(1, c);
}

std::string ScriptedKeyboard::poll() {
    ++polls_;
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

// Nothing more will ever be typed once the script is empty.
void ScriptedKeyboard::wait() {
    if (keys_.empty()) throw ScriptExhausted{};
}

// This drops the rest of the script, so the next wait() throws unless more keys are typed first.
void ScriptedKeyboard::discard_typed() { keys_.clear(); }

}  // namespace tollog::testing
