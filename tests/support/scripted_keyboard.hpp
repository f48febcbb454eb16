#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_source.hpp"
#include "terminal/screen_sink.hpp"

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

    void type(std::string_view key);               // one key
    void type_each(std::string_view characters);   // one key per character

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
inline const std::string up = extended(72);
inline const std::string down = extended(80);
inline const std::string left = extended(75);
inline const std::string right = extended(77);
inline const std::string home = extended(71);
inline const std::string end = extended(79);
inline const std::string ins = extended(82);
inline const std::string del = extended(83);
inline const std::string ctrl_left = extended(115);
inline const std::string ctrl_right = extended(116);
inline const std::string ctrl_end = extended(117);
inline std::string f(int n) { return extended(n <= 10 ? 58 + n : 122 + n); }  // F11 133, F12 134
}  // namespace key

}  // namespace tollog::testing
