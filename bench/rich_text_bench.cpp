// Rich text: parse plus layout of a chat log with tags, per character. The
// cost per character is reported as the counter "per_char" at 1k, 10k and
// 100k characters; it should stay flat (linear total cost).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/text/utf16.h"
#include "rich_text/built_in_rich_text_font.h"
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
    keel::BuiltInRichTextFont font("bench font");
    keel::VeskRichTextLayout layout;
    layout.m_Font = &font;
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
