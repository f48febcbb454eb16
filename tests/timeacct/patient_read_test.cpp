#include "timeacct/patient_read.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/scratch_directory.hpp"
#include "terminal/process/program_exit.hpp"
#include "terminal/process/signal_watch.hpp"
#include "timeacct/file_descriptor.hpp"

namespace tollog::timeacct {
namespace {

using testing::ScratchDirectory;

// A FIFO whose writer is there and sends nothing until told.
class QuietFifo {
public:
    QuietFifo() {
        ::mkfifo("fifo", 0600);
        reader_ = FileDescriptor(::open("fifo", O_RDONLY | O_NONBLOCK));
        writer_ = FileDescriptor(::open("fifo", O_WRONLY | O_NONBLOCK));
    }
    int fd() const noexcept { return reader_.get(); }
    void send(std::string_view bytes) {
        ASSERT_EQ(::write(writer_.get(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

private:
    ScratchDirectory directory_;
    FileDescriptor reader_;
    FileDescriptor writer_;
};

// A read that does not wait (a file in the cache) shows nothing first: the
// paint throttle stays for it.
TEST(PatientRead, AReadThatDoesNotWaitCallsNothing) {
    ScratchDirectory directory;
    directory.write_file("TOLLOG.TIM", "3/01/87\r\n");
    const FileDescriptor fd(::open("TOLLOG.TIM", O_RDONLY));
    int waits = 0;
    char buffer[64];
    EXPECT_EQ(read_patiently(
                  fd.get(), buffer, sizeof buffer, [&] { ++waits; }, "TOLLOG.TIM"),
              9u);
    EXPECT_EQ(read_patiently(
                  fd.get(), buffer, sizeof buffer, [&] { ++waits; }, "TOLLOG.TIM"),
              0u);
    EXPECT_EQ(waits, 0);
}

// Before a read that waits, what is pending is shown once; the read then
// returns what comes.
TEST(PatientRead, AReadThatWaitsShowsWhatIsPendingFirst) {
    QuietFifo fifo;
    int waits = 0;
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fifo.send("3/01/87\r\n");
    });
    char buffer[64];
    const std::size_t got = read_patiently(
        fifo.fd(), buffer, sizeof buffer, [&] { ++waits; }, "fifo");
    writer.join();
    EXPECT_EQ(std::string(buffer, got), "3/01/87\r\n");
    EXPECT_EQ(waits, 1);
}

// A terminating signal ends the wait for a writer that sends nothing.
TEST(PatientRead, ATerminatingSignalEndsTheWait) {
    QuietFifo fifo;
    const terminal::SignalWatch watch;
    int waits = 0;
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(::getpid(), SIGTERM);
    });
    std::optional<int> status;
    char buffer[64];
    try {
        read_patiently(
            fifo.fd(), buffer, sizeof buffer, [&] { ++waits; }, "fifo");
    } catch (const terminal::ProgramExit& exit) {
        status = exit.status();
    }
    signaller.join();
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(waits, 1);
}

// A FIFO that no writer has opened yet reads as ended to a reader that did
// not wait at the open: the read waits for a writer instead, as a reader
// that waited at the open would, and the FIFO ends only once its writer
// has gone. A terminating signal ends that wait too.
TEST(PatientRead, AFifoWithoutAWriterWaitsForOne) {
    for (const bool terminated : {false, true}) {
        SCOPED_TRACE(terminated ? "ended by a signal" : "a writer comes");
        ScratchDirectory directory;
        ASSERT_EQ(::mkfifo("fifo", 0600), 0);
        const FileDescriptor reader(::open("fifo", O_RDONLY | O_NONBLOCK));
        const terminal::SignalWatch watch;
        int waits = 0;
        std::thread other([terminated] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (terminated) {
                ::kill(::getpid(), SIGTERM);
                return;
            }
            const FileDescriptor writer(::open("fifo", O_WRONLY));
            [[maybe_unused]] const ssize_t n = ::write(writer.get(), "3/01/87\r\n", 9);
        });
        std::string got;
        std::optional<int> status;
        char buffer[64];
        try {
            for (std::size_t n; (n = read_patiently(
                                     reader.get(), buffer, sizeof buffer, [&] { ++waits; }, "fifo")) > 0;)
                got.append(buffer, n);
        } catch (const terminal::ProgramExit& exit) {
            status = exit.status();
        }
        other.join();
        EXPECT_GE(waits, 1);
        if (terminated) {
            EXPECT_EQ(status, 128 + SIGTERM);
        } else {
            EXPECT_EQ(got, "3/01/87\r\n");
            EXPECT_EQ(status, std::nullopt);
        }
    }
}

}  // namespace
}  // namespace tollog::timeacct
