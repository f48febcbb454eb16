#pragma once

#include <string>
#include <string_view>

#include "screenkit/console.hpp"
#include "support/scripted_keyboard.hpp"
#include "timeacct/file_table.hpp"

namespace tollog::testing {

// The program's main menu loop with its own operations, a scripted
// keyboard and a screen nobody watches. run() goes until the script of keys
// runs out while the program waits for a key (the screen then shows what the
// user would see at that moment), or until item 4 ends the loop.
class MenuSession {
public:
    MenuSession() = default;
    // Files read as the options say: a small buffer puts refills inside
    // lines and records.
    explicit MenuSession(timeacct::FileTable::ReadOptions options) : files_(options) {}
    MenuSession(const MenuSession&) = delete;
    MenuSession& operator=(const MenuSession&) = delete;

    ScriptedKeyboard& keys() noexcept { return keys_; }
    // True when item 4 ended the loop, false when the script ran out.
    bool run();

    // What the failure trap does once the key at the error notice has been
    // pressed: every file the failed work left open is closed.
    void close_files() { files_.close_all_quietly(); }

    const terminal::Frame& screen() const noexcept { return console_.frame(); }
    // Columns first..last of row r, as text.
    std::string text(int r, int first, int last) const;

private:
    NullSink sink_;
    ScriptedKeyboard keys_;
    screenkit::Console console_{sink_, keys_};
    timeacct::FileTable files_;
};

// The blinking "Press Any Key to Continue" from column 27 of the row.
bool shows_key_wait_prompt(const MenuSession& session, int row);

// The failure trap's notice, waiting for its key on row 9.
bool shows_error_notice(const MenuSession& session);

}  // namespace tollog::testing
