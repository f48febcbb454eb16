#pragma once

#include <string>

namespace tollog::terminal {

// The keyboard, in the form the PC gave it: one character for an ordinary
// key, code 0 followed by the scan code for an extended key.
class KeySource {
public:
    virtual ~KeySource() = default;

    // The next waiting key, or the empty text at once when none is waiting.
    virtual std::string poll() = 0;

    // Blocks until a key may be waiting (or a signal or a due repaint needs
    // the program), so that loops on poll() do not spin the processor.
    virtual void wait() = 0;

    // Throws away every key typed so far and not yet taken.
    virtual void discard_typed() = 0;
};

}  // namespace tollog::terminal
