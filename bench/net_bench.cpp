// What the game-server connection costs, as ratios measured in one run:
//  - NetCrypto against a plain byte-by-byte XOR loop over the same buffer;
//  - NetHead encodes and decodes per second;
//  - messages per second of 64-byte, 4 KiB and 64 KiB frames through
//    NetTCPClient (LuaNet with a Lua OnHandle that cuts frames with NetHead)
//    on loopback, against a plain C++ receive loop that cuts the same frames
//    from the same kind of socket pair, with C++ and Lua allocations per
//    message counted;
//  - the same Lua handler fed from memory, without the socket: its cost per
//    frame through NetHead against the same loop with Lua stand-ins for the
//    two bound calls, and the cost of one receive's call into Lua.
//
// Every pair runs several rounds, its two sides alternating (which side goes
// first alternates too); each round gives one ratio, and the end prints every
// round's ratio with the median and the p25..p75 spread.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "net/lua_net.h"
#include "net/net_crypto.h"
#include "net/net_head.h"
#include "net/net_lua.h"
#include "platform/lua/lua_value.h"
#include "platform/lua/lua_vm.h"

// Every C++ allocation of the process, counted.
namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

// All three out of line: inlined into a caller, a malloc or a free would meet
// its operator counterpart and look to the compiler like a mismatched pair.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace keel;
using platform::ByteArray;

constexpr int kRounds = 7;

// ---- scrambler and header ------------------------------------------------------

constexpr std::size_t kCryptoBytes = 4096;

// The baseline: each byte XOR-ed with a key byte, written byte by byte and
// built as the compiler builds it (vectorised where it can). The scrambler's
// key byte depends on the byte before, so it cannot be; the ratio says what
// that chain costs.
void plainXor(std::uint8_t* data, std::size_t size, const NetCrypto::Key& key) {
    for (std::size_t i = 0; i < size; ++i)
        data[i] ^= key[i & 15];
}

void cryptoNetCrypto(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(kCryptoBytes, 0x33);
    NetCrypto crypto;
    for (auto _ : state) {
        crypto.e_buffer(buffer, 0, static_cast<std::int32_t>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kCryptoBytes));
    state.counters["rate"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCryptoBytes, benchmark::Counter::kIsRate);
}

void cryptoPlainLoop(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(kCryptoBytes, 0x33);
    const NetCrypto::Key key = NetCrypto::defaultEncodeKey;
    for (auto _ : state) {
        plainXor(buffer.data(), buffer.size(), key);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kCryptoBytes));
    state.counters["rate"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCryptoBytes, benchmark::Counter::kIsRate);
}

constexpr int kHeadersPerRun = 1000;

std::int32_t headerSize(int i) {
    return (i * 2654435761u) >> (i % 32);
}

void headEncode(benchmark::State& state) {
    NetHead head;
    std::uint8_t out[8];
    for (auto _ : state) {
        for (int i = 0; i < kHeadersPerRun; ++i)
            benchmark::DoNotOptimize(head.EncodeInto(headerSize(i) & 0x7FFFFFFF, out));
    }
    state.counters["rate"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kHeadersPerRun, benchmark::Counter::kIsRate);
}

void headDecode(benchmark::State& state) {
    std::vector<std::uint8_t> stream;
    NetHead head;
    for (int i = 0; i < kHeadersPerRun; ++i) {
        std::uint8_t out[8];
        const std::size_t length = head.EncodeInto(headerSize(i) & 0x7FFFFFFF, out);
        stream.insert(stream.end(), out, out + length);
    }
    const auto count = static_cast<std::int32_t>(stream.size());
    for (auto _ : state) {
        std::int32_t offset = 0;
        while (offset < count) {
            offset += head.Decode(stream, offset, count - offset);
            benchmark::DoNotOptimize(head.Reset());
        }
    }
    state.counters["rate"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kHeadersPerRun, benchmark::Counter::kIsRate);
}

// ---- frames on loopback ---------------------------------------------------------

// A listener on 127.0.0.1 and a writer thread that streams whole frames of one
// size into each accepted connection until it is closed.
class FrameSource {
public:
    explicit FrameSource(std::size_t bodySize) {
        NetHead head;
        std::uint8_t header[8];
        const std::size_t headerLength =
            head.EncodeInto(static_cast<std::int32_t>(bodySize), header);
        frameSize_ = headerLength + bodySize;
        while (chunk_.size() + frameSize_ <= 1024 * 1024) {
            chunk_.insert(chunk_.end(), header, header + headerLength);
            chunk_.insert(chunk_.end(), bodySize, static_cast<std::uint8_t>(bodySize));
        }
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listenFd_, 4) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("bench: cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
    }
    ~FrameSource() {
        stopWriter();
        ::close(listenFd_);
    }

    std::uint16_t port() const { return port_; }
    std::size_t frameSize() const { return frameSize_; }

    // Accepts the connection just made to the port and streams into it.
    void startWriter() {
        writerFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (writerFd_ < 0)
            throw std::runtime_error("bench: accept failed");
        writer_ = std::thread([this] {
            for (;;) {
                std::size_t sent = 0;
                while (sent < chunk_.size()) {
                    const ssize_t n =
                        ::send(writerFd_, chunk_.data() + sent, chunk_.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        return;
                    sent += static_cast<std::size_t>(n);
                }
            }
        });
    }
    // Called after the receiving side closed its socket: the writer's next send fails.
    void stopWriter() {
        if (writer_.joinable()) {
            ::shutdown(writerFd_, SHUT_RDWR);
            writer_.join();
        }
        if (writerFd_ >= 0)
            ::close(writerFd_);
        writerFd_ = -1;
    }

private:
    std::vector<std::uint8_t> chunk_;
    std::size_t frameSize_ = 0;
    int listenFd_ = -1;
    int writerFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread writer_;
};

// Frames per timed iteration: enough that one iteration spans many ticks.
std::int64_t framesPerIteration(std::int64_t bodySize) {
    return bodySize >= 65536 ? 4000 : 20000;
}

// The game's handler: whole frames cut with head (NetHead.New() in the game),
// counted in the global frames.
const char* const kHandlerScript = R"(
function frameCutter(head)
  return function(self, buf, offset, count)
    local n = frames
    while true do
      local h = head:Decode(buf, offset, count)
      if h <= 0 then break end
      local size = head:Reset()
      if count - h < size then break end
      offset = offset + h + size
      count = count - h - size
      n = n + 1
    end
    frames = n
    return offset
  end
end
frames = 0
events = { OnHandle = frameCutter(NetHead.New()) }
)";

// LuaNet counting the receives it hands to its handler, which the benchmarks
// may also call directly with bytes from memory.
class CountingNet : public LuaNet {
public:
    std::int32_t handle(const platform::ByteArray& buf, std::int32_t offset,
                        std::int32_t count) override {
        ++receives;
        return LuaNet::handle(buf, offset, count);
    }

    std::int64_t receives = 0;
};

// A VM with the connection's classes and the handler script, and a client
// bound from Lua (its Lua object keeps the table) to the global table named.
class BoundClient {
public:
    explicit BoundClient(const std::string& table, const std::string& setup = {}) {
        registerNetCrypto(vm_.classes());
        registerNetHead(vm_.classes());
        registerNetTCPClient(vm_.classes());
        registerLuaNet(vm_.classes());
        if (!vm_.runString(kHandlerScript).ok() || !vm_.runString(setup).ok())
            throw std::runtime_error("bench: handler script failed");
        platform::ValueOf<std::shared_ptr<LuaNet>>::push(vm_.state(), client_);
        lua_setglobal(vm_.state(), "client");
        if (!vm_.runString("client:Bind(" + table + ")").ok())
            throw std::runtime_error("bench: binding the handler table failed");
    }

    CountingNet& client() { return *client_; }
    lua_State* state() const { return vm_.state(); }
    std::int64_t frames() const {
        lua_getglobal(vm_.state(), "frames");
        const auto frames = static_cast<std::int64_t>(lua_tonumber(vm_.state(), -1));
        lua_pop(vm_.state(), 1);
        return frames;
    }

private:
    platform::LuaVm vm_;
    std::shared_ptr<CountingNet> client_ = std::make_shared<CountingNet>();
};

void reportPerMessage(benchmark::State& state, std::uint64_t cppAllocations, double luaKilobytes,
                      std::int64_t receives) {
    const std::int64_t perIteration = framesPerIteration(state.range(0));
    const double messages = static_cast<double>(state.iterations() * perIteration);
    state.counters["rate"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
    state.counters["frames_per_iter"] = static_cast<double>(perIteration);
    state.counters["allocs_per_msg"] = static_cast<double>(cppAllocations) / messages;
    state.counters["lua_bytes_per_msg"] = luaKilobytes * 1024.0 / messages;
    state.counters["frames_per_recv"] =
        messages / static_cast<double>(std::max<std::int64_t>(receives, 1));
}

void framesThroughClient(benchmark::State& state) {
    FrameSource source(static_cast<std::size_t>(state.range(0)));
    BoundClient bound("events");
    CountingNet& client = bound.client();
    client.init("127.0.0.1", source.port());
    client.connect();
    source.startWriter();
    while (!client.connected())
        client.tick();
    lua_State* L = bound.state();
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCSTOP, 0);
    const int luaBefore = lua_gc(L, LUA_GCCOUNT, 0);
    const std::uint64_t allocationsBefore = allocations.load();
    const std::int64_t receivesBefore = client.receives;
    std::int64_t target = bound.frames();
    const std::int64_t perIteration = framesPerIteration(state.range(0));
    for (auto _ : state) {
        target += perIteration;
        while (bound.frames() < target && client.connected())
            client.tick();
    }
    const std::uint64_t cppAllocations = allocations.load() - allocationsBefore;
    const int luaAfter = lua_gc(L, LUA_GCCOUNT, 0);
    lua_gc(L, LUA_GCRESTART, 0);
    if (!client.connected())
        state.SkipWithError("the connection ended");
    reportPerMessage(state, cppAllocations, luaAfter - luaBefore, client.receives - receivesBefore);
    client.disconnect();
    source.stopWriter();
}

// The baseline: one non-blocking socket with the client's buffer sizes, a
// receive buffer of the same length, frames cut in C++, the rest moved to the
// front past half the buffer.
void framesThroughPlainLoop(benchmark::State& state) {
    FrameSource source(static_cast<std::size_t>(state.range(0)));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int receiveSize = 2 * NetTCPClient::s_maxMsgSize;
    const int sendSize = NetTCPClient::s_sendbufSize;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof receiveSize);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(source.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("bench: connect failed");
    source.startWriter();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(receiveSize));
    std::size_t fill = 0;
    std::size_t offset = 0;
    std::int64_t frames = 0;
    std::int64_t receives = 0;
    const std::uint64_t allocationsBefore = allocations.load();
    std::int64_t target = 0;
    const std::int64_t perIteration = framesPerIteration(state.range(0));
    for (auto _ : state) {
        target += perIteration;
        bool open = true;
        while (open && frames < target) {
            const ssize_t n = ::recv(fd, buffer.data() + fill, buffer.size() - fill, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                state.SkipWithError("the connection ended");
                open = false;
                break;
            }
            if (n < 0)
                continue;
            fill += static_cast<std::size_t>(n);
            ++receives;
            for (;;) {
                std::uint32_t size = 0;
                std::size_t h = 0;
                bool complete = false;
                while (offset + h < fill && h < 5) {
                    const std::uint8_t b = buffer[offset + h++];
                    size = size << 7 | (b & 0x7Fu);
                    if ((b & 0x80) == 0) {
                        complete = true;
                        break;
                    }
                }
                if (!complete || fill - offset - h < size)
                    break;
                offset += h + size;
                ++frames;
            }
            if (fill > buffer.size() / 2) {
                std::memmove(buffer.data(), buffer.data() + offset, fill - offset);
                fill -= offset;
                offset = 0;
            }
        }
    }
    reportPerMessage(state, allocations.load() - allocationsBefore, 0, receives);
    ::close(fd);
    source.stopWriter();
}

// ---- the handler fed from memory --------------------------------------------------

// Lua stand-ins for head:Decode and head:Reset, right for whole frames of one
// size: the handler's loop without its two bound calls.
const char* const kStandInScript = R"(
function standInHead(headerLength, bodySize)
  local head = {}
  function head.Decode(self, buf, offset, count)
    if count < headerLength then return 0 end
    return headerLength
  end
  function head.Reset(self) return bodySize end
  return head
end
)";

constexpr std::int32_t kMemoryFrameBody = 64;

enum class CutBy { NetHead, StandIns };

// The Lua side of a receive alone: whole frames of kMemoryFrameBody bytes,
// range(0) of them per call, handed straight to the client's handler, which
// cuts them with NetHead or with the stand-ins.
void handlerFromMemory(benchmark::State& state, CutBy cutBy) {
    NetHead encoder;
    std::uint8_t header[NetHead::MAX_HEADER_LENGTH];
    const std::size_t headerLength = encoder.EncodeInto(kMemoryFrameBody, header);
    std::vector<std::uint8_t> bytes;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        bytes.insert(bytes.end(), header, header + headerLength);
        bytes.insert(bytes.end(), kMemoryFrameBody, 0x40);
    }
    const ByteArray buffer = ByteArray::copyOf(std::span<const std::uint8_t>(bytes));
    const std::string head = cutBy == CutBy::NetHead
                                 ? "NetHead.New()"
                                 : "standInHead(" + std::to_string(headerLength) + ", " +
                                       std::to_string(kMemoryFrameBody) + ")";
    BoundClient bound("{ OnHandle = frameCutter(" + head + ") }", kStandInScript);
    const auto size = static_cast<std::int32_t>(bytes.size());
    for (auto _ : state) {
        if (bound.client().handle(buffer, 0, size) != size) {
            state.SkipWithError("the handler left whole frames uncut");
            break;
        }
    }
    // Seconds per frame.
    state.counters["frame_time"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- ratios ---------------------------------------------------------------------

constexpr const char* kFrameSizes[] = {"64", "4096", "65536"};

// The value at fraction q of the sorted values, interpolated between neighbours.
double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * fraction;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string full = run.benchmark_name();
            if (auto time = run.counters.find("frame_time"); time != run.counters.end())
                frameNanoseconds_[full] = time->second * 1e9;
            const std::size_t roundAt = full.find("/round:");
            if (roundAt == std::string::npos)
                continue;
            const std::string name = full.substr(0, roundAt);
            const int round = std::atoi(full.c_str() + roundAt + 7);
            const auto rate = run.counters.find("rate");
            if (rate == run.counters.end())
                continue;
            rates_[name][round] = rate->second;
            if (auto frames = run.counters.find("frames_per_iter"); frames != run.counters.end()) {
                // Messages per second of the receiving thread's CPU time.
                const double cpuSeconds = run.GetAdjustedCPUTime() / 1000.0;  // ms per iteration
                cpuRates_[name][round] = frames->second / cpuSeconds;
            }
            if (auto allocs = run.counters.find("allocs_per_msg"); allocs != run.counters.end())
                allocs_[name] = std::max(allocs_[name], static_cast<double>(allocs->second));
            if (auto lua = run.counters.find("lua_bytes_per_msg"); lua != run.counters.end())
                luaBytes_[name] = std::max(luaBytes_[name], static_cast<double>(lua->second));
            if (auto frames = run.counters.find("frames_per_recv"); frames != run.counters.end())
                framesPerReceive_[name][round] = frames->second;
        }
    }

    void printRatios() const {
        std::printf(
            "\nper-round ratios (measured / baseline, rounds in order), median, p25..p75\n");
        ratios("NetCrypto bytes vs plain XOR", rates_, "crypto/NetCrypto", "crypto/plain_xor");
        for (const char* size : kFrameSizes) {
            ratios(std::string("frames of ") + size + " B, wall", rates_,
                   std::string("frames/client/") + size, std::string("frames/plain/") + size);
        }
        for (const char* size : kFrameSizes) {
            ratios(std::string("frames of ") + size + " B, receiver CPU", cpuRates_,
                   std::string("frames/client/") + size, std::string("frames/plain/") + size);
        }
        std::printf("\n%-34s %16s\n", "per second", "median");
        for (const char* name : {"head/encode", "head/decode"}) {
            if (auto found = rates_.find(name); found != rates_.end())
                std::printf("%-34s %16.0f\n", name, quantile(valuesOf(found->second), 0.5));
        }
        std::printf("\n%-34s %16s %16s\n", "messages per second (median)", "client", "plain");
        for (const char* size : kFrameSizes) {
            const auto a = rates_.find(std::string("frames/client/") + size);
            const auto b = rates_.find(std::string("frames/plain/") + size);
            if (a != rates_.end() && b != rates_.end()) {
                std::printf("%-34s %16.0f %16.0f\n",
                            (std::string("frames of ") + size + " B").c_str(),
                            quantile(valuesOf(a->second), 0.5), quantile(valuesOf(b->second), 0.5));
            }
        }
        std::printf("\n%-34s %16s %16s\n", "frames per receive (median)", "client", "plain");
        for (const char* size : kFrameSizes) {
            const auto a = framesPerReceive_.find(std::string("frames/client/") + size);
            const auto b = framesPerReceive_.find(std::string("frames/plain/") + size);
            if (a != framesPerReceive_.end() && b != framesPerReceive_.end()) {
                std::printf("%-34s %16.1f %16.1f\n",
                            (std::string("frames of ") + size + " B").c_str(),
                            quantile(valuesOf(a->second), 0.5), quantile(valuesOf(b->second), 0.5));
            }
        }
        printHandlerCosts();
        std::printf("\n%-34s %16s %18s\n", "receive path (worst round)", "C++ allocs/msg",
                    "Lua bytes/msg");
        for (const auto& [name, allocs] : allocs_) {
            const auto lua = luaBytes_.find(name);
            std::printf("%-34s %16.4f %18.4f\n", name.c_str(), allocs,
                        lua == luaBytes_.end() ? 0.0 : lua->second);
        }
    }

private:
    using PerRound = std::map<int, double>;

    void printHandlerCosts() const {
        const auto bound = frameNanoseconds_.find("handler/NetHead/1000");
        const auto standIns = frameNanoseconds_.find("handler/stand_ins/1000");
        const auto single = frameNanoseconds_.find("handler/stand_ins/1");
        if (bound == frameNanoseconds_.end() || standIns == frameNanoseconds_.end() ||
            single == frameNanoseconds_.end())
            return;
        const double calls = bound->second - standIns->second;
        std::printf("\n%-50s %12s\n", "handler fed from memory, 64 B frames (CPU)", "ns");
        std::printf("%-50s %12.1f\n", "per frame, cut with NetHead (1000 per receive)",
                    bound->second);
        std::printf("%-50s %12.1f\n", "per frame, Lua stand-ins for Decode and Reset",
                    standIns->second);
        std::printf("%-50s %12.1f  (%.0f%% of the frame)\n", "  the two bound calls", calls,
                    100.0 * calls / bound->second);
        std::printf("%-50s %12.1f\n", "per receive: the call into Lua (1 frame each)",
                    single->second);
    }

    static std::vector<double> valuesOf(const PerRound& rounds) {
        std::vector<double> values;
        for (const auto& [round, value] : rounds)
            values.push_back(value);
        return values;
    }

    static void ratios(const std::string& label, const std::map<std::string, PerRound>& rates,
                       const std::string& measured, const std::string& baseline) {
        const auto a = rates.find(measured);
        const auto b = rates.find(baseline);
        if (a == rates.end() || b == rates.end())
            return;
        std::vector<double> perRound;
        std::string text;
        for (const auto& [round, value] : a->second) {
            const auto other = b->second.find(round);
            if (other == b->second.end() || other->second <= 0)
                continue;
            perRound.push_back(value / other->second);
            char cell[16];
            std::snprintf(cell, sizeof cell, " %.2f", perRound.back());
            text += cell;
        }
        if (perRound.empty())
            return;
        std::printf("%-34s%s | median %.2fx, p25..p75 %.2f..%.2f\n", label.c_str(), text.c_str(),
                    quantile(perRound, 0.5), quantile(perRound, 0.25), quantile(perRound, 0.75));
    }

    std::map<std::string, PerRound> rates_;
    std::map<std::string, PerRound> cpuRates_;
    std::map<std::string, double> allocs_;
    std::map<std::string, double> luaBytes_;
    std::map<std::string, PerRound> framesPerReceive_;
    std::map<std::string, double> frameNanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
    using Fn = void (*)(benchmark::State&);
    // Registers a pair in this round's order: odd rounds measured side first.
    const auto pair = [](int round, const std::string& measured, Fn measuredFn,
                         const std::string& baseline, Fn baselineFn, int size) {
        const std::string suffix = "/round:" + std::to_string(round);
        const auto add = [size, &suffix](const std::string& name, Fn fn) {
            auto* bench = benchmark::RegisterBenchmark((name + suffix).c_str(), fn);
            if (size > 0)
                bench->Arg(size)->Unit(benchmark::kMillisecond)->UseRealTime();
        };
        if (round % 2 == 1) {
            add(measured, measuredFn);
            add(baseline, baselineFn);
        } else {
            add(baseline, baselineFn);
            add(measured, measuredFn);
        }
    };
    for (int round = 1; round <= kRounds; ++round) {
        pair(round, "crypto/NetCrypto", cryptoNetCrypto, "crypto/plain_xor", cryptoPlainLoop, 0);
        pair(round, "head/encode", headEncode, "head/decode", headDecode, 0);
        for (const int size : {64, 4096, 65536}) {
            const std::string tail = "/" + std::to_string(size);
            pair(round, "frames/client" + tail, framesThroughClient, "frames/plain" + tail,
                 framesThroughPlainLoop, size);
        }
    }
    for (const auto& [name, cutBy, framesPerCall] :
         {std::tuple{"handler/NetHead", CutBy::NetHead, 1000},
          std::tuple{"handler/stand_ins", CutBy::StandIns, 1000},
          std::tuple{"handler/stand_ins", CutBy::StandIns, 1}}) {
        benchmark::RegisterBenchmark(name, handlerFromMemory, cutBy)->Arg(framesPerCall);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
