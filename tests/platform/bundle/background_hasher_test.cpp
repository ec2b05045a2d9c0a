/*
 * Checks that hashing on a background worker gives the same result as contentHash() over the whole
 * body, however the body is split. Bytes go in through update(), and finish() returns the hash and
 * leaves the hasher ready for a new body. Several hashers share one worker, so the tests also
 * interleave them from several threads and drop some before they finish.
 */
#include "platform/bundle/background_hasher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/bundle/hash128.h"

namespace keel::platform {
namespace {

// Repeatable test bytes: index 7 with seed 1 gives 917 + 1 + 1 = 919, masked to 151. Without i / 7
// the pattern would repeat every 256 bytes, and misplaced parts could go unnoticed.
std::vector<std::uint8_t> sample(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131 + i / 7 + seed) & 0xFF);
    return bytes;
}

// The last part may be shorter: 2,000,000 bytes in parts of 65,536 make 30 full parts and one of
// 33,920. part must not be 0, or the loop would never end.
void feed(BackgroundHasher& hasher, std::span<const std::uint8_t> bytes, std::size_t part) {
    for (std::size_t at = 0; at < bytes.size(); at += part)
        hasher.update(bytes.subspan(at, std::min(part, bytes.size() - at)));
}

// The parts are copied: the caller reuses its buffer at once, as a download
// does with each part it receives.
TEST(BackgroundHasher, PartsHashAsTheWholeAndFinishStartsOver) {
    const std::vector<std::uint8_t> bytes = sample(100'000, 1);
    BackgroundHasher hasher;
    for (std::size_t part : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                             std::size_t{16384}, bytes.size()}) {
        SCOPED_TRACE(part);
        std::vector<std::uint8_t> buffer(part);
        for (std::size_t at = 0; at < bytes.size(); at += part) {
            const std::size_t n = std::min(part, bytes.size() - at);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, buffer.begin());
            hasher.update(std::span(buffer).first(n));
            // A hasher that kept the span instead of a copy would now read 0xEE and give a wrong
            // hash.
            std::fill(buffer.begin(), buffer.end(), 0xEE);
        }
        EXPECT_EQ(hasher.finish(), contentHash(bytes));
    }
    // Nothing was added since the last finish(), so this is the hash of no bytes; leftovers from
    // the rounds above would change it.
    EXPECT_EQ(hasher.finish().toString(), "d41d8cd98f00b204e9800998ecf8427e");
    const std::string_view abc = "abc";
    hasher.update(std::span(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()));
    EXPECT_EQ(hasher.finish(), contentHash(abc));
}

// More than maxPending arrives before the worker catches up, and single parts
// larger than it: update() waits rather than holding more.
TEST(BackgroundHasher, BodiesLargerThanWhatMayWaitHashWhole) {
    const std::vector<std::uint8_t> bytes = sample(3 * BackgroundHasher::maxPending + 12345, 2);
    BackgroundHasher hasher;
    feed(hasher, bytes, 256 * 1024);
    EXPECT_EQ(hasher.finish(), contentHash(bytes));
    // Each full part alone exceeds the limit, so update() must accept it once nothing else waits,
    // or it would block for ever.
    feed(hasher, bytes, BackgroundHasher::maxPending + 1);
    EXPECT_EQ(hasher.finish(), contentHash(bytes));
}

// Six downloads at once, fed from several threads, share the one worker.
TEST(BackgroundHasher, HashersTakeTurnsAndKeepTheirOwnBytes) {
    constexpr int kHashers = 6;
    std::vector<std::vector<std::uint8_t>> bodies;
    for (int i = 0; i < kHashers; ++i)
        bodies.push_back(sample(200'000 + 1000 * static_cast<std::size_t>(i), 10 + i));
    std::vector<BackgroundHasher> hashers(kHashers);
    std::vector<Hash128> results(kHashers);
    {
        // The jthreads join when this block ends, so every result is written before it is read
        // below. Each thread uses just its own index, so the vectors need no lock.
        std::vector<std::jthread> feeders;
        for (int i = 0; i < kHashers; ++i)
            feeders.emplace_back([&, i] {
                feed(hashers[i], bodies[i], 1000 + 3 * static_cast<std::size_t>(i));
                results[i] = hashers[i].finish();
            });
    }
    for (int i = 0; i < kHashers; ++i)
        EXPECT_EQ(results[i], contentHash(bodies[i])) << i;
}

// A download given up half-way drops its hasher with parts still waiting.
TEST(BackgroundHasher, AHasherDroppedWithWaitingPartsLeavesTheOthersRight) {
    const std::vector<std::uint8_t> bytes = sample(2'000'000, 3);
    BackgroundHasher kept;
    for (int i = 0; i < 20; ++i) {
        // Destroyed at the end of each round without finish(), while kept goes on collecting 100
        // bytes a round, 2,000 in all.
        BackgroundHasher dropped;
        feed(dropped, bytes, 64 * 1024);
        kept.update(std::span(bytes).first(100));
    }
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < 20; ++i)
        expected.insert(expected.end(), bytes.begin(), bytes.begin() + 100);
    EXPECT_EQ(kept.finish(), contentHash(expected));
}

}  // namespace
}  // namespace keel::platform
