/*
 * Drives ABManager through a simulated world in steps of a quarter second, against bundles packed
 * into a temporary folder. A typical test packs its bundles, calls start(), requests loads and
 * steps until they appear in loaded(). A loaded bundle becomes finished only when it is asked for
 * through GetABSync or GetFinishedAB with its dependencies present, and that is when those
 * dependencies gain references. The later checks on use counts, stay times, life values and
 * releases build on this difference, so the order of load, get and release calls matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bundle_fixture.h"
#include "bundles/ab_ref.h"
#include "platform/log/log.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

class ABManagerTest : public BundleFixture {
protected:
    // True when each name is in loaded(), which says nothing about being finished. Tests that need
    // reference counts or stay times call GetABSync afterwards.
    bool loadedAll(ABManager& m, const std::vector<std::string>& names) {
        for (const auto& n : names) {
            if (!m.loaded().contains(n))
                return false;
        }
        return true;
    }
};

TEST_F(ABManagerTest, WithoutManifestEveryLoadLogsAndStartsNothing) {
    // Created before start() so that messages logged during the start are captured as well.
    CapturingLogSink log;
    ABManager& m = start();  // no packaged manifest at all
    EXPECT_FALSE(m.Manifest());
    m.LoadAssetBundle("core");
    EXPECT_FALSE(m.isLoading("core"));
    EXPECT_TRUE(log.contains("Please initialize AssetBundleManifest before load asset"));
}

TEST_F(ABManagerTest, SecondInitCreatesNothingAndKeepsTheManifest) {
    pack({{"core", {}, {}}});
    ABManager& m = start();
    auto manifest = m.Manifest();
    // Init runs as a task on the host object, so it needs steps before its effect, or the lack of
    // one, can be seen.
    world.startTask(host, ABManager::Init(false));
    steps(3);
    EXPECT_EQ(ABManager::Active.get(), &m);
    EXPECT_EQ(m.Manifest(), manifest);
}

TEST_F(ABManagerTest, TwoRequestsInOneFrameStartOneLoad) {
    pack({{"core", {}, {{"assets/lua_ab/main.bytes", "print(1)"}}}});
    ABManager& m = start();
    // The two requests differ in case and in the form of the asset name, yet must meet in one
    // bundle and one asset: bundle names ignore case, and "main" finds assets/lua_ab/main.bytes.
    auto a = m.LoadAssetAsync("CORE", "assets/lua_ab/main.bytes", platform::AssetType::Text);
    auto b = m.LoadAssetAsync("core", "main", platform::AssetType::Text);
    EXPECT_TRUE(m.isLoading("core"));
    EXPECT_FALSE(a->isDone());
    EXPECT_EQ(a->Progress(), 0.0f);
    EXPECT_FALSE(a->GetAsset());
    ASSERT_TRUE(stepUntil([&] { return a->isDone() && b->isDone(); }));
    EXPECT_EQ(m.loaded().size(), 1u);
    EXPECT_EQ(a->Progress(), 1.0f);
    auto text = a->GetAsset<platform::TextAsset>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "print(1)");
    // Compares the pointers, so both operations must hand out the same asset object and not equal
    // copies.
    EXPECT_EQ(b->GetAsset(), a->GetAsset());
    EXPECT_EQ(m.usedCount("core"), 2) << "each operation counts one use";
}

TEST_F(ABManagerTest, DependenciesGetOneReferencePerFinishedDependent) {
    pack({{"a", {}, {}}, {"b", {}, {}}, {"x", {"a", "b"}, {}}, {"y", {"a"}, {}}});
    ABManager& m = start();
    m.LoadAssetBundle("x");
    m.LoadAssetBundle("y");
    ASSERT_TRUE(stepUntil([&] { return loadedAll(m, {"a", "b", "x", "y"}); }));
    // Asking for x finishes it and gives a and b one reference each. Asking for y then raises only
    // a, to 2, because b is not among its dependencies.
    ASSERT_TRUE(m.GetFinishedAB("x"));
    EXPECT_EQ((*m.loaded().find("a"))->Ref(), 1);
    EXPECT_EQ((*m.loaded().find("b"))->Ref(), 1);
    ASSERT_TRUE(m.GetFinishedAB("y"));
    EXPECT_EQ((*m.loaded().find("a"))->Ref(), 2);
    EXPECT_FALSE(m.finished().contains("a")) << "a pure dependency is never finished";
}

TEST_F(ABManagerTest, FailedLoadsEndOperationsWithoutAssetAndCallTheHookOnceAfterTheScan) {
    pack({{"good", {}, {}}, {"broken", {}, {}}});
    // Two ways to fail: broken exists but is no bundle, while good is listed in the manifest and
    // has no file.
    writeFile(folders_.packaged + "/broken", platform::Bytes{'n', 'o', 'p', 'e'});
    std::filesystem::remove(folders_.packaged + "/good");
    ABManager& m = start();
    std::vector<std::string> calls;
    // The hook asks for good on every call, including the one that reports good itself as failed.
    m.onLoadFailed = [&](const std::string& name, const std::string& reason) {
        calls.push_back(name + ":" + reason);
        // A hook may start loads: it runs outside the manager's scans.
        m.LoadAssetBundle("good");
    };
    auto broken = m.LoadAssetAsync("broken", "x", platform::AssetType::Text);
    ASSERT_TRUE(stepUntil([&] { return broken->isDone(); }));
    // A failed operation still ends at full progress, so a caller has to check the asset to tell
    // failure from success.
    EXPECT_EQ(broken->Progress(), 1.0f);
    EXPECT_FALSE(broken->GetAsset());
    ASSERT_TRUE(stepUntil([&] { return calls.size() >= 2; }));
    // Gives the request made by the second call time to show up. The count must stay at two, so
    // asking again for a bundle that has just failed does not call the hook in a loop.
    steps(3);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "broken:is not a valid asset bundle.");
    // rfind with position 0 tests for a prefix. The rest is the fetch's own error text, so the
    // next check only asks that it is not empty.
    EXPECT_EQ(calls[1].rfind("good:", 0), 0u) << "a missing file fails with the fetch's error text";
    EXPECT_GT(calls[1].size(), std::string("good:").size());
    EXPECT_FALSE(m.GetABSync("broken"));
}

TEST_F(ABManagerTest, FileRouteLoadsThePackagedFile) {
    pack({{"core", {}, {}}});
    ABManager& m = start();
    // Switches to the file route after start(), so only the bundle load goes through it.
    m.setLoadUseWWW(false);
    m.LoadAssetBundle("core");
    ASSERT_TRUE(stepUntil([&] { return m.loaded().contains("core"); }));
    EXPECT_TRUE(m.GetABSync("core"));
}

TEST_F(ABManagerTest, DownloadedCopyIsPreferredOverThePackagedOne) {
    pack({{"core", {}, {{"assets/which.bytes", "packaged"}}}});
    platform::BundleWriter writer("core");
    writer.add("assets/which.bytes", platform::AssetType::Text, std::string_view("downloaded"));
    // Both copies hold the same asset name with different text, so the text read back tells which
    // file was opened.
    writeFile(ResMgr::DownloadPath + "core", writer.build());
    ABManager& m = start();
    for (bool www : {true, false}) {
        // Without this the second pass would find the bundle loaded by the first and never try the
        // file route.
        m.UnLoadAll();
        m.setLoadUseWWW(www);
        auto op = m.LoadAssetAsync("core", "which", platform::AssetType::Text);
        ASSERT_TRUE(stepUntil([&] { return op->isDone(); }));
        ASSERT_TRUE(op->GetAsset<platform::TextAsset>());
        EXPECT_EQ(op->GetAsset<platform::TextAsset>()->text(), "downloaded") << "www=" << www;
    }
}

TEST_F(ABManagerTest, CacheLimitReleasesTheLeastUsedFirst) {
    std::vector<BundleDef> defs;
    std::vector<std::string> names;
    for (int i = 0; i < 31; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "b%02d", i);
        names.push_back(name);
        defs.push_back({name, {}, {}});
    }
    pack(defs);
    ABManager& m = start();
    for (const auto& n : names)
        m.LoadAssetBundle(n);
    ASSERT_TRUE(stepUntil([&] { return loadedAll(m, names); }));
    m.SetStayTime(0.25f);
    // Bundle i is asked for i + 1 times, so the use counts run from 1 for b00 to 31 for b30 and no
    // two are equal. That makes the order of release certain.
    for (int i = 0; i < 31; ++i) {
        for (int k = 0; k <= i; ++k)
            m.GetABSync(names[static_cast<std::size_t>(i)]);
    }
    world.step(0.25);  // every countdown runs out in this frame
    for (int i = 0; i < 31; ++i) {
        // All 31 expire together, one more than the limit of 30. The release drops the 15 least
        // used, b00 to b14, and not just the one in excess, which leaves 16.
        EXPECT_EQ(m.loaded().contains(names[static_cast<std::size_t>(i)]), i >= 15) << names[i];
    }
    world.step(0.25);
    EXPECT_EQ(m.loaded().size(), 16u) << "16 expired cached bundles fit the limit of 30";
}

TEST_F(ABManagerTest, LifeValuesAgainstFrameUpdateReleaseCacheAndUnloadAll) {
    pack({{"zero", {}, {}}, {"one", {}, {}}, {"cached", {}, {}}});
    ABManager& m = start();
    // The upper-case key is looked up below as "zero", so the table's names ignore case too.
    ABLifeTable life{{"ZERO", 0}, {"one", 1}, {"cached", 2}};
    // Passes false and loads the bundles itself; the tests about preloading leave this argument
    // out.
    m.SetABLife(&life, false);
    EXPECT_EQ(*m.lifeOf("zero"), 0);
    EXPECT_EQ(*m.lifeOf("one"), 1);
    EXPECT_EQ(m.lifeOf("cached"), nullptr) << "values other than 0 and 1 are ignored";
    for (const char* n : {"zero", "one", "cached"})
        m.LoadAssetBundle(n);
    ASSERT_TRUE(stepUntil([&] { return loadedAll(m, {"zero", "one", "cached"}); }));
    // Finishes each bundle, so that its countdown can run out in the steps below.
    for (const char* n : {"zero", "one", "cached"})
        m.GetABSync(n);
    m.SetStayTime(0.5f);
    steps(20);  // 5 s: every countdown has run out
    EXPECT_FALSE(m.loaded().contains("zero")) << "life 0 goes as soon as its stay time is out";
    EXPECT_TRUE(m.loaded().contains("one"));
    EXPECT_TRUE(m.loaded().contains("cached")) << "one expired cached bundle fits the cache";
    // Drops cached bundles regardless of the limit, but not those with life 1; these go with
    // UnLoadAll.
    m.ReleaseCache();
    EXPECT_TRUE(m.loaded().contains("one"));
    EXPECT_FALSE(m.loaded().contains("cached"));
    m.UnLoadAll();
    EXPECT_TRUE(m.loaded().empty());
    EXPECT_EQ(*m.lifeOf("one"), 1) << "the life table survives UnLoadAll";
}

TEST_F(ABManagerTest, ReferencesHoldABundleAndUnrefStartsAFreshStayTime) {
    pack({{"core", {}, {}}});
    ABManager& m = start();
    m.RefAB("core");  // not loaded yet: the reference is lost
    m.LoadAssetBundle("core");
    ASSERT_TRUE(stepUntil([&] { return m.loaded().contains("core"); }));
    m.GetABSync("core");
    // Shows that the early RefAB was not kept for later: the count starts at 0 once the bundle is
    // finished.
    EXPECT_EQ((*m.finished().find("core"))->Ref(), 0);
    ABLifeTable life{{"core", 0}};
    m.SetABLife(&life, false);
    m.SetStayTime(0.5f);
    m.RefAB("CORE");
    // Ten steps are 2.5 s, five times the stay time, and life 0 would release the bundle if the
    // reference did not hold it.
    steps(10);
    EXPECT_TRUE(m.loaded().contains("core"));
    m.UnRefAB("core");
    // One more release than there were references: the count must stop at 0 and not turn negative,
    // or a later RefAB would fail to hold the bundle.
    m.UnRefAB("core");
    EXPECT_EQ((*m.finished().find("core"))->Ref(), 0);
    // The stay time of 0.5 s counts from the release, not from the earlier get: after 0.25 s the
    // bundle is still there, after 0.5 s it is gone.
    world.step(0.25);
    EXPECT_TRUE(m.loaded().contains("core"));
    world.step(0.25);
    EXPECT_FALSE(m.loaded().contains("core"));
}

TEST_F(ABManagerTest, ReleasingABundleReleasesItsPureDependencies) {
    pack({{"y", {}, {}}, {"z", {}, {}}, {"x", {"y", "z"}, {}}});
    ABManager& m = start();
    m.LoadAssetBundle("x");
    ASSERT_TRUE(stepUntil([&] { return loadedAll(m, {"x", "y", "z"}); }));
    // Finishing x is what gives y and z their references; releasing x takes them back, and both go
    // within the same ReleaseCache call.
    m.GetABSync("x");
    m.ReleaseCache();
    EXPECT_TRUE(m.loaded().empty());
}

TEST_F(ABManagerTest, DependencyReleasedWhileItsDependentLoadsIsLoadedAgain) {
    pack({{"a", {}, {}}, {"x", {"a"}, {}}});
    ABManager& m = start();
    m.LoadAssetBundle("a");
    ASSERT_TRUE(stepUntil([&] { return m.loaded().contains("a"); }));
    // Makes a a finished bundle without references, which ReleaseCache may drop. The loading x
    // does not protect it, since a dependent takes its references only when it finishes.
    m.GetABSync("a");
    m.LoadAssetBundle("x");  // a is loaded: only x starts
    m.ReleaseCache();        // a goes while x still loads
    EXPECT_FALSE(m.loaded().contains("a"));
    ASSERT_TRUE(stepUntil([&] { return m.loaded().contains("x"); }));
    // x itself is loaded, but it cannot finish while a is gone, so the result is null until a is
    // back.
    EXPECT_FALSE(m.GetFinishedAB("x"));
    // Asks again as the world steps, as a caller would, until a has been loaded anew. The repeated
    // attempts must leave exactly one reference on a.
    ASSERT_TRUE(stepUntil([&] { return m.GetFinishedAB("x") != nullptr; }));
    EXPECT_EQ((*m.loaded().find("a"))->Ref(), 1);
}

TEST_F(ABManagerTest, PreloadReportsDoneOnceTheResidentBundleIsFinished) {
    pack({{"scenes/start", {}, {}}, {"core", {}, {}}});
    ABManager& m = start();
    ABLifeTable first{{"scenes/start", 1}};
    m.SetABLife(&first);
    EXPECT_FALSE(m.IsPreloadDone());
    ABLifeTable second{{"core", 1}};
    m.SetABLife(&second);  // dropped: a preload runs
    // The call's life values are taken over even though its preload is dropped; core is therefore
    // never loaded, as the last check shows.
    EXPECT_EQ(*m.lifeOf("core"), 1);
    ASSERT_TRUE(stepUntil([&] { return m.IsPreloadDone(); }));
    EXPECT_TRUE(m.finished().contains("scenes/start"));
    EXPECT_FALSE(m.loaded().contains("core"));
}

TEST_F(ABManagerTest, UnloadAllEndsARunningPreloadInItsNextStepsNotAtOnce) {
    pack({{"scenes/start", {}, {}}});
    ABManager& m = start();
    ABLifeTable life{{"scenes/start", 1}};
    m.SetABLife(&life);
    // Drops the bundles at once, while the preload's own task only notices on its next step. Until
    // then it counts as running and blocks a new preload.
    m.UnLoadAll();
    EXPECT_FALSE(m.IsPreloadDone()) << "the preload has not stepped since";
    ABLifeTable other{{"other", 1}};
    m.SetABLife(&other);  // dropped: the forced preload has not ended yet
    world.step(0.25);
    EXPECT_TRUE(m.IsPreloadDone());
    // The dropped request is not kept for later either: the end of the first preload does not
    // start it.
    EXPECT_FALSE(m.isLoading("other"));
}

// Asks for a second preload from its frame update, which runs after the
// manager's, in the frame in which the first preload is found done.
class SecondPreload : public platform::Component {
public:
    ABLifeTable life{{"later", 1}};
    // Limits the component to one request, since the condition in Update becomes true again when
    // the second preload ends.
    bool asked = false;

protected:
    void Update() override {
        ABManager* m = ABManager::Active.get();
        // Active can be null when there is no manager, so it is checked before use.
        if (!asked && m && m->IsPreloadDone()) {
            m->SetABLife(&life);
            asked = true;
        }
    }
};

TEST_F(ABManagerTest, AnEndedPreloadNeverMarksANewerOneDone) {
    pack({{"first", {}, {}}, {"later", {}, {}}});
    ABManager& m = start();
    ABLifeTable life{{"first", 1}};
    m.SetABLife(&life);
    // Created after start(), so the manager is already in the world when this component is added.
    SecondPreload& second = world.createObject("second").addComponent<SecondPreload>();
    ASSERT_TRUE(stepUntil([&] { return second.asked; }));
    EXPECT_FALSE(m.finished().contains("later"));
    // If the first task marked the shared state done without checking whose preload it is, this
    // would read true although "later" has not been loaded.
    EXPECT_FALSE(m.IsPreloadDone()) << "the first preload's task stepped after the second began";
    ASSERT_TRUE(stepUntil([&] { return m.IsPreloadDone(); }));
    EXPECT_TRUE(m.finished().contains("later"));
}

TEST_F(ABManagerTest, UnloadAllEndsWaitingOperationsAndKeepsUseCounts) {
    pack({{"core", {}, {}}});
    ABManager& m = start();
    m.LoadAssetBundle("core");
    ASSERT_TRUE(stepUntil([&] { return m.loaded().contains("core"); }));
    m.GetABSync("core");
    m.setLoadUseWWW(false);
    // No step runs between this request and UnLoadAll, so the operation is certain to be still
    // waiting.
    auto waiting = m.LoadAssetAsync("other", "x", platform::AssetType::Text);
    m.UnLoadAll();
    EXPECT_TRUE(waiting->isDone());
    EXPECT_EQ(waiting->Progress(), 1.0f);
    EXPECT_FALSE(waiting->GetAsset());
    EXPECT_FALSE(m.GetABSync("core"));
    // The count stays at 1: unloading does not reset it, and the get just above, which returned
    // null, adds no use.
    EXPECT_EQ(m.usedCount("core"), 1);
    steps(3);  // the dropped file load finishes nowhere
    EXPECT_TRUE(m.loaded().empty());
    // Asks the platform and not the manager, so a bundle dropped from the tables but still held
    // open would be noticed.
    EXPECT_FALSE(platform::AssetBundle::isNameLoaded("core"));
}

TEST_F(ABManagerTest, UpdateManifestUnloadsResidentBundlesAndEmptiesTheLifeTable) {
    pack({{"core", {}, {}}});
    ABManager& m = start();
    ABLifeTable life{{"core", 1}};
    m.SetABLife(&life);
    ASSERT_TRUE(stepUntil([&] { return m.IsPreloadDone(); }));
    // Even the same manifest again causes the full unload, including bundles with life 1. Unlike
    // UnLoadAll, it also clears the life table.
    ABManager::UpdateManifest(m.Manifest());
    EXPECT_TRUE(m.loaded().empty());
    EXPECT_EQ(m.lifeOf("core"), nullptr);
}

TEST_F(ABManagerTest, DumpWritesItsTablesInTheirOrder) {
    pack({{"a", {}, {}}, {"core", {"a"}, {}}});
    ABManager& m = start();
    m.LoadAssetBundle("core");
    ASSERT_TRUE(stepUntil([&] { return loadedAll(m, {"a", "core"}); }));
    // With a stay time of 0 the finished core is already expired when dumped, hence "alived =
    // False". Its dependency a is never finished and so has no countdown that ran out.
    m.SetStayTime(0.0f);
    m.GetABSync("core");
    // Starts capturing only now, because infos() is compared as a whole and earlier messages would
    // break the match.
    CapturingLogSink log;
    m.Dump();
    EXPECT_EQ(log.infos(), (std::vector<std::string>{
                               "=========== finish ab ===========", "core",
                               "=========== loaded ab ===========", "core  ref = 0 alived = False",
                               "a  ref = 1 alived = True",
                               "=========== deps ab ===========", "core  deps : a"}));
}

TEST_F(ABManagerTest, CorruptSavedManifestIsDeletedAndThePackagedOneUsed) {
    pack({{"core", {}, {}}});
    std::filesystem::create_directories(ResMgr::DownloadPath);
    // Three bytes that cannot be decoded as a manifest. The file must go, or each later start
    // would stumble over it again.
    writeFile(ResMgr::DownloadPath + "ab", platform::Bytes{1, 2, 3});
    CapturingLogSink log;
    ABManager& m = start();
    EXPECT_TRUE(m.Manifest());
    EXPECT_FALSE(std::filesystem::exists(ResMgr::DownloadPath + "ab"));
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(ABManagerTest, SavedManifestThatCannotBeReadIsKeptAndThePackagedOneUsed) {
    pack({{"core", {}, {}}});
    // A valid saved manifest, unlike the one in the test before. Its additional bundle "extra"
    // shows which of the two manifests was taken.
    const platform::Bytes saved = ResMgr::encodeByte(
        platform::buildManifestBundle("manifest", {{"core", {}, {}}, {"extra", {}, {}}}), -1);
    writeFile(ResMgr::DownloadPath + "ab", saved);
    // The file is there, but its URL reads from a folder without it.
    ResMgr::DownloadURL = ResMgr::PathToUrl(temp_.path() + "/elsewhere/");
    CapturingLogSink log;
    ABManager& m = start();
    ASSERT_TRUE(m.Manifest());
    EXPECT_FALSE(m.Manifest()->contains("extra")) << "the packaged manifest";
    // A failed read does not prove the file bad, so it must stay byte for byte; only a file that
    // was read and found corrupt is deleted.
    EXPECT_EQ(platform::readWholeFile(ResMgr::DownloadPath + "ab"), saved);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("not read"), std::string::npos) << log.errors()[0];
}

TEST_F(ABManagerTest, SceneOperationLoadsTheSceneOutOfItsBundle) {
    platform::BundleWriter writer("scenes/start");
    writer.add("scenes/start.scene", platform::AssetType::Scene,
               std::string_view(R"({"name":"start","objects":[{"name":"from-bundle"}]})"));
    // Writes a packaged manifest without bundles, which is replaced below. The scene bundle is
    // built by hand because its asset has the type Scene.
    pack({});
    // Rewrite the manifest with the scene bundle in it.
    platform::Bytes bytes = writer.build();
    writeFile(folders_.packaged + "/scenes/start", bytes);
    writeFile(
        folders_.packaged + "/YecnWbxwWwSby",
        ResMgr::encodeByte(platform::buildManifestBundle(
                               "manifest", {{"scenes/start", platform::contentHash(bytes), {}}}),
                           -1));
    ABManager& m = start();
    auto op = m.LoadSceneAsync("scenes/start", "scenes/start.scene");
    EXPECT_FALSE(op->isDone());
    ASSERT_TRUE(stepUntil([&] { return op->isDone(); }));
    EXPECT_EQ(op->Progress(), 1.0f);
    EXPECT_NE(world.find("from-bundle"), nullptr);
    // The host object belongs to the scene that was open before, while the manager's own object
    // has to survive the change to go on serving loads.
    EXPECT_EQ(world.find("host"), nullptr) << "single mode replaces the open scenes";
    EXPECT_NE(world.find("ABManager"), nullptr);
}

TEST_F(ABManagerTest, HolderGivesBackOnlyTheReferenceItTook) {
    pack({{"a", {}, {}}, {"b", {}, {}}});
    ABManager& m = start();
    for (const char* n : {"a", "b"})
        m.LoadAssetBundle(n);
    ASSERT_TRUE(stepUntil([&] { return loadedAll(m, {"a", "b"}); }));
    m.GetABSync("a");
    m.GetABSync("b");
    // Looks in finished(), so both bundles must have been asked for with GetABSync first;
    // otherwise there is no entry to dereference.
    auto refOf = [&](const char* n) { return (*m.finished().find(n))->Ref(); };

    platform::SceneObject& obj = world.createObject("holder");
    ABRef& holder = obj.addComponent<ABRef>();
    holder.setAb("a");
    EXPECT_EQ(refOf("a"), 1);
    // Setting the same name again must not take a second reference, since the holder gives back
    // only one.
    holder.setAb("a");
    EXPECT_EQ(refOf("a"), 1);
    holder.setAb("b");
    EXPECT_EQ(refOf("a"), 0);
    EXPECT_EQ(refOf("b"), 1);
    m.RefAB("a");  // someone else's reference
    // Gives back b and names a without taking a reference. Destroying the holder must then leave a
    // at the 1 that RefAB set; a holder that went by name alone would bring it to 0.
    holder.setAb("a", false);
    world.destroy(obj);
    world.step(0.25);
    EXPECT_EQ(refOf("a"), 1) << "the holder never took a reference on a with autoref off";
    EXPECT_EQ(refOf("b"), 0);
}

}  // namespace
}  // namespace keel::test
