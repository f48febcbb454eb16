/*
 * Tests the reader of compiled terminfo entries in two ways. The system's xterm-256color entry is
 * damaged, by hand at chosen places and then at random, and parse_terminfo() must refuse what no
 * longer holds together. Then the entries found in the system's directories are read both by
 * TerminfoEntry and by the terminfo library, and the answers must agree. The helpers work out the
 * byte positions of an entry on their own, so the damage lands where a test wants it without
 * relying on the reader under test. Where the system has no suitable entries, the tests skip
 * themselves.
 */
#include "terminal/terminfo/terminfo_file.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/scratch_directory.hpp"
#include "terminal/terminfo/key_capabilities.hpp"
#include "terminal/terminfo/terminfo_entry.hpp"

// The terminfo library, only to hold the program's own reading against it
// on sound entries; included last for its macros.
#include <term.h>

namespace tollog::terminal {
namespace {

// Searched in this order; system_entry() takes the first file that has any bytes.
const char* const kSystemDirectories[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// A file that cannot be opened reads as an empty string, which system_entry() takes as "not here".
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The system's compiled entry for a type, as bytes; empty when none.
std::string system_entry(const std::string& term) {
    for (const char* directory : kSystemDirectories) {
        // Entries lie in a subdirectory named after the first letter of the type, such as
        // x/xterm-256color.
        std::string bytes = read_file(std::string(directory) + "/" + term[0] + "/" + term);
        if (!bytes.empty()) return bytes;
    }
    return {};
}

// Reads a signed 16-bit number, low byte first. The casts to unsigned char keep a byte above 0x7f
// from spreading its sign over the other one; the bytes FD FF give -3. The caller must make sure
// that at + 1 lies inside the string.
int short_at(const std::string& bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
}
// The reverse of short_at(): -3 is stored as FD FF. It overwrites two bytes in place and never
// changes the length.
void set_short(std::string& bytes, std::size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

// Where the parts of an entry begin, from its header.
struct Layout {
    // All but table_size are byte positions from the start of the entry. end_of_standard is where
    // the string table stops; extended is the same place or one padding byte later, as the
    // extended section begins at an even position.
    std::size_t names, flags, numbers, offsets, table, end_of_standard, extended;
    int table_size;
};
Layout layout_of(const std::string& bytes) {
    Layout l{};
    // The first two bytes say how wide the numbers are: octal 01036 marks four bytes each,
    // otherwise two are assumed.
    const std::size_t number_size = short_at(bytes, 0) == 01036 ? 4 : 2;
    // The header is six 16-bit numbers, hence 12 bytes: the magic number, the size of the names,
    // the counts of flags, numbers and string offsets, and the size of the string table.
    l.names = 12;
    l.flags = l.names + static_cast<std::size_t>(short_at(bytes, 2));
    l.numbers = l.flags + static_cast<std::size_t>(short_at(bytes, 4));
    // Numbers begin at an even position. With 30 bytes of names and 37 flags, the flags run from
    // 42 to 78, and the numbers move from 79 to 80.
    l.numbers += l.numbers % 2;
    l.offsets = l.numbers + number_size * static_cast<std::size_t>(short_at(bytes, 6));
    l.table = l.offsets + 2 * static_cast<std::size_t>(short_at(bytes, 8));
    l.table_size = short_at(bytes, 10);
    l.end_of_standard = l.table + static_cast<std::size_t>(l.table_size);
    l.extended = l.end_of_standard + l.end_of_standard % 2;
    return l;
}

// Holds a sound entry and its layout. Tests damage copies and leave bytes_ as it is, since the
// positions in layout_ hold only for the unchanged bytes.
class XtermEntry : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = system_entry("xterm-256color");
        // A system without the entry skips the test, but an entry without an extended section
        // fails it, because the damages below need positions inside that section.
        if (bytes_.empty()) GTEST_SKIP() << "no xterm-256color in the system's terminfo database";
        layout_ = layout_of(bytes_);
        ASSERT_LT(layout_.extended, bytes_.size()) << "the entry has an extended section";
    }
    std::string bytes_;
    Layout layout_{};
};

// The damages a file meets: cut short, counts and sizes that do not fit,
// offsets out of their tables, strings without their end, an extended
// section that does not hold together. Each makes the entry damaged.
TEST_F(XtermEntry, EveryTypicalDamageIsRefused) {
    const Layout& l = layout_;
    const std::size_t extended_header = l.extended;
    // The extended header is five 16-bit numbers: the counts of flags, numbers and string values,
    // the count of items in the extended string table, and the size of that table.
    const std::size_t extended_flags = extended_header + 10;
    const int extended_flag_count = short_at(bytes_, extended_header);
    const int extended_number_count = short_at(bytes_, extended_header + 2);
    const int extended_text_count = short_at(bytes_, extended_header + 4);
    std::size_t extended_numbers = extended_flags + static_cast<std::size_t>(extended_flag_count);
    extended_numbers += extended_numbers % 2;
    const std::size_t extended_offsets =
        extended_numbers + 2 * static_cast<std::size_t>(extended_number_count);
    const std::size_t name_offsets = extended_offsets + 2 * static_cast<std::size_t>(extended_text_count);

    using Damage = std::function<void(std::string&)>;
    // The helpers capture by value, since the function they return is called long after their own
    // arguments are gone.
    auto cut_at = [](std::size_t at) { return Damage([at](std::string& b) { b.resize(at); }); };
    auto short_set = [](std::size_t at, int value) {
        return Damage([at, value](std::string& b) { set_short(b, at, value); });
    };
    // Some cases sit right at a limit. An offset equal to table_size is one past the last byte of
    // the table. For a standard string, -1 and -2 are legal and mean absent and cancelled, so -3
    // is the first negative value to refuse; an extended name must exist, so there even -1 is
    // damage.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"empty", cut_at(0)},
        {"cut in the header", cut_at(11)},
        {"cut in the names", cut_at(l.names + 3)},
        {"cut in the flags", cut_at(l.flags + 3)},
        {"cut in the numbers", cut_at(l.numbers + 3)},
        {"cut in the string offsets", cut_at(l.offsets + 5)},
        {"cut in the string table", cut_at(l.table + 100)},
        {"cut in the extended header", cut_at(extended_header + 4)},
        {"cut in the extended table", cut_at(bytes_.size() - 1)},
        {"one byte more", [](std::string& b) { b.push_back('x'); }},
        {"another magic number", short_set(0, 0433)},
        {"names beyond the file", short_set(2, 0x7fff)},
        {"no names", short_set(2, 0)},
        {"names without their end", [&](std::string& b) { b[l.flags - 1] = 'x'; }},
        {"negative flag count", short_set(4, -1)},
        {"flags beyond the file", short_set(4, 0x7fff)},
        {"numbers beyond the file", short_set(6, 0x7fff)},
        {"string offsets beyond the file", short_set(8, 0x7fff)},
        {"string table beyond the file", short_set(10, 0x7fff)},
        {"string table one byte longer", short_set(10, l.table_size + 1)},
        {"an offset at the end of the table", short_set(l.offsets, l.table_size)},
        {"an offset far out", short_set(l.offsets, 0x7000)},
        {"an offset of -3", short_set(l.offsets, -3)},
        {"the last string without its end", [&](std::string& b) { b[l.end_of_standard - 1] = 'x'; }},
        {"extended flags beyond the file", short_set(extended_header, 0x7fff)},
        {"extended numbers beyond the file", short_set(extended_header + 2, 0x7fff)},
        {"extended strings beyond the file", short_set(extended_header + 4, 0x7fff)},
        {"extended item count one more",
         short_set(extended_header + 6, short_at(bytes_, extended_header + 6) + 1)},
        {"extended table beyond the file", short_set(extended_header + 8, 0x7fff)},
        {"negative extended count", short_set(extended_header + 4, -5)},
        {"an extended value offset out of the table", short_set(extended_offsets, 0x7000)},
        {"an extended name offset out of the table", short_set(name_offsets, 0x7000)},
        {"an extended name offset of -1", short_set(name_offsets, -1)},
    };
    // If the untouched entry were refused as well, the refusals below would prove nothing.
    ASSERT_TRUE(parse_terminfo(bytes_).has_value()) << "the sound entry";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so damages do not add up.
        std::string damaged = bytes_;
        c.damage(damaged);
        EXPECT_FALSE(parse_terminfo(damaged).has_value());
    }
}

// Without its extended section the entry is one of the legacy format: the
// standard capabilities stay, the extended ones are gone.
TEST_F(XtermEntry, TheStandardPartAloneIsALegacyEntry) {
    const auto whole = parse_terminfo(bytes_);
    // The cut is at end_of_standard and not at extended, so a padding byte between the two
    // sections goes as well.
    const auto legacy = parse_terminfo(bytes_.substr(0, layout_.end_of_standard));
    ASSERT_TRUE(whole && legacy);
    EXPECT_EQ(legacy->texts, whole->texts);
    EXPECT_EQ(legacy->numbers, whole->numbers);
    EXPECT_EQ(legacy->flags, whole->flags);
    EXPECT_TRUE(legacy->extended_texts.empty());
    // Shows that there was something to lose; otherwise the empty list of the legacy entry would
    // say little.
    EXPECT_FALSE(whole->extended_texts.empty());
}

// Copies of the entry damaged at random (bytes changed, or cut): the reader
// never reads outside the file (the sanitizer build sees to that), and an
// entry read from such a copy through the database is found or damaged,
// never half believed.
TEST_F(XtermEntry, RandomlyDamagedCopiesAreReadSafely) {
    // The fixed seed gives the same 300 copies on every run, so a copy number in a failure message
    // can be reproduced.
    std::mt19937 random(21);
    const testing::ScratchDirectory scratch;
    // The subdirectory is "t" because the lookup goes by the first letter of "tollog-damaged".
    const std::string directory = scratch.path().string() + "/t";
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    ::setenv("TERMINFO", scratch.path().string().c_str(), 1);
    int refused = 0;
    for (int copy = 0; copy < 300; ++copy) {
        std::string damaged = bytes_;
        // Every fifth copy is cut, which makes 60 of the 300; the remainder over the size keeps at
        // least the last byte from surviving.
        if (copy % 5 == 0) {
            damaged.resize(random() % bytes_.size());
        } else {
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i) {
                // Mostly where the counts and offsets are.
                const std::size_t span = random() % 2 ? layout_.table : bytes_.size();
                damaged[random() % span] = static_cast<char>(random());
            }
        }
        const bool accepted = parse_terminfo(damaged).has_value();
        refused += accepted ? 0 : 1;
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before TerminfoEntry looks for it.
        std::ofstream(directory + "/tollog-damaged", std::ios::binary) << damaged;
        const TerminfoEntry entry("tollog-damaged");
        // Checked in both directions: a refused copy must be reported as damaged, and an accepted
        // one must not be.
        EXPECT_EQ(entry.damaged_file().empty(), accepted) << "copy " << copy;
        // The results do not matter. Asking for every key makes the reader follow the offsets of a
        // copy it has accepted, where a bad one would lead outside the data.
        for (const KeyCapability& key : key_capabilities()) entry.text(key.name.c_str());
    }
    ::unsetenv("TERMINFO");
    std::printf("%d of 300 damaged copies refused\n", refused);
    EXPECT_GT(refused, 150);
}

// Every entry of the system's database reads as the terminfo library reads
// it, in every capability the program asks for, found by the same search.
TEST(TerminfoFile, TheSystemsEntriesReadAsTheLibraryReadsThem) {
    std::vector<std::string> types;
    for (const char* directory : kSystemDirectories) {
        DIR* top = ::opendir(directory);
        if (!top) continue;
        while (const dirent* letter = ::readdir(top)) {
            // Leaves out "." and "..", which would lead back into the same tree or above it.
            if (letter->d_name[0] == '.') continue;
            const std::string sub = std::string(directory) + "/" + letter->d_name;
            DIR* inner = ::opendir(sub.c_str());
            if (!inner) continue;
            while (const dirent* entry = ::readdir(inner))
                if (entry->d_name[0] != '.') types.emplace_back(entry->d_name);
            ::closedir(inner);
        }
        ::closedir(top);
    }
    if (types.empty()) GTEST_SKIP() << "no terminfo database";
    std::vector<std::string> names = {"cup", "smkx", "rmkx", "setrgbf"};
    for (const KeyCapability& key : key_capabilities()) names.push_back(key.name);
    int compared = 0;
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        int error = 0;
        // The library also reports failure for a hardcopy terminal, with error 1, although its
        // entry is loaded. Such a type is still compared; other failures skip it.
        if (setupterm(type.c_str(), -1, &error) != 0 && !(error == 1 && cur_term != nullptr)) continue;
        const TerminfoEntry entry(type);
        // A generic type, marked by the flag "gn", describes no particular terminal and is allowed
        // to count as not found.
        EXPECT_TRUE(entry.found() || tigetflag(const_cast<char*>("gn")) > 0);
        EXPECT_EQ(entry.damaged_file(), "");
        for (const std::string& name : names) {
            const char* value = tigetstr(const_cast<char*>(name.c_str()));
            // The library returns null for an absent string and -1 for a name that is not a string
            // capability. Both become the empty string that text() gives, and neither may be read
            // as a pointer to characters.
            const std::string library = value == nullptr || value == reinterpret_cast<char*>(-1) ? "" : value;
            EXPECT_EQ(entry.text(name.c_str()), library) << name;
        }
        for (const char* flag : {"RGB", "Tc", "hc", "gn"})
            EXPECT_EQ(entry.flag(flag), tigetflag(const_cast<char*>(flag)) > 0) << flag;
        // Absent or unsuitable numbers are negative in the library, while number() answers 0 for
        // them.
        const int colours = tigetnum(const_cast<char*>("colors"));
        EXPECT_EQ(entry.number("colors"), colours > 0 ? colours : 0);
        // Frees this type's entry before the next one is loaded. It must come after the
        // comparisons, which still read the library's strings.
        del_curterm(cur_term);
        ++compared;
    }
    std::printf("%d entries compared\n", compared);
}

}  // namespace
}  // namespace tollog::terminal
