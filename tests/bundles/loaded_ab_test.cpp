/*
 * Pins down how a LoadedAB record expires. A reference holds it, the last release starts a
 * countdown from StayTime, and TickAlived runs that down and returns false once it is used up. The
 * records have a null bundle, so only the counting is tested.
 */
#include <gtest/gtest.h>

#include "bundles/loaded_ab.h"

namespace keel {
namespace {

// StayTime is static, so the destructor puts it back however the test ends.
struct StayTimeGuard {
    ~StayTimeGuard() { LoadedAB::StayTime = 5.0f; }
};

TEST(LoadedABTest, NewRecordHasRunOutAndTicksNothing) {
    StayTimeGuard guard;
    LoadedAB record("core", nullptr);
    EXPECT_EQ(record.Ref(), 0);
    EXPECT_TRUE(record.unloadMode());
    EXPECT_FALSE(record.hasContent());
    EXPECT_FALSE(record.TickAlived(0.0f));
    EXPECT_EQ(record.timeLeft(), 0.0f);
}

TEST(LoadedABTest, ReferenceCountDrivesTheCountdown) {
    StayTimeGuard guard;
    LoadedAB record("core", nullptr);
    record.SetRef(1);
    EXPECT_TRUE(record.TickAlived(100.0f)) << "a held record is alive, countdown untouched";
    EXPECT_EQ(record.timeLeft(), 0.0f);
    record.SetRef(0);
    EXPECT_EQ(record.timeLeft(), 5.0f) << "the last reference going restarts the countdown";
    EXPECT_TRUE(record.TickAlived(2.5f));
    record.SetRef(-1);
    EXPECT_EQ(record.Ref(), 0);
    EXPECT_EQ(record.timeLeft(), 2.5f) << "a release beyond 0 does not restart";
    // 5 - 2.5 leaves 2.5, and this tick takes it to exactly 0, which already counts as expired.
    EXPECT_FALSE(record.TickAlived(2.5f));
    EXPECT_FALSE(record.TickAlived(1.0f));
    EXPECT_EQ(record.timeLeft(), 0.0f) << "a run-out countdown no longer changes";
}

TEST(LoadedABTest, StayTimeChangesApplyAtTheNextRestart) {
    StayTimeGuard guard;
    LoadedAB record("core", nullptr);
    record.ResetTime();
    // ResetTime copied the old 5 into the record, so this change waits for the next reset.
    LoadedAB::StayTime = 1.0f;
    EXPECT_EQ(record.timeLeft(), 5.0f);
    record.ResetTime();
    EXPECT_EQ(record.timeLeft(), 1.0f);
    LoadedAB::StayTime = 0.0f;
    record.ResetTime();
    EXPECT_FALSE(record.TickAlived(0.0f)) << "stay time 0: expired at once";
}

}  // namespace
}  // namespace keel
