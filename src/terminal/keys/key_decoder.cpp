#include "terminal/keys/key_decoder.hpp"

#include "terminal/charset/cp437.hpp"
#include "terminal/charset/utf8.hpp"

namespace tollog::terminal {
namespace {

constexpr char kEsc = '\x1b';
// Longer than any key sequence: what grows past it is noise, not a key.
constexpr std::size_t kLongestSequence = 32;

bool final_byte(unsigned char c) noexcept { return c >= 0x40 && c <= 0x7E; }
bool parameter_byte(unsigned char c) noexcept { return c >= 0x30 && c <= 0x3F; }
bool intermediate_byte(unsigned char c) noexcept { return c >= 0x20 && c <= 0x2F; }

}  // namespace

void KeyDecoder::feed(std::string_view bytes, Millis now) {
    if (bytes.empty()) return;
    // Bytes that come after the wait begin no sequence with what was pending,
    // nor continue an over-long one being skipped.
    if (now - last_byte_ >= kEscapeWait) {
        if (!pending_.empty()) decode(true);
        skipping_ = false;
    }
    pending_ += bytes;
    last_byte_ = now;
    decode(false);
}

void KeyDecoder::tick(Millis now) {
    if (now - last_byte_ < kEscapeWait) return;
    if (!pending_.empty()) decode(true);
    skipping_ = false;
}

void KeyDecoder::finish() {
    decode(true);
    skipping_ = false;
}

std::optional<KeyDecoder::Millis> KeyDecoder::deadline() const {
    if (pending_.empty()) return std::nullopt;
    return last_byte_ + kEscapeWait;
}

std::string KeyDecoder::take() {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void KeyDecoder::clear() {
    pending_.clear();
    skipping_ = false;
    keys_.clear();
}

void KeyDecoder::decode(bool settle) {
    while (!pending_.empty()) {
        const auto byte = static_cast<unsigned char>(pending_.front());
        if (skipping_) {
            // The rest of an over-long sequence, up to and with its final byte.
            if (parameter_byte(byte) || intermediate_byte(byte)) {
                consume(1);
                continue;
            }
            skipping_ = false;
            if (final_byte(byte)) {
                consume(1);
                continue;
            }
        }
        if (byte == kEsc) {
            if (decode_escape(settle) == Outcome::Incomplete) return;
        } else if (byte >= 0x80) {
            if (decode_utf8(settle) == Outcome::Incomplete) return;
        } else {
            if (suspend_ && byte == *suspend_)
                emit(kSuspend);
            else if (byte == 127 || byte == 8)
                emit("\b");
            else if (byte == '\n')
                emit("\r");
            else
                emit(std::string(1, static_cast<char>(byte)));
            consume(1);
        }
    }
}

// pending_ begins with ESC.
KeyDecoder::Outcome KeyDecoder::decode_escape(bool settle) {
    const std::string_view p = pending_;
    if (p.size() == 1) {
        if (!settle) return Outcome::Incomplete;
        emit("\x1b");
        consume(1);
        return Outcome::Done;
    }
    const char introducer = p[1];
    if (introducer != '[' && introducer != 'O') {
        // Not a sequence: Esc, and the next byte is a key of its own.
        emit("\x1b");
        consume(1);
        return Outcome::Done;
    }

    auto finish_sequence = [this](std::size_t length) {
        if (auto key = keys_known_.key_for(std::string_view(pending_).substr(0, length))) emit(*key);
        consume(length);
        return Outcome::Done;
    };

    // The Linux console's F1..F5: ESC [ [ and one letter.
    if (introducer == '[' && p.size() >= 3 && p[2] == '[') {
        if (p.size() == 3) {
            if (!settle) return Outcome::Incomplete;
            consume(3);
            return Outcome::Done;
        }
        if (final_byte(static_cast<unsigned char>(p[3]))) return finish_sequence(4);
        consume(3);
        return Outcome::Done;
    }

    for (std::size_t i = 2; i < p.size(); ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        // rxvt ends Shift forms with '$', which ECMA-48 counts as an
        // intermediate byte; no key sequence has a real intermediate '$'.
        if (final_byte(c) || (introducer == '[' && c == '$')) return finish_sequence(i + 1);
        const bool inside = parameter_byte(c) || (introducer == '[' && intermediate_byte(c));
        if (!inside) {
            // Broken off (by a control byte, another ESC, ...): what came so
            // far is swallowed, the byte itself is decoded anew.
            consume(i);
            return Outcome::Done;
        }
        if (i + 1 >= kLongestSequence) {
            // Noise, not a key: swallowed up to its end, however long.
            consume(i + 1);
            skipping_ = true;
            return Outcome::Done;
        }
    }
    if (!settle) return Outcome::Incomplete;
    if (p.size() == 2) {
        // Esc, then '[' or 'O' typed after it.
        emit("\x1b");
        consume(1);
    } else {
        consume(p.size());
    }
    return Outcome::Done;
}

// pending_ begins with a byte of 128 or more.
KeyDecoder::Outcome KeyDecoder::decode_utf8(bool settle) {
    const std::string_view p = pending_;
    const auto lead = static_cast<unsigned char>(p[0]);
    const int length = utf8_length(lead);
    auto foreign = [this](std::size_t n) {
        emit(kForeignCharacter);
        consume(n);
        return Outcome::Done;
    };
    if (length == 0) {
        // Not UTF-8: this byte and any continuation bytes after it are one
        // foreign character.
        std::size_t n = 1;
        while (n < p.size() && utf8_continuation(static_cast<unsigned char>(p[n]))) ++n;
        if (n == p.size() && !settle) return Outcome::Incomplete;  // the run may go on
        return foreign(n);
    }
    const auto size = static_cast<std::size_t>(length);
    for (std::size_t i = 1; i < size && i < p.size(); ++i)
        if (!utf8_continuation(static_cast<unsigned char>(p[i]))) return foreign(i);
    if (p.size() < size) return settle ? foreign(p.size()) : Outcome::Incomplete;

    auto c = static_cast<char32_t>(lead & (0x7F >> length));
    for (std::size_t i = 1; i < size; ++i) c = c << 6 | (static_cast<unsigned char>(p[i]) & 0x3F);
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    const bool invalid = (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
    if (overlong || invalid) return foreign(size);
    const auto code = unicode_to_cp437(c);
    if (!code) return foreign(size);
    emit(std::string(1, static_cast<char>(*code)));
    consume(size);
    return Outcome::Done;
}

}  // namespace tollog::terminal
