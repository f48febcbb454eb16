/*
 * Runs the program's main menu loop on scripted keys and reads the screen it leaves.
 * ScriptExhausted, thrown by the keyboard inside the loop, unwinds to run(), and the console's
 * frame stays readable afterwards.
 */
#include "support/menu_session.hpp"

#include "screenkit/key_wait.hpp"
#include "shell/main_menu.hpp"
#include "support/screen_text.hpp"

namespace tollog::testing {

bool MenuSession::run() {
    try {
        shell::main_menu_loop(console_, files_, shell::standard_operations());
        return true;
    } catch (const ScriptExhausted&) {
        return false;
    }
}

std::string MenuSession::text(int r, int first, int last) const { return cells(screen(), r, first, last); }

bool shows_key_wait_prompt(const MenuSession& s, int row) {
    return s.text(row, 27, 51) == "Press Any Key to Continue" &&
           attribute(s.screen(), row, 27) == attribute_of(screenkit::kKeyWaitPromptColours);
}

bool shows_error_notice(const MenuSession& s) {
    // Columns 6..25 are 20 cells, so the trailing blank is part of the match.
    return s.text(5, 6, 25) == "An error as occured " && shows_key_wait_prompt(s, 9);
}

}  // namespace tollog::testing
