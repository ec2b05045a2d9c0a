/*
 * Exercises PreloadDic, a map from string to 16-bit integer, as Lua scripts see it and as C++
 * receives it. The fixture registers the class, fills a global map d with two entries and binds
 * Manager.take, which copies a map passed by a script into a C++ member. The tests then build,
 * read, change and enumerate maps by script and compare results or error texts. Insertion order
 * matters throughout, since key lists, value lists and C++ iteration are compared in sequence.
 */
#include <memory>
#include <string>
#include <vector>

#include "lua_fixture.h"
#include "platform/lua/preload_dic.h"

namespace keel::platform {
namespace {

class PreloadDics : public testing::LuaFixture {
protected:
    PreloadDics() {
        registerPreloadDic(vm.classes());
        // The function captures the fixture and assigns the map, so a test can inspect taken after
        // the script call has returned.
        LibraryBinder(vm.classes(), "Manager").function("take", [this](const PreloadDic& d) {
            taken = d;
        });
        // The two entries go in by different methods, and their order, core before scenes/start,
        // is what the tests of Keys, Values and enumeration expect.
        run("d = PreloadDic.New() d:set_Item('core', 1) d:Add('scenes/start', 0)");
    }

    PreloadDic taken;
};

TEST_F(PreloadDics, NewFormsByCountAndType) {
    const char* made[] = {"PreloadDic.New(4)",         "PreloadDic.New(4, 'ordinal')",
                          "PreloadDic.New('ordinal')", "PreloadDic.New(nil)",
                          "PreloadDic.New(d)",         "PreloadDic.New(d, 'ordinal')"};
    for (const char* expression : made) {
        SCOPED_TRACE(expression);
        // The expected count is read off the expression itself: those containing "(d" copy the two
        // entries of d, and the others, New(nil) included, start empty.
        EXPECT_EQ(text(std::string("return tostring(") + expression + ".Count)"),
                  std::string(expression).find("(d") != std::string::npos ? "2" : "0");
    }
    // The copy is a map of its own and does not compare equal to its source.
    EXPECT_TRUE(truth("PreloadDic.New(d) ~= d"));
    EXPECT_EQ(errorOf("PreloadDic.New(true)"), "invalid arguments to method: PreloadDic.New");
    EXPECT_EQ(errorOf("PreloadDic.New(-1)"), "capacity must not be negative");
    EXPECT_EQ(errorOf("PreloadDic.New('case')"),
              "unknown comparer 'case' (PreloadDic compares \"ordinal\")");
}

TEST_F(PreloadDics, MapMembers) {
    EXPECT_EQ(number("return d:get_Item('core')"), 1);
    EXPECT_EQ(number("return d.Count"), 2);
    EXPECT_TRUE(truth("d:ContainsKey('core') and not d:ContainsKey('x')"));
    EXPECT_TRUE(truth("d:ContainsValue(0) and not d:ContainsValue(5)"));
    // TryGetValue returns two results in Lua, the flag and then the value, so the call yields true
    // and 1, joined as "true1".
    EXPECT_EQ(text("local found, v = d:TryGetValue('core', nil) return tostring(found) .. v"),
              "true1");
    // The second argument only fills the place of an out parameter: for a missing key the 7 passed
    // in is dropped and 0 comes back.
    EXPECT_EQ(text("local found, v = d:TryGetValue('x', 7) return tostring(found) .. v"), "false0");
    EXPECT_EQ(text("return table.concat(d.Keys, ',')"), "core,scenes/start");
    EXPECT_EQ(text("return table.concat(d.Values, ',')"), "1,0");
    EXPECT_EQ(text("return d.Comparer"), "ordinal");
    EXPECT_EQ(errorOf("d.Count = 1"), "variable 'Count' of PreloadDic is read-only");
    EXPECT_EQ(errorOf("d:Add('core', 2)"), "the key 'core' is already in the PreloadDic");
    EXPECT_EQ(errorOf("d:get_Item('x')"), "the key 'x' is not in the PreloadDic");
    // Remove reports whether the key was there, so the second call on the same key gives false.
    EXPECT_TRUE(truth("d:Remove('core') and not d:Remove('core')"));
    run("d:Clear()");
    EXPECT_EQ(number("return d.Count"), 0);
}

TEST_F(PreloadDics, IndexedAccessThroughThis) {
    // Plain indexing and d.this reach the same entries; here one overwrites core and the other
    // adds a new key, giving 5 + 3 = 8.
    run("d.this['core'] = 5 d['extra'] = 3");
    EXPECT_EQ(number("return d.this['core'] + d['extra']"), 8);
    EXPECT_TRUE(truth("rawequal(d.this, d)"));
}

TEST_F(PreloadDics, ValuesKeepTheirLow16Bits) {
    // 65537 - 65536 leaves 1, 40000 - 65536 gives -25536, and -1.5 loses its fraction towards
    // zero. The three ways of writing all convert alike.
    run("d:set_Item('a', 65537) d:Add('b', 40000) d['c'] = -1.5");
    EXPECT_EQ(number("return d:get_Item('a')"), 1);
    EXPECT_EQ(number("return d:get_Item('b')"), -25536);
    EXPECT_EQ(number("return d:get_Item('c')"), -1);
}

TEST_F(PreloadDics, EnumeratesASnapshot) {
    // The loop clears the map on its first pass and must still deliver both entries, so the
    // enumerator cannot read from the live map.
    EXPECT_EQ(text(R"(local out = {}
                      for key, value in d:GetEnumerator() do
                          d:Clear()
                          out[#out + 1] = key .. '=' .. value
                      end
                      return table.concat(out, ' '))"),
              "core=1 scenes/start=0");
}

TEST_F(PreloadDics, EntriesKeepTheOrderTheyWereAddedIn) {
    // Overwriting zeta keeps its first place, whereas removing alpha and adding it again moves it
    // behind beta.
    run(R"(o = PreloadDic.New()
           o:Add('zeta', 1) o:set_Item('alpha', 2) o['mid'] = 3 o:Add('beta', 4)
           o:set_Item('zeta', 5)
           o:Remove('alpha') o:Add('alpha', 6))");
    EXPECT_EQ(text(R"(local out = {}
                      for key, value in o:GetEnumerator() do out[#out + 1] = key .. '=' .. value end
                      return table.concat(out, ' '))"),
              "zeta=5 mid=3 beta=4 alpha=6");
    EXPECT_EQ(text("return table.concat(o.Keys, ',')"), "zeta,mid,beta,alpha");
    EXPECT_EQ(text("return table.concat(o.Values, ',')"), "5,3,4,6");
    // Copying a map keeps this order too, rather than sorting or rehashing the keys.
    EXPECT_EQ(text("return table.concat(PreloadDic.New(o).Keys, ',')"), "zeta,mid,beta,alpha");
    EXPECT_EQ(number("return o:get_Item('beta') + o.this['mid']"), 7);
    EXPECT_FALSE(truth("o:ContainsKey('gamma')"));

    run("Manager.take(o)");
    std::vector<std::string> keys;
    for (const auto& [key, value] : taken)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "mid", "beta", "alpha"}));
}

TEST_F(PreloadDics, SerialisationMembers) {
    EXPECT_EQ(errorOf("d:OnDeserialization(nil)"), "<no error>");
    EXPECT_EQ(errorOf("d:OnDeserialization(d)"), "<no error>");
    EXPECT_EQ(number("return d.Count"), 2) << "OnDeserialization leaves the map as it is";
    EXPECT_EQ(errorOf("d:GetObjectData({}, nil)"),
              "PreloadDic.GetObjectData: a PreloadDic cannot be serialised from scripts");
    // The colon call passes d itself, which is the one argument counted in the message.
    EXPECT_EQ(errorOf("d:GetObjectData()"), "no overload for method takes '1' arguments");
}

TEST_F(PreloadDics, CxxCallersReceiveTheMap) {
    run("Manager.take(d)");
    EXPECT_EQ(taken.get("core"), 1);
    EXPECT_EQ(taken.get("scenes/start"), 0);
    EXPECT_EQ(taken.size(), 2u);
}

}  // namespace
}  // namespace keel::platform
