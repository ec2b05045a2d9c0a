// Rich text: parse plus layout of a chat log with tags, per character. The
// cost per character is reported as the counter "per_char" at 1k, 10k and
// 100k characters; it should stay flat (linear total cost). The font is the
// one the player draws with, the UI layer's built-in font.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/device/device.h"
#include "platform/scene/world.h"
#include "platform/text/utf16.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "rich_text/typewriter.h"
#include "rich_text/ui_rich_text_font.h"
#include "rich_text/vesk_rich_text.h"
#include "rich_text/vesk_rich_text_layout.h"
#include "rich_text/vesk_rich_text_parser.h"

namespace {

// The UTF-16 units of an ASCII text.
std::size_t asciiUnits(const std::string& text) {
    return text.size();
}

// Chat lines with names in colour, bold, links with underlines, emotes and
// sizes, cut to exactly `units` text units.
std::u16string chatLog(std::size_t units) {
    static const char* const kLines[] = {
        "<color=FF8800FF>[Knight12]</color>: anyone up for the <b>raid</b> tonight?<r>",
        "<color=33CCFFFF>[Mage]</color>: selling <url=item:4211><u>Frost Staff</u></url> "
        "<emote=001> cheap<r>",
        "<color=FFFFFF80FF000080>[GM]</color> <size=30>server restart</size> in <i>5 min</i><r>",
        "<color=99FF99FF>[Rogue]</color>: <d>wtb</d> wts <icon=shop/gold> x200 lol<r>",
    };
    std::string text;
    for (std::size_t i = 0; asciiUnits(text) < units; ++i)
        text += kLines[i % 4];
    std::u16string out = keel::platform::toUtf16(text);
    out.resize(units);
    return out;
}

}  // namespace

static void BM_ParseAndLayout(benchmark::State& state) {
    const auto units = static_cast<std::size_t>(state.range(0));
    const std::u16string markup = chatLog(units);
    keel::VeskRichTextLayout layout;
    layout.m_Font = keel::UiRichTextFont::builtin(keel::VeskRichText::kBuiltInFontName);
    layout.m_FontSize = 24;
    layout.m_VerticalOverflow = keel::VeskRichTextLayout::VerticalOverflow::Overflow;
    layout.setRect({-200, -300, 400, 600}, {0.5f, 0.5f});
    for (auto _ : state) {
        keel::RichTextParse parse = keel::VeskRichTextParser::Parse(markup, true);
        layout.m_ParsedText = std::move(parse.parsedText);
        layout.m_StrMask = std::move(parse.mask);
        layout.m_ParamDict = std::move(parse.params);
        layout.UpdateLines();
        benchmark::DoNotOptimize(layout.m_Lines.size());
    }
    state.counters["per_char"] = benchmark::Counter(
        static_cast<double>(units),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["lines"] = static_cast<double>(layout.m_Lines.size());
}
BENCHMARK(BM_ParseAndLayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The parse alone, to tell its share from the layout's.
static void BM_ParseOnly(benchmark::State& state) {
    const auto units = static_cast<std::size_t>(state.range(0));
    const std::u16string markup = chatLog(units);
    for (auto _ : state) {
        keel::RichTextParse parse = keel::VeskRichTextParser::Parse(markup, true);
        benchmark::DoNotOptimize(parse.mask.data());
    }
    state.counters["per_char"] = benchmark::Counter(
        static_cast<double>(units),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseOnly)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One typewriter step half-way through typing a chat log into a widget: the
// text tween's next text, written to the widget, which parses and lays it
// out again. Tiny steps keep the typed length near half of the log.
static void BM_TypewriterStep(benchmark::State& state) {
    const auto units = static_cast<std::size_t>(state.range(0));
    const std::string end = keel::platform::toUtf8(chatLog(units));
    keel::platform::Device::current().screenWidth = 800;
    keel::platform::Device::current().screenHeight = 600;
    keel::platform::World world;
    keel::platform::SceneObject& canvas = world.createObject("canvas");
    canvas.addComponent<keel::platform::Canvas>();
    keel::platform::SceneObject& object = world.createObject("rich", &canvas);
    auto& widget = object.addComponent<keel::VeskRichText>();
    keel::platform::RectTransform::of(object)->setSizeDelta({400, 600});
    widget.m_Font = keel::UiRichTextFont::builtin(keel::VeskRichText::kBuiltInFontName);
    widget.m_MaxChars = static_cast<std::int32_t>(units);
    widget.m_VerticalOverflow = keel::VeskRichTextLayout::VerticalOverflow::Overflow;
    world.step(0.02);
    keel::typewrite(widget, end, 1000.0f);
    world.step(500.0);
    for (auto _ : state) {
        world.step(1e-6);
        benchmark::DoNotOptimize(widget.text().size());
    }
    state.counters["per_char"] = benchmark::Counter(
        static_cast<double>(units) / 2.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypewriterStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
