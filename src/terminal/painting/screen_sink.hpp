#pragma once

#include "terminal/painting/frame.hpp"

namespace tollog::terminal {

// Where the console layer's picture goes. The real terminal paints changed
// cells; tests use a sink that does nothing and read the frame themselves.
class ScreenSink {
public:
    virtual ~ScreenSink() = default;

    // The frame has changed. Called after every console operation, so it has
    // to be cheap: a sink may paint now or at a later, throttled moment.
    virtual void changed(const Frame& frame) = 0;

    // A key wait follows: whatever is not on the screen yet must be now.
    virtual void flush(const Frame& frame) = 0;

    // The PC speaker: sounded with the next paint.
    virtual void bell() = 0;
};

}  // namespace tollog::terminal
