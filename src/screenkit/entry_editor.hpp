#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tollog::screenkit {

// One entry being typed: its text, the cursor within it (0..length) and the
// insert mode, changed key by key. It knows nothing of the screen; the echo
// shows whatever it holds.
//
// Keys come in the PC form: one character, or code 0 and a scan code.
// Characters 32..126 and 128..255 (code page 437) are typed into the entry;
// 127 is Ctrl+Backspace on the PC keyboard and, like every control
// character without a meaning here, is refused. A word, for Ctrl+Left and
// Ctrl+Right, is a run of characters other than the blank.
class EntryEditor {
public:
    static constexpr std::size_t kLongest = 255;

    enum class Effect {
        Taken,    // the key did its work (which may have changed nothing)
        Refused,  // unknown key, or the entry would grow past kLongest: beep
        Enter,    // the entry is complete
        Break,    // Ctrl+C or Ctrl+Break
    };

    Effect press(std::string_view key);

    const std::string& text() const noexcept { return text_; }
    std::size_t cursor() const noexcept { return cursor_; }
    bool insert_mode() const noexcept { return insert_; }

private:
    Effect character(char c);
    Effect tab();
    Effect extended(int scan);
    void backspace();
    void word_left();
    void word_right();

    std::string text_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
};

}  // namespace tollog::screenkit
