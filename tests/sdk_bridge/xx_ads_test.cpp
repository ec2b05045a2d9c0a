/*
 * Follows an advertisement request from xxAds.show in Lua to the Java fake, and its result back to
 * the Lua function. The first show makes the scene object and calls tq_init directly; with an
 * activity present, tq_show is posted to the UI thread's queue. One function at a time is pending
 * in the static reward_cb, and a "TQCallBack" message delivered by world.step uses it up. The text
 * "0" gives true, and the other texts tried give false.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "sdk_fixture.h"

namespace keel::test {
namespace {

class XxAdsTest : public SdkFixture {
protected:
    XxAdsTest() {
        // Joining text with .. raises an error on nil, so record also demands that a string comes
        // as the second argument.
        run("got = {} function record(ok, text) got[#got + 1] = tostring(ok) .. '/' .. text end");
    }

    // Plays the SDK's part: the message is only queued until the step delivers it. Most tests call
    // this without draining the UI queue, since a result does not depend on tq_show having run.
    void result(const std::string& text) {
        java.sendMessage(AdsConnector::kObjectName, "TQCallBack", text);
        world.step(0.25);
    }
    std::string got() { return text("return table.concat(got, '|')"); }
};

TEST_F(XxAdsTest, TheFirstShowSetsUpOnceAndEveryShowPostsTqShow) {
    EXPECT_EQ(number("return xxAds.type()"), 1);
    run("xxAds.show('a', 'b', 'c', record)");
    EXPECT_EQ(objectsNamed(AdsConnector::kObjectName), 1);
    ASSERT_EQ(adsObjects.size(), 1u);
    const auto init = adsObjects[0]->calls();
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].method, "tq_init");
    EXPECT_EQ(init[0].thread, std::this_thread::get_id());
    EXPECT_EQ(init[0].args[0].asObject(), java.activityRef());
    EXPECT_EQ(init[0].args[1].asString(), AdsConnector::kObjectName);
    EXPECT_EQ(init[0].args[2].asString(), "TQCallBack");
    EXPECT_EQ(init[0].args[3].asString(), "tq");
    EXPECT_EQ(java.heldClassRefs(), 0);

    const std::thread::id ui = drainOnUiThread();
    run("xxAds.show('a', 'b', 'c', record)");
    drainOnUiThread();
    const auto calls = adsObjects[0]->calls();
    ASSERT_EQ(calls.size(), 3u);
    // Index 0 is tq_init. Both shows send the single text "tq"; the 'a', 'b' and 'c' given in Lua
    // do not reach Java.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(calls[i].method, "tq_show");
        ASSERT_EQ(calls[i].args.size(), 1u);
        EXPECT_EQ(calls[i].args[0].asString(), "tq");
    }
    // Only the first show is compared with ui, because the second drain ran on another thread.
    EXPECT_EQ(calls[1].thread, ui);
    EXPECT_EQ(adsObjects.size(), 1u);
    EXPECT_EQ(objectsNamed(AdsConnector::kObjectName), 1);
    EXPECT_EQ(number("return xxAds.type()"), 1);
}

TEST_F(XxAdsTest, ZeroIsARewardAndEachResultCallsThePendingFunctionOnce) {
    run("xxAds.show('a', 'b', 'c', record)");
    result("0");
    result("0");
    EXPECT_EQ(got(), "true/") << "once, with true and the empty text";

    // The match is on the exact text: "00" and " 0" would equal zero if parsed as numbers, but
    // they count as no reward.
    for (const char* text : {"1", "00", "ok", "", " 0"}) {
        SCOPED_TRACE(text);
        // Each round needs a new show, because the previous result used up the pending function.
        run("got = {} xxAds.show('a', 'b', 'c', record)");
        result(text);
        EXPECT_EQ(got(), "false/");
    }
}

TEST_F(XxAdsTest, ALaterShowReplacesThePendingFunction) {
    // The replaced function is dropped silently; it is not even called with false.
    run("xxAds.show('a', 'b', 'c', function() got[#got + 1] = 'first' end) "
        "xxAds.show('a', 'b', 'c', record)");
    result("0");
    EXPECT_EQ(got(), "true/");
}

TEST_F(XxAdsTest, AShowInsideTheRewardFunctionKeepsItsOwnFunction) {
    // The pending function has to be taken out before it is called, or clearing it afterwards
    // would lose the one set by the inner show. Here "0" calls the first function with true, which
    // stores record, and "1" then calls record with false.
    run("xxAds.show('a', 'b', 'c', function(ok) got[#got + 1] = 'first ' .. tostring(ok) "
        "xxAds.show('a', 'b', 'c', record) end)");
    result("0");
    result("1");
    EXPECT_EQ(got(), "first true|false/");
}

TEST_F(XxAdsTest, AFailedSetUpLeavesNoObjectAndTheNextShowStartsAgain) {
    initError = "no ads today";
    EXPECT_EQ(errorOf("xxAds.show('a', 'b', 'c', record)"),
              "java.lang.IllegalStateException: no ads today");
    // The count is taken after a frame, so the object need not vanish within the failing call
    // itself.
    world.step(0.25);
    EXPECT_EQ(objectsNamed(AdsConnector::kObjectName), 0) << "no orphan object";
    EXPECT_FALSE(xxAds::g_ads);
    // The function passed to the failed show is dropped too, so the later "0" finds nothing to
    // call.
    EXPECT_FALSE(xxAds::reward_cb.alive());
    EXPECT_EQ(java.heldClassRefs(), 0);
    result("0");
    EXPECT_EQ(got(), "");

    initError.clear();
    run("xxAds.show('a', 'b', 'c', record)");
    EXPECT_EQ(objectsNamed(AdsConnector::kObjectName), 1);
    ASSERT_EQ(adsObjects.size(), 2u);
    drainOnUiThread();
    EXPECT_EQ(adsObjects[1]->callNames(), (std::vector<std::string>{"tq_init", "tq_show"}));
    result("0");
    EXPECT_EQ(got(), "true/");
}

TEST_F(XxAdsTest, WithoutAnActivityNothingIsShownAndTheFunctionWaits) {
    // Unlike Pay without a set-up, show reports no failure here: tq_init runs, nothing is posted,
    // and the function stays pending until a result arrives.
    java.setCurrentActivity(nullptr);
    run("xxAds.show('a', 'b', 'c', record)");
    EXPECT_EQ(java.uiThread().pending(), 0u);
    EXPECT_EQ(adsObjects.at(0)->callNames(), std::vector<std::string>{"tq_init"});
    result("0");
    EXPECT_EQ(got(), "true/");
}

TEST_F(XxAdsTest, APendingFunctionOfADisposedVmIsSkipped) {
    run("xxAds.show('a', 'b', 'c', record)");
    // The table got went away with the old VM, so the test checks the function handle and the log
    // instead.
    startVm();
    result("0");
    EXPECT_FALSE(xxAds::reward_cb.alive());
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(XxAdsTest, ShowTakesThreeTextsAndAFunction) {
    // These are plain functions called with a dot, so the reported count has no hidden self
    // argument.
    EXPECT_EQ(errorOf("xxAds.show('a', 'b', 'c')"), "no overload for method takes '3' arguments");
    EXPECT_EQ(errorOf("xxAds.show('a', 'b', 'c', record, 1)"),
              "no overload for method takes '5' arguments");
    // For wrong types only the fact of an error is checked, not its wording.
    EXPECT_NE(errorOf("xxAds.show('a', 'b', {}, record)"), "<no error>");
    EXPECT_NE(errorOf("xxAds.show('a', 'b', 'c', 'd')"), "<no error>");
    EXPECT_TRUE(adsObjects.empty());
    EXPECT_EQ(errorOf("xxAds.type(1)"), "no overload for method takes '1' arguments");
}

}  // namespace
}  // namespace keel::test
