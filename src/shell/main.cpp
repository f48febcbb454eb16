#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <variant>

#include "screenkit/console.hpp"
#include "shell/command_line.hpp"
#include "shell/command_signals.hpp"
#include "shell/directory_option.hpp"
#include "shell/failure_line.hpp"
#include "shell/main_menu.hpp"
#include "shell/script_commands.hpp"
#include "terminal/charset/locale_charset.hpp"
#include "terminal/process/program_exit.hpp"
#include "terminal/terminal.hpp"
#include "terminal/terminfo/capabilities.hpp"
#include "timeacct/file_table.hpp"

namespace {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that nothing the program opens later takes one of their numbers (the
// wake-up pipe read as the keyboard, the screen written into a file). A
// closed standard input then reads as a keyboard whose input has ended.
void open_closed_standard_descriptors() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, since those below are open.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// The status of a failure that the program cannot recover from (EX_SOFTWARE).
constexpr int kSoftwareFailure = 70;

// Whether there is memory to start with and to report a failure: under a
// limit so tight that the C++ runtime could not set aside its reserve for
// exceptions before main (some 70 KiB), no failure could even be thrown,
// and a block of that size cannot be had now either.
bool memory_to_start() {
    constexpr std::size_t kReserve = 80 * 1024;
    void* volatile block = std::malloc(kReserve);
    const bool had = block != nullptr;
    std::free(block);
    return had;
}

int report_no_memory() {
    std::fputs("tollog: not enough memory to run\n", stderr);
    return kSoftwareFailure;
}

// The screen is left as last painted: what the paint throttle held back
// goes out before the terminal is given back (unless the terminal is gone
// or a signal ends the program, which the flush reports by throwing).
void show_last_picture(tollog::screenkit::Console& console) {
    try {
        console.flush();
    } catch (const tollog::terminal::ProgramExit&) {
    }
}

// A command for scripts: no terminal, no TERM. A standard output that is
// closed cannot take the result, and nothing is done.
int run_command(const tollog::shell::ScriptRequest& request) {
    const std::string_view operation = tollog::shell::operation_of(request.script);
    const bool output_closed = ::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
    open_closed_standard_descriptors();
    if (output_closed) {
        const std::string line =
            tollog::shell::failure_line(operation, "standard output", std::strerror(EBADF));
        std::fputs(line.c_str(), stderr);
        return 1;
    }
    const tollog::shell::ScriptResult result = tollog::shell::run_answering_signals(
        [&request] { return tollog::shell::run_script(request, tollog::terminal::locale_is_utf8()); });
    return tollog::shell::give_script_result(result, operation, STDOUT_FILENO, STDERR_FILENO);
}

// Builds the terminal, the console and the file table and runs the main
// menu loop; returns the exit status and leaves in `notice`, `failures`
// and `message` lines for standard error. Anything thrown out of here
// (memory running out while they are made, before the failure trap is
// armed) is main's to report.
int run(std::string& notice, tollog::shell::FailureLines& failures, std::string& message) {
    int status = 0;
    const tollog::terminal::Capabilities capabilities = tollog::terminal::capabilities_from_environment();
    notice = capabilities.notice;
    tollog::terminal::Terminal terminal(STDIN_FILENO, STDOUT_FILENO, capabilities);
    tollog::screenkit::Console console(terminal, terminal);
    // Monthly log names in the locale's character set.
    tollog::timeacct::FileTable files(capabilities.utf8 ? tollog::timeacct::NameEncoding::Utf8
                                                        : tollog::timeacct::NameEncoding::Bytes);
    // What the paint throttle holds back is on the screen before a read
    // that waits (a call log on a FIFO, slow media).
    files.before_wait([&console] { console.flush(); });
    try {
        status =
            tollog::shell::main_menu_loop(console, files, tollog::shell::standard_operations(), failures);
    } catch (const tollog::terminal::ProgramExit& exit) {
        status = exit.status();
        message = exit.message();
    } catch (const std::exception& unexpected) {
        // Nothing should get past the failure trap; if something does,
        // the terminal is still given back in good order.
        status = kSoftwareFailure;
        message = std::string("tollog: ") + unexpected.what();
    }
    show_last_picture(console);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments are answered before anything touches the terminal;
    // a directory to work in is entered before anything else.
    std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                           argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
    if (const auto failed = tollog::shell::take_directory_options(arguments))
        return tollog::shell::give_answer(*failed);
    if (const auto command = tollog::shell::script_request(arguments)) {
        if (const auto* request = std::get_if<tollog::shell::ScriptRequest>(&*command)) {
            if (!memory_to_start()) return report_no_memory();
            return run_command(*request);
        }
        return tollog::shell::give_answer(std::get<tollog::shell::CommandLineAnswer>(*command));
    }
    if (const auto answer = tollog::shell::answer_arguments(arguments, TOLLOG_VERSION)) {
        return tollog::shell::give_answer(*answer);
    }

    // Before anything opens a file: no file may take the number of a closed
    // standard descriptor. (The answers above only write, and report a
    // closed output.)
    open_closed_standard_descriptors();

    if (!memory_to_start()) return report_no_memory();

    int status = 0;
    std::string notice;
    std::string message;
    tollog::shell::FailureLines failures;
    // A line for standard error made without allocating: running out of
    // memory is what usually keeps the program from starting.
    char start_failure[256] = "";
    try {
        status = run(notice, failures, message);
    } catch (const std::bad_alloc&) {
        status = kSoftwareFailure;
        std::snprintf(start_failure, sizeof start_failure, "tollog: not enough memory to run");
    } catch (const std::exception& unexpected) {
        status = kSoftwareFailure;
        std::snprintf(start_failure, sizeof start_failure, "tollog: %s", unexpected.what());
    }
    if (start_failure[0] != '\0') {
        std::fprintf(stderr, "%s\n", start_failure);
        return status;
    }
    // The terminal is given back before anything goes to standard error:
    // first what was wrong with the terminal's description, then the reason
    // of each failure the notice stood for, then why the program ended, if
    // it says.
    if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
    for (const std::string& line : failures) std::fputs(line.c_str(), stderr);
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    return status;
}
