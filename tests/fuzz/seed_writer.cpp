// Writes the generated inputs of the harnesses: seed_writer OUT_DIR puts each
// harness's seeds in OUT_DIR/seeds/<harness>/, built with the library's own
// writers so that they follow the formats as they are written today, and the
// regression inputs too large to keep in the tree in OUT_DIR/regressions/<harness>/.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/bundle/asset.h"
#include "platform/bundle/bundle_format.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/bundle/hash128.h"
#include "platform/random/random.h"
#include "storage/ab_version.h"
#include "storage/res_mgr.h"

namespace fs = std::filesystem;
using namespace keel::platform;
using keel::ABVersion;
using keel::ABVersionData;
using keel::ResMgr;

namespace {

using Seeds = std::map<std::string, Bytes>;  // file name -> bytes

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Hash128 hashOf(std::string_view text) {
    return contentHash(text);
}

// Made-up bundles that depend on one another by name: scenes/start needs core, core needs
// shared/ui, and that needs base. The hashes are taken from short labels, not from bundle bytes.
// The manifest, version table and envelope seeds are built from this list, so a change here alters
// them together.
std::vector<ManifestEntry> sampleBundles() {
    return {{"base", hashOf("base"), {}},
            {"shared/ui", hashOf("ui"), {"base"}},
            {"core", hashOf("core"), {"shared/ui"}},
            {"scenes/start", hashOf("start"), {"core", "base"}}};
}

Seeds bundleSeeds() {
    BundleWriter scripts("core");
    scripts.add("assets/lua_ab/main.bytes", AssetType::Text, std::string_view("print('hi')"));
    scripts.add("assets/lua_ab/util.bytes", AssetType::Text, std::string_view("return {}"));

    BundleWriter typed("typed");
    typed.add("a/logo.tex", AssetType::Texture, TextureAsset::describe(128, 64));
    typed.add("a/icon.sprite", AssetType::Sprite, SpriteAsset::describe("logo", {1, 2, 30, 40}));
    typed.add("a/click.clip", AssetType::AudioClip, AudioClipAsset::describe(1.5, 22050, 1));
    typed.add("a/intro.video", AssetType::VideoClip, VideoClipAsset::describe(12.25, 640, 360));
    typed.add("a/title.font", AssetType::Font, FontAsset::describe("Title", 24));
    typed.add("a/wave.anim", AssetType::TextAnimationPreset, std::string_view(R"({"w":1})"));
    typed.add("a/button.template", AssetType::Template, std::string_view(R"({"name":"b"})"));
    typed.add("a/start.scene", AssetType::Scene,
              std::string_view(R"({"name":"start","objects":[{"name":"root"}]})"));

    Seeds seeds{{"scripts.bundle", scripts.build()},
                {"typed.bundle", typed.build()},
                {"manifest.bundle", buildManifestBundle("ab", sampleBundles())},
                {"empty.bundle", BundleWriter("empty").build()}};
    // A copy, so the cut leaves typed.bundle whole. The name must match the entry above, since
    // operator[] would add an empty seed for an unknown one.
    Bytes truncated = seeds["typed.bundle"];
    truncated.resize(truncated.size() / 2);
    seeds.emplace("truncated.bundle", std::move(truncated));
    return seeds;
}

Seeds manifestSeeds() {
    return {{"sample.json", buildManifestJson(sampleBundles())},
            {"one.json", buildManifestJson({{"core", hashOf("core"), {}}})},
            {"empty.json", buildManifestJson({})}};
}

std::string versionTableText() {
    ABVersion table;
    for (const ManifestEntry& bundle : sampleBundles()) {
        table.gds.push_back(
            std::make_shared<ABVersionData>(ABVersionData{bundle.name, bundle.hash.toString()}));
    }
    return table.toJson();
}

Seeds versionTableSeeds() {
    return {{"table.json", bytesOf(versionTableText())},
            {"empty.json", bytesOf(ABVersion{}.toJson())}};
}

// The second argument picks the form: -1 for the seeds named plain, 4 for the one with filler. The
// filler comes from the shared random generator, so its bytes depend on the draws made before it.
Seeds envelopeSeeds() {
    const Bytes table = bytesOf(versionTableText());
    return {{"table.plain", ResMgr::encodeByte(table, -1)},
            {"table.filler", ResMgr::encodeByte(table, 4)},
            {"empty.plain", ResMgr::encodeByte({}, -1)}};
}

// The same text in every encoding the decoder knows, with and without marks.
Seeds textSeeds() {
    // Besides ASCII, the three other characters take 2, 3 and 4 bytes in UTF-8, and the last one
    // lies beyond 0xFFFF, so UTF-16 needs two units for it.
    const std::u32string text = U"Keel \u00fc \u20ac \U0001F600 end";
    const auto units = [&](int width, bool bigEndian, std::initializer_list<std::uint8_t> mark) {
        Bytes out(mark);
        for (char32_t c : text) {
            // In UTF-16 a character above 0xFFFF becomes a surrogate pair: 0x1F600 less 0x10000 is
            // 0xF600, whose upper bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
            std::vector<char32_t> pieces{c};
            if (width == 2 && c > 0xFFFF)
                pieces = {0xD800 + ((c - 0x10000) >> 10), 0xDC00 + ((c - 0x10000) & 0x3FF)};
            for (char32_t unit : pieces) {
                for (int k = 0; k < width; ++k) {
                    // For the unit 0xD83D at width 2, big-endian shifts by 8 and then 0 (D8 3D),
                    // little-endian by 0 and then 8 (3D D8).
                    const int shift = bigEndian ? 8 * (width - 1 - k) : 8 * k;
                    out.push_back(static_cast<std::uint8_t>(unit >> shift));
                }
            }
        }
        return out;
    };
    // Must spell the same characters as the UTF-32 text above. The space before "end" also ends
    // the hex escape, which would otherwise take in the e as a digit.
    const std::string utf8 = "Keel \xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80 end";
    // The broken seed holds a lead byte without its continuation, an overlong form, an encoded
    // surrogate, a value above 0x10FFFF and a byte that UTF-8 does not use. The UTF-32
    // little-endian mark starts with the UTF-16 one, so that seed shows whether a decoder tests
    // the longer mark first.
    return {{"utf8.txt", bytesOf(utf8)},
            {"utf8-mark.txt", bytesOf("\xEF\xBB\xBF" + utf8)},
            {"utf8-broken.txt", bytesOf("a\xC3 \xE0\x80\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xFF")},
            {"utf16le.txt", units(2, false, {0xFF, 0xFE})},
            {"utf16be.txt", units(2, true, {0xFE, 0xFF})},
            {"utf32le.txt", units(4, false, {0xFF, 0xFE, 0x00, 0x00})},
            {"utf32be.txt", units(4, true, {0x00, 0x00, 0xFE, 0xFF})}};
}

// before + open x depth + close x depth + after.
Bytes nested(std::string_view before, std::string_view open, std::string_view close,
             std::string_view after, int depth) {
    std::string text(before);
    for (int i = 0; i < depth; ++i)
        text += open;
    // The closers follow once the openers are done, so the innermost level is empty: the scene
    // text at depth 2 is {"objects":[{"children":[{"children":[]}]}]}.
    for (int i = 0; i < depth; ++i)
        text += close;
    text += after;
    return bytesOf(text);
}

// Far deeper than any stack allows a recursive walk to go.
constexpr int kDeep = 50000;

Seeds sceneRegressions() {
    return {
        {"deep-children.json", nested(R"({"objects":[)", R"({"children":[)", "]}", "]}", kDeep)}};
}

// Well-formed JSON with the nesting where an asset's type would stand, so the depth is what the
// reader has to cope with, not a syntax error.
Seeds contentJsonRegressions() {
    return {{"deep-entry.json", nested(R"({"assets":{"a":{"type":)", "[", "]", "}}}", kDeep)}};
}

bool writeSeeds(const fs::path& folder, const Seeds& seeds) {
    // The error code keeps this call from throwing. If the folder cannot be made, the file below
    // does not open and the failure is reported there.
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "seed_writer: cannot write %s\n", (folder / name).c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_writer OUT_DIR\n");
        return 2;
    }
    // Has to come before the map below, whose initializer already runs the seed builders.
    Random::shared().seed(1);  // the envelopes' filler, so the seeds are the same every build
    const fs::path out = argv[1];
    const std::map<std::string, Seeds> seeds{
        {"bundle", bundleSeeds()},      {"manifest", manifestSeeds()},
        {"envelope", envelopeSeeds()},  {"version_table", versionTableSeeds()},
        {"text_decoding", textSeeds()},
    };
    const std::map<std::string, Seeds> regressions{
        {"scene", sceneRegressions()},
        {"content_json", contentJsonRegressions()},
    };
    for (const auto& [harness, inputs] : seeds) {
        if (!writeSeeds(out / "seeds" / harness, inputs))
            return 1;
    }
    for (const auto& [harness, inputs] : regressions) {
        if (!writeSeeds(out / "regressions" / harness, inputs))
            return 1;
    }
    return 0;
}
