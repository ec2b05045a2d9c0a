#pragma once

#include <vector>

namespace keel::platform {

// Something the engine advances once per frame without a scene object: web
// requests, bundle and asset loads, scene loads.
class Pollable {
public:
    virtual ~Pollable();
    // Advances the work; returns true once it needs no more polling.
    virtual bool poll() = 0;
};

// Polls every registered Pollable once per frame, at the start of the frame
// (the World calls pump() right after the clock). A Pollable that finishes, or
// is destroyed, leaves the list. An exception out of poll() is logged as an
// error line and the pump goes on with the rest; the item stays, to be polled
// again next frame (a poll that serves many operations, like the web
// multiplexer's, then finishes the rest of its work).
class AsyncPump {
public:
    static AsyncPump& shared();

    void add(Pollable* item);
    void remove(Pollable* item);
    void pump();
    std::size_t size() const;

private:
    std::vector<Pollable*> items_;
    bool pumping_ = false;
};

}  // namespace keel::platform
