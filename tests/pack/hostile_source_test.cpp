// Sources written to hurt the pipeline: deep JSON, links out of the tree,
// numbers no description can hold, names that are no text. Each is one short
// error line naming its file, and the earlier output stays as it was.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pack/pack_result.h"
#include "pack/pipeline.h"
#include "pack_fixture.h"
#include "platform/bundle/asset.h"
#include "platform/log/log_value.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;

// The depth counts the brackets around inner, so nested(2, "1") gives [[1]]. The brackets balance,
// which keeps the result valid JSON whenever inner is valid JSON; a refusal of it is then about
// depth or content and not about syntax.
std::string nested(std::size_t depth, std::string_view inner) {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// Each test starts from a sample source that has already been built once. It then spoils that
// source with source() or link() and calls expectRefused(), which compares the output with the
// snapshot taken in SetUp(). A test that loops over cases has to undo one case before the next, or
// the earlier fault may be the one reported.
class HostileSourceTest : public PackFixture {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so no test runs against a
    // missing first build.
    void SetUp() override {
        writeSampleSource();
        ASSERT_TRUE(buildContent(sourcePath(), outPath(), options()).ok());
        // Taken after the good build and before a test touches the source; expectRefused() relies
        // on that order.
        before_ = readFolder(outPath());
    }

    // Builds and publishes; both must fail with one short line that holds
    // every part, and leave the output as it was.
    void expectRefused(const std::vector<std::string>& parts) {
        // The two runs cover different promises. The build aims at a folder that already holds an
        // earlier result, which must survive, while the publish aims at a folder that does not
        // exist yet, which must not appear.
        for (const bool publish : {false, true}) {
            const PackResult result =
                publish ? publishContent(sourcePath(), outPath("server"), options())
                        : buildContent(sourcePath(), outPath(), options());
            // ASSERT leaves only this helper and not the calling test, so a loop over cases goes
            // on to its next case after a failure here.
            ASSERT_FALSE(result.ok());
            // Parts are searched for one by one and their order is not checked. This lets a case
            // pin the start and the end of a message whose middle is cut.
            for (const std::string& part : parts)
                EXPECT_NE(result.error().find(part), std::string::npos) << result.error();
            // The error has to fit on one log line, so both a line break and a size in bytes above
            // the log's limit count as failures.
            EXPECT_EQ(result.error().find('\n'), std::string::npos) << result.error();
            EXPECT_LE(result.error().size(), platform::kLogLineBytes) << result.error();
        }
        // The comparison covers relative paths and contents of regular files; an extra empty
        // folder would not show up in it.
        EXPECT_EQ(readFolder(outPath()), before_);
        EXPECT_FALSE(fs::exists(outPath("server")));
    }

    // The target is stored as given and need not exist. A relative one is resolved from the folder
    // that holds the link, not from the source root: "../main.lua" at lua/x_logic/linked.lua means
    // lua/main.lua. Creating the link throws when something already has that path, so callers
    // remove it first.
    void link(std::string_view at, const fs::path& to) {
        const fs::path path = fs::path(sourcePath()) / at;
        fs::create_directories(path.parent_path());
        fs::create_symlink(to, path);
    }

    // File contents of the first build by relative path, filled in SetUp() and only read
    // afterwards.
    std::map<std::string, platform::Bytes> before_;
};

// Nesting far past any recursion a parser or printer survives.
TEST_F(HostileSourceTest, DeepJsonIsAnErrorNamingTheFile) {
    // 100,000 levels against an allowed 256, so the reader has to give up while reading instead of
    // after building the whole tree.
    const std::string deep = nested(100'000, "1");
    struct Case {
        std::string text;
    };
    // The same deep value stands as the whole document, as an asset's type and as the dependency
    // list. The message is the same for the three, which shows that depth is judged before the
    // meaning of a member.
    const Case cases[] = {
        {deep},
        {R"({"assets":{"x.txt":{"type":)" + deep + "}}}"},
        {R"({"dependencies":)" + deep + "}"},
    };
    for (const Case& c : cases) {
        source("bundles/b/content.json", c.text);
        expectRefused({"bundles/b/content.json: nested deeper than 256 levels"});
    }
    // The last deep text is still in content.json and would be reported first, so a harmless one
    // replaces it before the scene and template files are tried.
    source("bundles/b/content.json", "{}");
    for (const char* asset : {"deep.scene.json", "deep.template.json"}) {
        source(std::string("bundles/b/") + asset, R"({"objects":)" + deep + "}");
        expectRefused({std::string("bundles/b/") + asset + ": nested deeper than 256 levels"});
        // Without this the scene file would still be there in the template's round, and the error
        // could name the wrong file.
        fs::remove(fs::path(sourcePath()) / "bundles/b" / asset);
    }
}

TEST_F(HostileSourceTest, LinksLeadingOutOfTheSourceAreRefused) {
    // A second temp folder, so the link targets exist and can be read. The refusal must then come
    // from where they lie and not from a failure to open them.
    test::TempFolder outside;
    outside.write("secret.txt", "not part of the game");
    outside.write("folder/inner.txt", "neither");
    struct Case {
        const char* at;
        std::string to;
        const char* where;
    };
    // The links are absolute and relative, lead to files and to folders, and sit below both
    // bundles and lua. The "up.txt" target climbs from bundles/a to the parent of the source, goes
    // back into the source by its name and leaves again, so a check that only looks at how the
    // path begins would miss it. That target needs both temp folders to share one parent.
    const Case cases[] = {
        {"bundles/a/passwd.txt", "/etc/passwd", "bundles/a/passwd.txt"},
        {"bundles/a/secret.txt", outside.file("secret.txt"), "bundles/a/secret.txt"},
        {"bundles/a/more", outside.file("folder"), "bundles/a/more"},
        {"bundles/a/up.txt",
         "../../../" + fs::path(sourcePath()).filename().string() + "/../" +
             fs::path(outside.path()).filename().string() + "/secret.txt",
         "bundles/a/up.txt"},
        {"lua/stolen.lua", outside.file("secret.txt"), "lua/stolen.lua"},
        {"lua/x_logic", outside.file("folder"), "lua/x_logic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // The sample already has a real folder at lua/x_logic, and a link cannot be created over
        // it. In the other cases there is nothing to remove, which remove_all accepts.
        fs::remove_all(fs::path(sourcePath()) / c.at);
        link(c.at, c.to);
        expectRefused({std::string(c.where) + ": a link that leads out of the source folder"});
        // Removes the link itself and not what it points to, so the outside folder stays whole for
        // the following cases.
        fs::remove(fs::path(sourcePath()) / c.at);
    }
}

TEST_F(HostileSourceTest, TopLevelLinksOutOfTheSourceAreRefused) {
    test::TempFolder outside;
    outside.write("GameConfig.json", "{}");
    outside.write("bundles/z/content.json", "{}");
    // The sample's own file has to make room for the link. The target holds a valid "{}", so its
    // content gives no other ground for a refusal.
    fs::remove(fs::path(sourcePath()) / "GameConfig.json");
    link("GameConfig.json", outside.file("GameConfig.json"));
    expectRefused({"GameConfig.json: a link that leads out of the source folder"});

    // The refused configuration link must go before bundles is tried, or it could be reported
    // again. A source without GameConfig.json is allowed, so nothing has to take its place.
    fs::remove(fs::path(sourcePath()) / "GameConfig.json");
    fs::remove_all(fs::path(sourcePath()) / "bundles");
    link("bundles", outside.file("bundles"));
    expectRefused({"bundles: a link that leads out of the source folder"});
}

TEST_F(HostileSourceTest, LinksThatLeadNowhereOrIntoThemselvesAreRefused) {
    // The target is relative to bundles/a, where no missing.txt exists.
    link("bundles/a/gone.txt", "missing.txt");
    expectRefused({"bundles/a/gone.txt: a link that leads nowhere"});
    fs::remove(fs::path(sourcePath()) / "bundles/a/gone.txt");

    // Seen from bundles/a these are the folder itself, bundles, the source root, and bundles/a
    // again by way of the root. None of them leaves the source, so the "leads out" rule does not
    // apply; following one would walk the same folders without end.
    for (const char* to : {".", "..", "../..", "../../bundles/a"}) {
        SCOPED_TRACE(to);
        link("bundles/a/loop", to);
        expectRefused({"bundles/a/loop: a link to a folder that holds the link"});
        fs::remove(fs::path(sourcePath()) / "bundles/a/loop");
    }
}

// A link that stays inside the source reads as a copy of what it names,
// whether it names a file or a folder.
TEST_F(HostileSourceTest, LinksInsideTheSourceAreFollowedLikeCopies) {
    // The shared folder lies beside bundles and lua, so its files reach the output only through
    // the link.
    source("shared/icons/star.txt", "a star");
    source("shared/icons/moon.txt", "a moon");
    link("bundles/a/icons", "../../shared/icons");
    link("bundles/b/table.txt", "../a/data/table.txt");
    link("lua/x_logic/linked.lua", "../main.lua");
    // Goes to a folder of its own, because the result is compared with a second build further
    // down.
    ASSERT_TRUE(buildContent(sourcePath(), outPath("linked"), options()).ok());

    // This path is a link, so remove_all deletes the link and leaves shared/icons alone.
    fs::remove_all(fs::path(sourcePath()) / "bundles/a/icons");
    fs::remove(fs::path(sourcePath()) / "bundles/b/table.txt");
    fs::remove(fs::path(sourcePath()) / "lua/x_logic/linked.lua");
    // From here real files take the places of the links. Their texts must equal the link targets,
    // two of which come from writeSampleSource(), or the two outputs would differ for a reason
    // that has nothing to do with links.
    source("bundles/a/icons/star.txt", "a star");
    source("bundles/a/icons/moon.txt", "a moon");
    source("bundles/b/table.txt", "table of a");
    source("lua/x_logic/linked.lua", "function Main(flag) end");
    ASSERT_TRUE(buildContent(sourcePath(), outPath("copied"), options()).ok());

    // Equality of whole folders also needs a build to give the same bytes for the same input;
    // anything that varies between runs, such as a time stored in a file, would fail here.
    EXPECT_EQ(readFolder(outPath("linked")), readFolder(outPath("copied")));
    // Two outputs that both lacked the icons would also be equal, so one linked file is loaded
    // from the bundle to show that it arrived.
    auto a = loadBundle(fileBytes(outPath("linked") + "/a"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->loadAsset<platform::TextAsset>("assets/a/icons/star.txt"));
}

// Numbers a description would store as something the player cannot load.
TEST_F(HostileSourceTest, DescriptionNumbersOutOfRangeNameTheFileAndTheField) {
    struct Case {
        const char* entry;
        const char* field;
    };
    // Sprite fields are stored as float, whose largest value is about 3.4028e38: 3.5e38 is just
    // past it, and 1e300 fits a double but no float. Whole numbers must fit an int, so 2147483648
    // is one too many. 4294967298 is 2^32 + 2 and would turn into a harmless looking 2 if it were
    // cut to 32 bits, so the range has to be checked before the value is narrowed.
    const Case cases[] = {
        {R"({"type":"sprite","x":1e39})", "x"},
        {R"({"type":"sprite","y":-1e39})", "y"},
        {R"({"type":"sprite","width":3.5e38})", "width"},
        {R"({"type":"sprite","height":1e300})", "height"},
        {R"({"type":"texture","width":2147483648})", "width"},
        {R"({"type":"texture","height":18446744073709551615})", "height"},
        {R"({"type":"texture","height":1.5})", "height"},
        {R"({"type":"audio clip","length":-1})", "length"},
        {R"({"type":"audio clip","frequency":-44100})", "frequency"},
        {R"({"type":"audio clip","channels":4294967298})", "channels"},
        {R"({"type":"video clip","width":-1})", "width"},
        {R"({"type":"video clip","height":2147483648})", "height"},
        {R"({"type":"font","size":99999999999})", "size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        source("bundles/a/content.json", std::string(R"({"assets":{"thing":)") + c.entry + "}}");
        // The expected text stops at "must be" because what follows depends on the kind of field.
        expectRefused({"bundles/a/content.json: asset 'thing': field \"" + std::string(c.field) +
                       "\" must be"});
    }
}

// The largest values each field takes are stored so that the player loads them.
TEST_F(HostileSourceTest, DescriptionNumbersAtTheirLimitsLoadInThePlayer) {
    // The values sit just inside the limits: 3.4e38 is below the float maximum, 1e308 below the
    // double maximum of about 1.8e308, and 2147483647 is the largest int. The height 1e-50 is too
    // small for a float and rounds to 0, which is accepted, unlike a value that is too large.
    source("bundles/a/content.json", R"({"assets":{
        "sprite": {"type":"sprite","x":-3.4e38,"y":3.4e38,"width":3.4e38,"height":1e-50},
        "texture": {"type":"texture","width":2147483647,"height":0},
        "clip": {"type":"audio clip","length":1e308,"frequency":2147483647,"channels":2147483647},
        "video": {"type":"video clip","length":1e308,"width":2147483647,"height":2147483647},
        "font": {"type":"font","size":2147483647}}})");
    ASSERT_TRUE(buildContent(sourcePath(), outPath("limits"), options()).ok());
    auto bundle = loadBundle(fileBytes(outPath("limits") + "/a"));
    ASSERT_TRUE(bundle);
    auto sprite = bundle->loadAsset<platform::SpriteAsset>("assets/a/sprite");
    ASSERT_TRUE(sprite);
    // Checks the stored value and not just that the sprite loads, since a number could be clamped
    // or spoiled and still load.
    EXPECT_EQ(sprite->rect().y, 3.4e38f);
    EXPECT_TRUE(bundle->loadAsset<platform::TextureAsset>("assets/a/texture"));
    EXPECT_TRUE(bundle->loadAsset<platform::AudioClipAsset>("assets/a/clip"));
    EXPECT_TRUE(bundle->loadAsset<platform::VideoClipAsset>("assets/a/video"));
    auto font = bundle->loadAsset<platform::FontAsset>("assets/a/font");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->size(), std::numeric_limits<int>::max());
}

TEST_F(HostileSourceTest, NamesThatAreNoTextAreShownEscapedAndNamed) {
    // The byte 0xff never occurs in UTF-8. The file system must take names as raw bytes, as the
    // usual Linux ones do. The expected text holds a backslash, an x and two hex digits in place
    // of the byte, so the error line is itself valid text.
    source("bundles/\xff/content.json", "{}");
    expectRefused({"bundles/\\xff/content.json: bundle '\\xff' is not valid UTF-8"});
    fs::remove_all(fs::path(sourcePath()) / "bundles/\xff");

    // 0xc3 opens a two-byte sequence, but a slash follows instead of the second byte, so the name
    // breaks off in the middle of a character.
    source("bundles/a/caf\xc3/x.txt", "x");
    expectRefused({"bundles/a/caf\\xc3/x.txt", "is not valid UTF-8"});
    fs::remove_all(fs::path(sourcePath()) / "bundles/a/caf\xc3");

    // Two different reasons for escaping: 0x01 is valid UTF-8 but a control character, and 0xfe is
    // no UTF-8 at all. Only the second makes the name invalid, yet both are shown escaped.
    source("lua/\x01odd\xfe.lua", "--");
    expectRefused({"lua/\\x01odd\\xfe.lua: script '\\x01odd\\xfe' is not valid UTF-8"});
    fs::remove(fs::path(sourcePath()) / "lua/\x01odd\xfe.lua");

    // A NUL inside a name no longer ends the message.
    source("bundles/a/content.json", R"({"assets":{"a\u0000b.txt":{}}})");
    expectRefused({"bundles/a/content.json: asset path 'a\\x00b.txt' is not a safe name"});
}

// A video clip's description is read whole only when it is small; a deep,
// huge, foreign or misnamed one is refused like any description.
TEST_F(HostileSourceTest, VideoDescriptionsAreSmallAndNamedSafely) {
    // Long enough to need cutting in the message, yet below the 65536 bytes a description may
    // have, so odd.json is refused for its member and not for its size.
    const std::string huge(40'000, 'x');
    // Each case breaks one rule only. deep.json takes about 2,000 bytes, so its depth decides;
    // big.json is valid JSON followed by 1,048,576 spaces, so only its size can be at fault.
    const struct {
        std::string file;
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"videos/deep.json",
         "{\"length\":" + nested(1000, "1") + "}",
         {"videos/deep.json: not a video clip description: nested deeper than 256 levels"}},
        {"videos/big.json",
         "{\"length\": 1}" + std::string(1 << 20, ' '),
         {"videos/big.json: a video clip description has at most 65536 bytes"}},
        {"videos/odd.json",
         "{\"length\": 1, \"" + huge + "end\": 0}",
         {"videos/odd.json: not a video clip description: unknown member \"xxx", "xxxend\""}},
        {"videos/caf\xc3.json",
         "{\"length\": 1}",
         {"videos/caf\\xc3.json: video name 'caf\\xc3' is not valid UTF-8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        source(c.file, c.text);
        expectRefused(c.parts);
        fs::remove(fs::path(sourcePath()) / c.file);
    }
    test::TempFolder outside;
    outside.write("clip.json", "{\"length\": 1}");
    // The file outside is a valid description, which leaves the link as the only reason to refuse
    // it.
    link("videos/stolen.json", outside.file("clip.json"));
    expectRefused({"videos/stolen.json: a link that leads out of the source folder"});
}

// Values as long as the source likes are cut, keeping both their ends.
TEST_F(HostileSourceTest, LongValuesAreCutToOneShortLine) {
    // 40,000 characters, so a message that quoted the value in full would break the size check in
    // expectRefused().
    const std::string huge(40'000, 'x');
    struct Case {
        std::string content;
        std::vector<std::string> parts;
    };
    // The 250 brackets lie inside three objects, which makes 253 levels and stays within the
    // allowed 256; the type is refused as unknown and not as too deep. Words such as "tail" and
    // "end" stand at the very end of a long value, so finding them proves that the cut was made in
    // the middle.
    const Case cases[] = {
        {R"({"assets":{"data/table.txt":{"type":)" + nested(250, "\"" + huge + "\"") + "}}}",
         {"bundles/a/content.json: asset 'data/table.txt': unknown asset type [[[", "...", "]]]"}},
        {R"({"assets":{"data/table.txt":{"type":")" + huge + "tail\"}}}",
         {"unknown asset type \"xxx", "...", "xxxtail\""}},
        {"{\"" + huge + "end\":1}", {"bundles/a/content.json: unknown member \"xxx", "xxxend\""}},
        {R"({"assets":{")" + huge + R"(.png":{"type":"texture","depth":1}}})",
         {"bundles/a/content.json: asset 'xxx", "xxx.png': field \"depth\" does not apply"}},
        {R"({"dependencies":[")" + huge + "\"]}", {"depends on unknown bundle 'xxx", "xxx'"}},
    };
    // Each case overwrites the same content.json, so nothing has to be cleaned up in between.
    for (const Case& c : cases) {
        source("bundles/a/content.json", c.content);
        expectRefused(c.parts);
    }
}

}  // namespace
}  // namespace keel::pack
