// The scripting reference (docs/scripting.md) against the VM the game's
// scripts get: every class, module and member scripts can reach after
// start-up must be listed there, and everything listed there must exist.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"
#include "platform/lua/lua_class_registry.h"
#include "script_host/lua_const.h"
#include "script_host/lua_start.h"
#include "startup/script_classes_install.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

// Entry (full script name) -> its member names.
using Surface = std::map<std::string, std::set<std::string>>;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isName(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!plain)
            return false;
    }
    return true;
}

// The text between the backtick at line[from] and the next one; "" when
// line[from] is no backtick.
std::string leadingCode(const std::string& line, std::size_t from) {
    if (from >= line.size() || line[from] != '`')
        return "";
    const std::size_t end = line.find('`', from + 1);
    return end == std::string::npos ? "" : line.substr(from + 1, end - from - 1);
}

// The member names a list item or table row (after "- " or "| ") names: its
// leading backticked name, or every name of a line of nothing but
// backticked names and commas ("`Began`, `Moved`, `Ended`").
std::vector<std::string> memberNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::string name = leadingCode(text, at);
        if (!isName(name))
            break;
        names.push_back(name);
        at += name.size() + 2;
        if (text.compare(at, 2, ", ") != 0)
            break;
        at += 2;
    }
    const bool wholeLine =
        at >= text.size() || text.find_first_not_of(" ,", at) == std::string::npos;
    if (!wholeLine && names.size() > 1)
        names.resize(1);
    return names;
}

// The reference's format: a heading whose whole text is one backticked name
// opens an entry; list items ("- `name` ...") and table rows ("| `name` |
// ...") under it up to the next heading name its members (see memberNames).
// Other headings (handlers, components, examples) close the entry and are
// not checked; fenced blocks are skipped.
Surface readReference(const std::string& text) {
    Surface surface;
    std::string entry;
    bool inFence = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("```", 0) == 0) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        if (line.rfind('#', 0) == 0) {
            const std::size_t start = line.find_first_not_of('#');
            const std::size_t space = line.find_first_not_of(' ', start);
            const std::string name = leadingCode(line, space);
            const bool whole =
                space != std::string::npos && line.find_last_not_of(' ') == space + name.size() + 1;
            entry = whole && isName(name) ? name : "";
            if (!entry.empty())
                surface[entry];
            continue;
        }
        if (entry.empty())
            continue;
        if (line.rfind("- `", 0) == 0 || line.rfind("| `", 0) == 0) {
            for (const std::string& member : memberNames(line.substr(2)))
                surface[entry].insert(member);
        }
    }
    return surface;
}

// Reads every documented path, so that the classes built on first use exist.
constexpr const char* kTouch = R"(
for path in pairs(...) do
  local t = _G
  for part in path:gmatch("[^.]+") do
    if type(t) ~= "table" then break end
    local ok, v = pcall(function() return t[part] end)
    t = ok and v or nil
  end
end
)";

// Walks the globals that start-up added (beyond a bare VM's) breadth first,
// then the registered classes no global path reaches (scripts meet them as
// objects) under their class names. Each table is an entry under its
// shortest path; its members are its string keys with no table value
// (metamethods left out) and, for classes, their variables and statics. A
// documented member that pairs cannot see (a value type's fields, made by a
// metatable) counts when the table, or a value its New() makes, reads it as
// non-nil. Gives "entry\tmember" lines.
constexpr const char* kWalk = R"(
local classes, hidden, baseline, documented = ...
local out = {}
local function keys(t)
  local list = {}
  for k in next, t do
    if type(k) == "string" and k:sub(1, 2) ~= "__" then list[#list + 1] = k end
  end
  table.sort(list)
  return list
end
local queue, seen = {}, {}
for _, k in ipairs(keys(_G)) do
  if not baseline[k] then
    local v = rawget(_G, k)
    if type(v) == "table" then queue[#queue + 1] = { k, v } else out[#out + 1] = "_G\t" .. k end
  end
end
local unseen = {}
for t, name in pairs(hidden) do unseen[#unseen + 1] = { name, t } end
table.sort(unseen, function(a, b) return a[1] < b[1] end)
local head = 1
local function nextTable()
  while head > #queue and #unseen > 0 do
    local entry = table.remove(unseen, 1)
    if not seen[entry[2]] then queue[#queue + 1] = entry end
  end
  return head <= #queue
end
while nextTable() do
  local path, t = queue[head][1], queue[head][2]
  head = head + 1
  if not seen[t] then
    seen[t] = true
    out[#out + 1] = path .. "\t"
    local listed = {}
    for _, m in ipairs(classes[t] or {}) do
      out[#out + 1] = path .. "\t" .. m
      listed[m] = true
    end
    for _, k in ipairs(keys(t)) do
      local v = rawget(t, k)
      if type(v) == "table" then
        queue[#queue + 1] = { path .. "." .. k, v }
      else
        out[#out + 1] = path .. "\t" .. k
        listed[k] = true
      end
    end
    if not classes[t] then
      for _, m in ipairs(documented[path] or {}) do
        if not listed[m] then
          local ok, found = pcall(function()
            if t[m] ~= nil then return true end
            return type(rawget(t, "New")) == "function" and t.New()[m] ~= nil
          end)
          if ok and found then out[#out + 1] = path .. "\t" .. m end
        end
      end
    end
  end
end
return table.concat(out, "\n")
)";

void pushNameList(lua_State* L, const std::vector<std::string>& names) {
    lua_createtable(L, static_cast<int>(names.size()), 0);
    int i = 0;
    for (const std::string& name : names) {
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, ++i);
    }
}

// class table -> the class's name, for classes scripts meet only as objects.
void pushClassNames(lua_State* L, const platform::ClassRegistry& registry) {
    lua_newtable(L);
    for (const platform::ClassInfo* cls : registry.registeredClasses()) {
        cls->pushTable(L);
        lua_pushlstring(L, cls->name.data(), cls->name.size());
        lua_rawset(L, -3);
    }
}

// class table -> its variable and static names.
void pushClassMembers(lua_State* L, const platform::ClassRegistry& registry) {
    lua_newtable(L);
    for (const platform::ClassInfo* cls : registry.registeredClasses()) {
        std::vector<std::string> names;
        for (const auto& [name, variable] : cls->variables)
            names.push_back(name);
        for (const auto& [name, variable] : cls->statics)
            names.push_back(name);
        cls->pushTable(L);
        pushNameList(L, names);
        lua_rawset(L, -3);
    }
}

// The names of a bare VM's globals, and the game's own Main.
void pushGlobalNames(lua_State* L, lua_State* bare) {
    lua_newtable(L);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "Main");
    lua_pushnil(bare);
    while (lua_next(bare, LUA_GLOBALSINDEX) != 0) {
        lua_pop(bare, 1);
        if (lua_type(bare, -1) != LUA_TSTRING)
            continue;
        lua_pushstring(L, lua_tostring(bare, -1));
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
}

void pushDocumented(lua_State* L, const Surface& documented) {
    lua_newtable(L);
    for (const auto& [entry, members] : documented) {
        lua_pushlstring(L, entry.data(), entry.size());
        pushNameList(L, {members.begin(), members.end()});
        lua_rawset(L, -3);
    }
}

Surface reachableSurface(platform::LuaVm& vm, const Surface& documented) {
    platform::LuaVm bare(LuaConst::vmSettings());
    lua_State* L = vm.state();
    const int top = lua_gettop(L);
    EXPECT_EQ(luaL_loadbuffer(L, kTouch, std::char_traits<char>::length(kTouch), "=touch"), 0);
    pushDocumented(L, documented);
    EXPECT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
    lua_settop(L, top);
    EXPECT_EQ(luaL_loadbuffer(L, kWalk, std::char_traits<char>::length(kWalk), "=walk"), 0);
    pushClassMembers(L, vm.classes());
    pushClassNames(L, vm.classes());
    pushGlobalNames(L, bare.state());
    pushDocumented(L, documented);
    Surface surface;
    if (lua_pcall(L, 4, 1, 0) != 0) {
        ADD_FAILURE() << "the walk failed: " << lua_tostring(L, -1);
        lua_settop(L, top);
        return surface;
    }
    std::istringstream lines(lua_tostring(L, -1));
    lua_settop(L, top);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        std::set<std::string>& members = surface[line.substr(0, tab)];
        if (tab + 1 < line.size())
            members.insert(line.substr(tab + 1));
    }
    return surface;
}

// Each entry or member in a and not in b, one per line.
std::string difference(const Surface& a, const Surface& b) {
    std::string lines;
    for (const auto& [entry, members] : a) {
        const auto other = b.find(entry);
        if (other == b.end()) {
            lines += "  " + entry + "\n";
            continue;
        }
        for (const std::string& member : members) {
            if (!other->second.count(member))
                lines += "  " + entry + "." + member + "\n";
        }
    }
    return lines;
}

class ScriptingReferenceTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installScriptClasses();
    }
};

TEST_F(ScriptingReferenceTest, ListsExactlyWhatTheBootedScriptsCanReach) {
    const std::string text = readFile(std::string(KEEL_SOURCE_DIR) + "/docs/scripting.md");
    ASSERT_FALSE(text.empty()) << "docs/scripting.md is missing";
    const Surface documented = readReference(text);
    source("lua/main.lua", "function Main() print('main ran') end\n");
    pack();
    CapturingLogSink log;
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return log.contains("main ran"); }));
    LuaStart* host = GameMgr::Active->luaHost();
    ASSERT_TRUE(host && host->vm());

    const Surface reachable = reachableSurface(*host->vm(), documented);
    ASSERT_FALSE(reachable.empty());
    EXPECT_EQ(difference(reachable, documented), "")
        << "reachable from scripts but missing in docs/scripting.md";
    EXPECT_EQ(difference(documented, reachable), "")
        << "listed in docs/scripting.md but not reachable from scripts";
}

// The lua blocks of the page after the heading that starts with `from`
// (all of them for ""), with the line each starts on.
std::vector<std::pair<int, std::string>> luaBlocks(const std::string& text,
                                                   const std::string& from) {
    std::vector<std::pair<int, std::string>> blocks;
    std::istringstream lines(text);
    bool reached = from.empty();
    bool inLua = false;
    bool inFence = false;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (!inFence && line.rfind("## " + from, 0) == 0 && !from.empty())
            reached = true;
        if (line.rfind("```", 0) != 0) {
            if (inLua)
                blocks.back().second += line + "\n";
            continue;
        }
        inFence = !inFence;
        inLua = inFence && reached && line == "```lua";
        if (inLua)
            blocks.push_back({number, ""});
    }
    return blocks;
}

// The page's lua blocks (handlers, examples) are Lua the VM accepts.
TEST(ScriptingReferenceExamples, EveryLuaBlockCompiles) {
    const std::string text = readFile(std::string(KEEL_SOURCE_DIR) + "/docs/scripting.md");
    platform::LuaVm vm(LuaConst::vmSettings());
    lua_State* L = vm.state();
    const auto blocks = luaBlocks(text, "");
    EXPECT_FALSE(blocks.empty()) << "the page has no lua blocks";
    for (const auto& [line, code] : blocks) {
        EXPECT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=block"), 0)
            << "the lua block at line " << line << ": " << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
}

// The short examples run in a booted game that has the bundle they load,
// each without an error, raised or logged.
TEST_F(ScriptingReferenceTest, ShortExamplesRunInABootedGame) {
    const std::string text = readFile(std::string(KEEL_SOURCE_DIR) + "/docs/scripting.md");
    const auto blocks = luaBlocks(text, "Short examples");
    ASSERT_FALSE(blocks.empty()) << "the page has no short examples";
    source("bundles/fx/content.json", "{}");
    source("bundles/fx/shot.template.json", R"({"name": "shot"})");
    source("lua/main.lua", "function Main() print('main ran') end\n");
    pack();
    CapturingLogSink log;
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return log.contains("main ran"); }));
    platform::LuaVm& vm = *GameMgr::Active->luaHost()->vm();
    for (const auto& [line, code] : blocks) {
        const platform::LuaCallResult ran = vm.runString(code, "=example");
        EXPECT_TRUE(ran.ok()) << "the example at line " << line << ": " << ran.error;
    }
    for (int i = 0; i < 16; ++i)
        world().step(0.25);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The reader's format rules, on a small page.
TEST(ScriptingReferenceFormat, ReadsEntriesFromWholeNameHeadingsOnly) {
    const Surface surface = readReference(R"(# Title
### `Engine.UI.Button`
| Member | Kind |
|---|---|
| `onClick` | variable |
- `Select` method
### Handlers of `LuaNet`
- `OnHandle` not an entry's member
### `Keel`
```lua
- `start` inside a fence
```
- `start(fn, ...)` a signature is no plain name
- `waitFrames` waits
### `Engine.TouchPhase`
- `Began`, `Moved`, `Ended`
- `Stationary`, `Canceled` only the first of a line with more than names
)");
    const Surface expected{{"Engine.UI.Button", {"onClick", "Select"}},
                           {"Keel", {"waitFrames"}},
                           {"Engine.TouchPhase", {"Began", "Moved", "Ended", "Stationary"}}};
    EXPECT_EQ(surface, expected);
}

}  // namespace
}  // namespace keel::test
