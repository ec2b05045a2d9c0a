/*
 * Feeds UpdateRunReport a scripted downloader with hand-picked times in seconds and compares the
 * log lines. An observe call passes the current run, or null when there is none, and the report
 * logs what is new since the calls before. A run ends when null or another run arrives, so that
 * later call logs its summary: an info when done, an error when stopped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "scripted_downloader.h"
#include "startup/update_run_report.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

TEST(UpdateRunReportTest, CountThenEachFurtherTenthThenOneSummary) {
    CapturingLogSink log;
    UpdateRunReport report;
    auto run = std::make_shared<ScriptedDownloader>();
    // With a total of 0 there is no count to report yet, but the clock starts here: the summary's
    // 2.50 s is 3.5 - 1.0.
    run->total = 0;
    report.observe(run, 1.0);  // the manifest is being fetched
    run->total = 10;
    run->fetched = 0;
    report.observe(run, 1.25);
    // A line comes when progress enters a new tenth: 0.15 gives 10%, 0.19 adds nothing, and 0.45
    // gives 40% without lines for 20% and 30%.
    for (auto [p, fetched, bytes] : {std::tuple{0.05f, 0, 0},
                                     {0.15f, 1, 100},
                                     {0.19f, 1, 100},
                                     {0.45f, 4, 400},
                                     {1.0f, 10, 1000}}) {
        run->value = p;
        run->fetched = fetched;
        run->bytes = static_cast<std::uint64_t>(bytes);
        if (fetched == 1 && run->storedBundles.empty())
            run->storedBundles.push_back({"ui/\nshop", 100});
        report.observe(run, 2.0);
    }
    report.observe(run, 3.5);
    report.observe(nullptr, 3.5);
    report.observe(nullptr, 4.0);
    EXPECT_EQ(log.infos(), (std::vector<std::string>{
                               "update: 10 bundles to fetch",
                               "update: stored ui/\\x0ashop (100 bytes)",
                               "update: 10% (1/10 bundles, 100 bytes)",
                               "update: 40% (4/10 bundles, 400 bytes)",
                               "update: 100% (10/10 bundles, 1000 bytes)",
                               "update: done: 10 bundles, 1000 bytes, 2.50 s",
                           }));
    EXPECT_TRUE(log.errors().empty());
}

TEST(UpdateRunReportTest, FailuresAndAStoppedRunAreErrors) {
    CapturingLogSink log;
    UpdateRunReport report;
    auto run = std::make_shared<ScriptedDownloader>();
    run->fetched = 1;
    report.observe(run, 0.0);
    run->failure = "ui/shop : 404";
    report.observe(run, 0.5);
    // The same failure text seen again adds no line; the changed text at 1.5 does.
    report.observe(run, 1.0);
    run->failure = "ui/shop : cannot write /data/ui/shop";
    report.observe(run, 1.5);
    // The game manager went (a game restart) with the run unfinished.
    report.observe(nullptr, 2.0);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "update: failed: ui/shop : 404",
                                "update: failed: ui/shop : cannot write /data/ui/shop",
                                "update: stopped: 1 of 4 bundles, 0 bytes, 2.00 s",
                            }));
}

TEST(UpdateRunReportTest, AFailedRunEndsWithItsReason) {
    CapturingLogSink log;
    UpdateRunReport report;
    auto run = std::make_shared<ScriptedDownloader>();
    run->fetched = 4;
    report.observe(run, 0.0);
    // Set after the last call that passed the run, so the report must read it from the run it
    // still holds when null comes. All 4 bundles are fetched, yet the error makes the run count as
    // stopped.
    run->error = "the manifest cannot be saved";
    report.observe(nullptr, 1.0);
    EXPECT_EQ(
        log.errors(),
        (std::vector<std::string>{
            "update: stopped: the manifest cannot be saved: 4 of 4 bundles, 0 bytes, 1.00 s"}));
    EXPECT_FALSE(log.contains("update: done: 4 bundles, 0 bytes, 1.00 s"));
}

TEST(UpdateRunReportTest, ANewRunEndsTheLastOneAndStartsItsOwnCount) {
    CapturingLogSink log;
    UpdateRunReport report;
    auto first = std::make_shared<ScriptedDownloader>();
    auto second = std::make_shared<ScriptedDownloader>();
    first->total = 0;
    second->total = 0;
    report.observe(first, 0.0);
    // Passing second closes first after 1.00 s and starts a new clock, which gives 0.50 s at 1.5.
    report.observe(second, 1.0);
    report.observe(nullptr, 1.5);
    EXPECT_EQ(log.infos(), (std::vector<std::string>{"update: done: 0 bundles, 0 bytes, 1.00 s",
                                                     "update: done: 0 bundles, 0 bytes, 0.50 s"}));
}

}  // namespace
// A bundle name is the server's: it may be long and hold a newline.
TEST(UpdateRunReportTest, AFailureFromOutsideStaysOneShortLine) {
    CapturingLogSink log;
    UpdateRunReport report;
    auto run = std::make_shared<ScriptedDownloader>();
    report.observe(run, 0.0);
    run->failure = std::string(5000, 'n') + "\nE [1] forged : 404";
    report.observe(run, 0.5);
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    // The text has over 5000 characters, so it is cut in the middle: its start and end survive,
    // with the newline written out as \x0a.
    EXPECT_LE(errors[0].size(), 400u);
    EXPECT_TRUE(errors[0].starts_with("update: failed: nnn")) << errors[0];
    EXPECT_TRUE(errors[0].ends_with("\\x0aE [1] forged : 404")) << errors[0];
}

}  // namespace keel::test
