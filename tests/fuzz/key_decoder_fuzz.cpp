// The key decoder over arbitrary bytes, in two modes chosen by the first
// input byte:
// - a script: valid key sequences (split at any point, the parts arriving
//   within the escape wait), single characters, UTF-8 characters and
//   bursts of random bytes followed by a pause. Every valid key must come
//   out exactly once, at once, as the key table says; whatever the noise
//   did, it is settled by the pause and takes no later key with it.
// - raw bytes in chunks at arbitrary times: every byte is consumed (nothing
//   is pending once the input ends) and every key has the PC form; with the
//   built-in table alone, or with the keys of a terminal's description
//   before it (strings of the FreeBSD console, of konsole and rxvt, and
//   some that the decoder never frames whole).
#include <cstdint>
#include <deque>
#include <string>

#include "fuzz_support.hpp"
#include "terminal/charset/cp437.hpp"
#include "terminal/keys/key_decoder.hpp"
#include "terminal/keys/key_table.hpp"

using tollog::fuzz::visible;
using tollog::terminal::KeyDecoder;

namespace {

constexpr KeyDecoder::Millis kWait = KeyDecoder::kEscapeWait;

void check_pc_form(const std::string& key) {
    FUZZ_CHECK(key.size() == 1 || (key.size() == 2 && key[0] == '\0'), "not a PC key: " + visible(key));
}

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return s;
}

class Script {
public:
    explicit Script(tollog::fuzz::Input& input) : input_(input) {}

    void run() {
        while (!input_.empty()) {
            switch (input_.byte() % 4) {
                case 0:
                    sequence();
                    break;
                case 1:
                    character();
                    break;
                case 2:
                    unicode();
                    break;
                default:
                    noise();
                    break;
            }
        }
        decoder_.finish();
        FUZZ_CHECK(!decoder_.deadline(), "bytes pending after the end: " + trace_);
        expect_keys();
    }

private:
    // A key of the table, in two parts.
    void sequence() {
        const auto table = tollog::terminal::key_sequences();
        const auto& entry = table[input_.byte() % table.size()];
        const std::string_view bytes = entry.bytes;
        const std::size_t split = input_.byte() % (bytes.size() + 1);
        const auto key = tollog::terminal::key_for_sequence(bytes);
        FUZZ_CHECK(key == tollog::terminal::pc_key(entry.key, entry.modifiers), "table and decoder disagree");
        if (key) expected_.push_back(*key);
        feed(bytes.substr(0, split));
        now_ += input_.byte() % kWait;
        feed(bytes.substr(split));
        expect_keys();
    }

    // One byte below 128; Esc alone needs the pause to be a key.
    void character() {
        const auto c = static_cast<char>(input_.byte() % 128);
        feed(std::string_view(&c, 1));
        if (c == 27) {
            now_ += kWait + input_.byte();
            decoder_.tick(now_);
            trace_ += "<tick>";
            expected_.emplace_back(1, '\x1b');
        } else if (c == 127 || c == 8) {
            expected_.emplace_back("\b");
        } else if (c == '\n') {
            expected_.emplace_back("\r");
        } else {
            expected_.emplace_back(1, c);
        }
        expect_keys();
    }

    void unicode() {
        char32_t c = input_.byte();
        c = c << 8 | input_.byte();
        c = (c << 8 | input_.byte()) % 0x110000;
        if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF)) c += 0xE000;
        const auto code = tollog::terminal::unicode_to_cp437(c);
        expected_.push_back(code ? std::string(1, static_cast<char>(*code)) : KeyDecoder::kForeignCharacter);
        feed(utf8(c));
        expect_keys();
    }

    // Random bytes, then a pause: what they give is unknown, but after the
    // pause nothing of them is pending.
    void noise() {
        feed(input_.take(input_.byte() % 40));
        now_ += kWait + input_.byte();
        decoder_.tick(now_);
        trace_ += "<pause>";
        FUZZ_CHECK(!decoder_.deadline(), "bytes pending after the pause: " + trace_);
        while (decoder_.has_key()) check_pc_form(decoder_.take());
    }

    void feed(std::string_view bytes) {
        decoder_.feed(bytes, now_);
        trace_ += visible(bytes) + "|";
    }

    void expect_keys() {
        while (decoder_.has_key()) {
            const std::string key = decoder_.take();
            FUZZ_CHECK(!expected_.empty(), "a key invented: " + visible(key) + " after " + trace_);
            FUZZ_CHECK(key == expected_.front(), "key " + visible(key) + ", expected " +
                                                     visible(expected_.front()) + " after " + trace_);
            expected_.pop_front();
        }
        FUZZ_CHECK(expected_.empty(),
                   "a key lost: " + visible(expected_.empty() ? "" : expected_.front()) + " after " + trace_);
    }

    tollog::fuzz::Input& input_;
    KeyDecoder decoder_;
    KeyDecoder::Millis now_ = 1000;
    std::deque<std::string> expected_;
    std::string trace_;
};

tollog::terminal::KeyMap described_keys() {
    using tollog::terminal::PcKey;
    return tollog::terminal::KeyMap({
        {"\x1b[M", PcKey::F1},
        {"\x1b[L", PcKey::Insert},
        {"\x1b[Z", PcKey::BackTab},
        {"\x1bO2P", PcKey::F1, tollog::terminal::kShift},
        {"\x1b[3^", PcKey::Delete, tollog::terminal::kControl},
        {"\x1b[[", PcKey::F11},
        {"\x1bP", PcKey::F2},
        {"\x1b[" + std::string(40, '1') + "~", PcKey::F3},
        {"\x1b[1;16A", PcKey::Up, tollog::terminal::kControl | tollog::terminal::kAlt},
    });
}

void raw_bytes(tollog::fuzz::Input& input, bool with_description) {
    KeyDecoder decoder = with_description ? KeyDecoder(described_keys()) : KeyDecoder();
    KeyDecoder::Millis now = 0;
    while (!input.empty()) {
        const std::uint8_t step = input.byte();
        now += step % 80;
        if ((step & 0x80) == 0) decoder.feed(input.take(step % 24 + 1), now);
        decoder.tick(now);
        if (const auto deadline = decoder.deadline()) FUZZ_CHECK(*deadline > now, "a deadline already past");
        while (decoder.has_key()) check_pc_form(decoder.take());
    }
    decoder.finish();
    FUZZ_CHECK(!decoder.deadline(), "bytes pending after the end");
    while (decoder.has_key()) check_pc_form(decoder.take());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tollog::fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    if (mode % 2 == 0) {
        Script(input).run();
    } else {
        raw_bytes(input, mode % 4 == 3);
    }
    return 0;
}
