#include "screenkit/console_input.hpp"

#include <chrono>
#include <thread>

#include "screenkit/entry_echo.hpp"
#include "screenkit/entry_editor.hpp"
#include "screenkit/entry_parser.hpp"
#include "terminal/process/program_exit.hpp"

namespace tollog::screenkit {
namespace {

// Leaves the program. The files still open are closed on the way out:
// ProgramExit is no failure, the failure trap lets it pass, and the file
// table's destructor in main() closes every channel as the stack unwinds,
// before the terminal is given back.
[[noreturn]] void break_out(Console& console, const BreakPause& pause) {
    console.hide_cursor();
    console.keys().discard_typed();
    console.print_line("*Break*");
    console.print_text("Hit any key to return to system");
    console.flush();
    pause();
    console.keys().discard_typed();
    console.wait_key();
    console.print_line("");
    throw terminal::ProgramExit(0);
}

// One entry typed and echoed up to Enter, unparsed.
std::string type_entry(Console& console, const BreakPause& pause) {
    EntryEditor editor;
    EntryEcho echo(console);
    for (;;) {
        echo.show(editor.text(), editor.cursor());
        console.show_cursor(editor.insert_mode() ? terminal::CursorShape::HalfBlock
                                                 : terminal::CursorShape::Underline);
        switch (editor.press(console.wait_key())) {
            case EntryEditor::Effect::Taken:
                break;
            case EntryEditor::Effect::Refused:
                console.beep();
                break;
            case EntryEditor::Effect::Enter:
                console.hide_cursor();
                echo.end_line();
                return editor.text();
            case EntryEditor::Effect::Break:
                break_out(console, pause);
        }
    }
}

}  // namespace

void pause_after_break() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

std::string console_input(Console& console, const BreakPause& pause) {
    for (;;) {
        console.print_text("? ");
        if (auto item = parse_entry(type_entry(console, pause))) return *std::move(item);
        console.print_line("");
        console.print_line("Redo from start");
    }
}

}  // namespace tollog::screenkit
