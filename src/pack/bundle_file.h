#pragma once

#include <cstdint>
#include <span>

#include "pack/bundle_spec.h"
#include "platform/bundle/hash128.h"

namespace keel::pack {

// Where written bytes go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

// A sink that keeps the bytes.
class MemorySink final : public ByteSink {
public:
    void write(std::span<const std::uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// Writes the container bytes of a bundle to out: the platform's bundle
// format, byte for byte what platform::BundleWriter builds from the same
// assets (entries sorted by name, data back to back in that order). Each
// source file is read while it is written, one buffer at a time, so a bundle
// is never held in memory whole. Returns platform::contentHash of the bytes
// written. The assets' names must be unique ignoring case (BundleSpec says
// so); throws PackFailure when a file cannot be read or changed since it was
// listed.
platform::Hash128 writeBundle(const BundleSpec& bundle, ByteSink& out);

}  // namespace keel::pack
