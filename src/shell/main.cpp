#include <unistd.h>

#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "screenkit/console.hpp"
#include "shell/command_line.hpp"
#include "shell/main_menu.hpp"
#include "terminal/capabilities.hpp"
#include "terminal/program_exit.hpp"
#include "terminal/standard_descriptors.hpp"
#include "terminal/terminal.hpp"
#include "timeacct/file_table.hpp"

namespace {

// The screen is left as last painted: what the paint throttle held back
// goes out before the terminal is given back (unless the terminal is gone
// or a signal ends the program, which the flush reports by throwing).
void show_last_picture(tollog::screenkit::Console& console) {
    try {
        console.flush();
    } catch (const tollog::terminal::ProgramExit&) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments are answered before anything touches the terminal.
    const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                                 argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    if (const auto answer = tollog::shell::answer_arguments(arguments, TOLLOG_VERSION)) {
        return tollog::shell::give_answer(*answer);
    }

    // Before anything opens a file: no file may take the number of a closed
    // standard descriptor. (The answers above only write, and report a
    // closed output.)
    tollog::terminal::open_closed_standard_descriptors();

    int status = 0;
    std::string message;
    {
        const tollog::terminal::Capabilities capabilities = tollog::terminal::capabilities_from_environment();
        tollog::terminal::Terminal terminal(STDIN_FILENO, STDOUT_FILENO, capabilities);
        tollog::screenkit::Console console(terminal, terminal);
        // Monthly log names in the locale's character set.
        tollog::timeacct::FileTable files(capabilities.utf8 ? tollog::timeacct::NameEncoding::Utf8
                                                            : tollog::timeacct::NameEncoding::Bytes);
        // What the paint throttle holds back is on the screen before a read
        // that waits (a call log on a FIFO, slow media).
        files.before_wait([&console] { console.flush(); });
        try {
            status = tollog::shell::main_menu_loop(console, files, tollog::shell::standard_operations());
        } catch (const tollog::terminal::ProgramExit& exit) {
            status = exit.status();
            message = exit.message();
        } catch (const std::exception& unexpected) {
            // Nothing should get past the failure trap; if something does,
            // the terminal is still given back in good order.
            status = 70;
            message = std::string("tollog: ") + unexpected.what();
        }
        show_last_picture(console);
    }
    // The terminal is given back before anything goes to standard error.
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    return status;
}
