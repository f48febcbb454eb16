"""Runs a program as the terminal's foreground job, in a process group of
its own, and waits for it through its stops and continues without taking
the terminal back, as a shell would at the first stop: a job continued from
elsewhere then stays the foreground job. Writes the program's process id
to a file, and ends with the program's status (128 + n for a signal).

Usage: python3 foreground_job.py <pid-file> <program> [arguments...]
"""
import os
import signal
import sys


def main():
    pid_file, program = sys.argv[1], sys.argv[2:]
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    ready_read, ready_write = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(ready_write)
        os.setpgid(0, 0)
        os.read(ready_read, 1)
        for s in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ, signal.SIGINT):
            signal.signal(s, signal.SIG_DFL)
        os.execv(program[0], program)
    os.close(ready_read)
    try:
        os.setpgid(child, child)
    except OSError:
        pass
    os.tcsetpgrp(0, child)
    with open(pid_file + ".new", "w") as f:
        f.write(str(child))
    os.rename(pid_file + ".new", pid_file)
    os.write(ready_write, b"x")
    while True:
        _, status = os.waitpid(child, os.WUNTRACED | os.WCONTINUED)
        if os.WIFEXITED(status):
            code = os.WEXITSTATUS(status)
            break
        if os.WIFSIGNALED(status):
            code = 128 + os.WTERMSIG(status)
            break
    os.tcsetpgrp(0, os.getpgrp())
    sys.exit(code)


main()
