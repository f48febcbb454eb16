#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/keys/key_decoder.hpp"

namespace tollog::terminal {
namespace {

using Keys = std::vector<std::string>;

Keys drain(KeyDecoder& decoder) {
    Keys keys;
    while (decoder.has_key()) keys.push_back(decoder.take());
    return keys;
}

// An escape sequence too long to be a key is swallowed up to its final
// byte; when the input goes quiet before that byte comes, the noise is
// over, and a key typed after the pause is a key, even one that could have
// continued the noise ("0" is a parameter byte, "A" a final byte).
TEST(KeyDecoderNoise, AnOverLongSequenceEndsWithThePause) {
    const std::string noise = "\x1b[" + std::string(40, '0');
    for (const std::string key : {"0", "A", "-", "~"}) {
        KeyDecoder decoder;
        decoder.feed(noise, 0);
        EXPECT_EQ(drain(decoder), Keys{}) << key;
        decoder.tick(KeyDecoder::kEscapeWait);
        decoder.feed(key, KeyDecoder::kEscapeWait);
        EXPECT_EQ(drain(decoder), Keys{key}) << key;

        // The same without a tick in between: the feed itself sees the pause.
        KeyDecoder untimed;
        untimed.feed(noise, 0);
        untimed.feed(key, 2 * KeyDecoder::kEscapeWait);
        EXPECT_EQ(drain(untimed), Keys{key}) << key;
    }
}

// Within the wait the rest of the noise is still swallowed, however it is
// split.
TEST(KeyDecoderNoise, TheRestOfTheNoiseWithinTheWaitIsSwallowed) {
    KeyDecoder decoder;
    decoder.feed("\x1b[" + std::string(40, '1'), 0);
    decoder.feed("2;3", 10);
    decoder.feed("~x", 20);
    EXPECT_EQ(drain(decoder), Keys{"x"});
}

}  // namespace
}  // namespace tollog::terminal
