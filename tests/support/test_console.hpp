#pragma once

#include "screenkit/console.hpp"
#include "support/scripted_keyboard.hpp"

namespace tollog::testing {

// A console on a screen nobody watches and a keyboard that types a script:
// a fresh one per test case.
struct TestConsole {
    explicit TestConsole(std::vector<std::string> script = {}) : keys(std::move(script)) {}

    NullSink sink;
    ScriptedKeyboard keys;
    screenkit::Console con{sink, keys};
};

}  // namespace tollog::testing
