/*
 * Builds a log record by record from one seeded random sequence. generate_log picks month and
 * node, has the helpers append the lines of one record, and gathers whole records in a chunk that
 * goes to the sink when it is full. The helpers that draw share one Random, so adding, dropping or
 * reordering a draw changes the bytes that follow.
 */
#include "log_generator.hpp"

#include <array>
#include <string>

namespace tollog::bench {

const std::string_view kNodeCodes[34] = {"GAATL", "MABOS", "ILCHI", "OHCLE", "CACOL", "TXDAL", "CODEN",
                                         "MIDET", "CAGLE", "CTHAR", "TXHOU", "MOKCI", "CALAN", "FLMIA",
                                         "WIMIL", "MNMIN", "NJNEW", "NYNYO", "CAOAK", "CAPAL", "PAPHI",
                                         "AZPHO", "ORPOR", "NCRTP", "CASAC", "UTSLC", "CASDI", "CASFA",
                                         "CASJO", "CASAN", "WASEA", "MOSLO", "FLTAM", "DCWAS"};

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
// Entry 0 is filler so that months 1 to 12 index directly. February has 28 days in each year
// written, so the 29th does not occur.
constexpr std::array<int, 13> kDaysInMonth{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// splitmix64: small, fast, and the same sequence everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // Unsigned arithmetic wraps modulo 2^64 by definition, so the overflow here and in the
        // multiplications gives the same result on every compiler.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // 0..bound-1; the tiny modulo bias does not matter here.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t state_;
};

// Takes 0 to 99: 7 gives "07", while 100 would give a colon as its first character.
void two_digits(std::string& out, int value) {
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

// The recursion writes the leading digits first: 325 goes down through 32 to 3, then appends 3, 2
// and 5. Zero gives "0"; the value must not be negative.
void number(std::string& out, int value) {
    if (value >= 10) number(out, value / 10);
    out.push_back(static_cast<char>('0' + value % 10));
}

void line_end(std::string& out) { out.append("\r\n"); }

// "3/07/87 21:14 Dial CAPAL": the month without a leading zero.
void date_line(std::string& out, Random& random, int month, std::string_view node) {
    number(out, month);
    out.push_back('/');
    two_digits(out, 1 + random.below(kDaysInMonth[static_cast<std::size_t>(month)]));
    out.push_back('/');
    two_digits(out, 86 + random.below(3));
    out.push_back(' ');
    two_digits(out, random.below(24));
    out.push_back(':');
    two_digits(out, random.below(60));
    out.append(" Dial ");
    out.append(node);
    line_end(out);
}

// Lines the dialling program writes between dialling and hanging up. None
// begins with "D" or a digit.
void further_lines(std::string& out, Random& random) {
    static constexpr std::array<std::string_view, 3> kConnect{"CONNECT 1200", "CONNECT 2400", "CONNECT 300"};
    out.append(kConnect[static_cast<std::size_t>(random.below(3))]);
    line_end(out);
    // Zero to three lines after the CONNECT line, which makes one to four in all.
    const int more = random.below(4);
    for (int i = 0; i < more; ++i) {
        switch (random.below(5)) {
            case 0:
                out.append("LOGON OK");
                break;
            case 1:
                out.append("MAIL ");
                number(out, random.below(40));
                break;
            case 2:
                out.append("FILES SENT ");
                number(out, random.below(12));
                break;
            case 3:
                out.append("NO CARRIER");
                break;
            default:
                out.append("HOST WRS-");
                number(out, 100 + random.below(900));
                break;
        }
        line_end(out);
    }
}

// "D CAPAL 00:01:02:03 Disconnect": the elapsed time hh:mm:ss after " 00:".
void disconnect_line(std::string& out, Random& random, std::string_view node) {
    const int roll = random.below(100);
    // Rolls 0 to 79 give no hours, 80 to 94 one and 95 to 99 two, so 80, 15 and 5 percent of the
    // calls.
    const int hours = roll < 80 ? 0 : roll < 95 ? 1 : 2;
    out.append("D ");
    out.append(node);
    out.append(" 00:");
    two_digits(out, hours);
    out.push_back(':');
    two_digits(out, random.below(60));
    out.push_back(':');
    two_digits(out, random.below(60));
    out.append(" Disconnect");
    line_end(out);
}

}  // namespace

std::uint64_t generate_log(const LogOptions& options,
                           const std::function<void(std::string_view chunk)>& sink) {
    Random random(options.seed);
    std::string chunk;
    // A chunk is below kChunk whenever a record is appended, and a record is far shorter than 4096
    // bytes, so the string does not reallocate.
    chunk.reserve(kChunk + 4096);
    std::string record;
    std::uint64_t produced = 0;
    for (;;) {
        record.clear();
        // A monthly log draws no month, so the same seed gives the two kinds different nodes and
        // times.
        const int month = options.kind == LogKind::MonthlyLog ? options.month : 1 + random.below(12);
        const std::string_view node = kNodeCodes[random.below(34)];
        date_line(record, random, month, node);
        if (options.kind == LogKind::CallLog) further_lines(record, random);
        disconnect_line(record, random, node);
        // Tested before the record is appended, so the record that would pass the target is
        // dropped whole. An exact fit is kept, and a target of 0 leaves the sink uncalled and
        // returns 0.
        if (produced + chunk.size() + record.size() > options.target_bytes) break;
        chunk.append(record);
        if (chunk.size() >= kChunk) {
            sink(chunk);
            produced += chunk.size();
            // The buffer is used again for the next chunk, so a sink must copy what it wants to
            // keep beyond its call.
            chunk.clear();
        }
    }
    if (!chunk.empty()) sink(chunk);
    // The last chunk was not added to produced, so its size is added here.
    return produced + chunk.size();
}

}  // namespace tollog::bench
