#include <cstdio>
#include <string>
#include <unistd.h>

#include "screenkit/console.hpp"
#include "shell/tollog.hpp"
#include "terminal/program_exit.hpp"
#include "terminal/terminal.hpp"
#include "timeacct/file_table.hpp"

int main() {
    int status = 0;
    std::string message;
    {
        tollog::terminal::Terminal terminal(STDIN_FILENO, STDOUT_FILENO);
        tollog::screenkit::Console console(terminal, terminal);
        tollog::timeacct::FileTable files;
        try {
            status = tollog::shell::main_menu_loop(console, files, tollog::shell::standard_operations());
            // The screen is left as last painted: what the throttle held back
            // goes out before the terminal is given back.
            console.flush();
        } catch (const tollog::terminal::ProgramExit& exit) {
            status = exit.status();
            message = exit.message();
        }
    }
    // The terminal is given back before anything goes to standard error.
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    return status;
}
