#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keys/key_source.hpp"
#include "terminal/keys/scan_codes.hpp"
#include "terminal/painting/screen_sink.hpp"

namespace tollog::testing {

// Thrown when a test's script of keys has run out while the program still
// waits for one: the test then reads the screen as it stands.
struct ScriptExhausted {};

// A keyboard that types a fixed script. Keys are given in the PC form:
// "\r" for Enter, key::down for the Down arrow, and so on.
class ScriptedKeyboard : public terminal::KeySource {
public:
    ScriptedKeyboard() = default;
    explicit ScriptedKeyboard(std::vector<std::string> keys);

    void type(std::string_view key);              // one key
    void type_each(std::string_view characters);  // one key per character

    std::string poll() override;
    void wait() override;
    void discard_typed() override;

    std::size_t pending() const noexcept { return keys_.size(); }
    int polls() const noexcept { return polls_; }

private:
    std::deque<std::string> keys_;
    int polls_ = 0;
};

// A screen that nobody watches; it only counts what it was told.
class NullSink : public terminal::ScreenSink {
public:
    void changed(const terminal::Frame&) override { ++changes; }
    void flush(const terminal::Frame&) override { ++flushes; }
    void bell() override { ++bells; }

    int changes = 0;
    int flushes = 0;
    int bells = 0;
};

namespace key {
inline const std::string enter = "\r";
inline const std::string esc = "\x1b";
inline const std::string backspace = "\b";
inline const std::string tab = "\t";
inline std::string extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline const std::string up = extended(terminal::scan::up);
inline const std::string down = extended(terminal::scan::down);
inline const std::string left = extended(terminal::scan::left);
inline const std::string right = extended(terminal::scan::right);
inline const std::string home = extended(terminal::scan::home);
inline const std::string end = extended(terminal::scan::end);
inline const std::string ins = extended(terminal::scan::ins);
inline const std::string del = extended(terminal::scan::del);
inline const std::string ctrl_left = extended(terminal::scan::ctrl_left);
inline const std::string ctrl_right = extended(terminal::scan::ctrl_right);
inline const std::string ctrl_end = extended(terminal::scan::ctrl_end);
// F1..F12: scan codes 59..68, then 133 and 134.
inline std::string f(int n) {
    return extended(n <= 10 ? terminal::scan::f1 + n - 1 : terminal::scan::f11 + n - 11);
}
}  // namespace key

}  // namespace tollog::testing
