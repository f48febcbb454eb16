#pragma once

#include <string>

#include "terminal/keys/key_source.hpp"
#include "terminal/painting/screen_sink.hpp"

namespace tollog::bench {

// A screen that shows nothing and a keyboard that never has a key: the
// console's own work alone.
class NullScreen : public terminal::ScreenSink, public terminal::KeySource {
public:
    void changed(const terminal::Frame&) override {}
    void flush(const terminal::Frame&) override {}
    void bell() override {}
    std::string poll() override { return {}; }
    void wait() override {}
    void discard_typed() override {}
};

}  // namespace tollog::bench
