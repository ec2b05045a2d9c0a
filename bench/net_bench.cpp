// What the game-server connection costs, as ratios measured in one run:
//  - NetCrypto against a plain byte-by-byte XOR loop over the same buffer;
//  - NetHead encodes and decodes per second;
//  - messages per second of 64-byte and 4 KiB frames through NetTCPClient
//    (LuaNet with a Lua OnHandle that cuts frames with NetHead) on loopback,
//    against a plain C++ receive loop that cuts the same frames from the same
//    kind of socket pair, with C++ and Lua allocations per message counted.
//
// Every pair runs several rounds, alternating; the fastest round of each side
// is kept and the ratios are printed at the end.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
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

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace keel;
using platform::ByteArray;

constexpr int kRounds = 5;

// ---- scrambler and header ------------------------------------------------------

constexpr std::size_t kCryptoBytes = 4096;

#if defined(__clang__)
#define KEEL_NO_VECTORIZE
#else
#define KEEL_NO_VECTORIZE __attribute__((optimize("no-tree-vectorize")))
#endif

// The baseline: each byte XOR-ed with a key byte, one at a time.
KEEL_NO_VECTORIZE void plainXor(std::uint8_t* data, std::size_t size, const NetCrypto::Key& key) {
#if defined(__clang__)
#pragma clang loop vectorize(disable) interleave(disable)
#endif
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

constexpr std::int64_t kFramesPerIteration = 20000;

// The game's handler: whole frames cut with NetHead, counted.
const char* const kHandlerScript = R"(
local head = NetHead.New()
frames = 0
events = {}
function events.OnHandle(self, buf, offset, count)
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
)";

void reportPerMessage(benchmark::State& state, std::uint64_t cppAllocations, double luaKilobytes) {
    const double messages = static_cast<double>(state.iterations() * kFramesPerIteration);
    state.counters["rate"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
    state.counters["allocs_per_msg"] = static_cast<double>(cppAllocations) / messages;
    state.counters["lua_bytes_per_msg"] = luaKilobytes * 1024.0 / messages;
}

void framesThroughClient(benchmark::State& state) {
    FrameSource source(static_cast<std::size_t>(state.range(0)));
    platform::LuaVm vm;
    registerNetCrypto(vm.classes());
    registerNetHead(vm.classes());
    registerNetTCPClient(vm.classes());
    registerLuaNet(vm.classes());
    if (!vm.runString(kHandlerScript).ok())
        throw std::runtime_error("bench: handler script failed");
    auto client = std::make_shared<LuaNet>();
    // Bound from Lua: the client's Lua object keeps its table.
    platform::ValueOf<std::shared_ptr<LuaNet>>::push(vm.state(), client);
    lua_setglobal(vm.state(), "client");
    if (!vm.runString("client:Bind(events)").ok())
        throw std::runtime_error("bench: binding the handler table failed");
    client->init("127.0.0.1", source.port());
    client->connect();
    source.startWriter();
    while (!client->connected())
        client->tick();
    lua_State* L = vm.state();
    const auto framesSoFar = [L] {
        lua_getglobal(L, "frames");
        const auto frames = static_cast<std::int64_t>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return frames;
    };
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCSTOP, 0);
    const int luaBefore = lua_gc(L, LUA_GCCOUNT, 0);
    const std::uint64_t allocationsBefore = allocations.load();
    std::int64_t target = framesSoFar();
    for (auto _ : state) {
        target += kFramesPerIteration;
        while (framesSoFar() < target && client->connected())
            client->tick();
    }
    const std::uint64_t cppAllocations = allocations.load() - allocationsBefore;
    const int luaAfter = lua_gc(L, LUA_GCCOUNT, 0);
    lua_gc(L, LUA_GCRESTART, 0);
    if (!client->connected())
        state.SkipWithError("the connection ended");
    reportPerMessage(state, cppAllocations, luaAfter - luaBefore);
    client->disconnect();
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
    const std::uint64_t allocationsBefore = allocations.load();
    std::int64_t target = 0;
    for (auto _ : state) {
        target += kFramesPerIteration;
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
    reportPerMessage(state, allocations.load() - allocationsBefore, 0);
    ::close(fd);
    source.stopWriter();
}

// ---- ratios ---------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/round:"));
            const auto rate = run.counters.find("rate");
            if (rate == run.counters.end())
                continue;
            double& best = best_[name];
            best = std::max(best, static_cast<double>(rate->second));
            if (name.rfind("frames/", 0) == 0) {
                // Messages per second of the receiving thread's CPU time.
                const double cpuSeconds = run.GetAdjustedCPUTime() / 1000.0;  // ms per iteration
                double& cpu = bestCpu_[name];
                cpu = std::max(cpu, static_cast<double>(kFramesPerIteration) / cpuSeconds);
            }
            if (auto allocs = run.counters.find("allocs_per_msg"); allocs != run.counters.end())
                allocs_[name] = allocs->second;
            if (auto lua = run.counters.find("lua_bytes_per_msg"); lua != run.counters.end())
                luaBytes_[name] = lua->second;
        }
    }

    void printRatios() const {
        std::printf("\n%-34s %16s %16s %8s\n", "pair", "measured /s", "baseline /s", "ratio");
        ratio("NetCrypto bytes vs plain XOR", "crypto/NetCrypto", "crypto/plain_xor");
        for (const char* size : {"64", "4096"}) {
            ratio(std::string("frames of ") + size + " B: client vs plain",
                  std::string("frames/client/") + size, std::string("frames/plain/") + size);
        }
        std::printf("\n%-34s %16s %16s %8s\n", "per receiver CPU second", "client /s", "plain /s",
                    "ratio");
        for (const char* size : {"64", "4096"}) {
            const auto a = bestCpu_.find(std::string("frames/client/") + size);
            const auto b = bestCpu_.find(std::string("frames/plain/") + size);
            if (a != bestCpu_.end() && b != bestCpu_.end()) {
                std::printf("%-34s %16.0f %16.0f %7.2fx\n",
                            (std::string("frames of ") + size + " B").c_str(), a->second, b->second,
                            a->second / b->second);
            }
        }
        std::printf("\n%-34s %16s\n", "per second", "best");
        for (const char* name : {"head/encode", "head/decode"}) {
            if (auto found = best_.find(name); found != best_.end())
                std::printf("%-34s %16.0f\n", name, found->second);
        }
        std::printf("\n%-34s %16s %18s\n", "receive path", "C++ allocs/msg", "Lua bytes/msg");
        for (const auto& [name, allocs] : allocs_) {
            const auto lua = luaBytes_.find(name);
            std::printf("%-34s %16.4f %18.4f\n", name.c_str(), allocs,
                        lua == luaBytes_.end() ? 0.0 : lua->second);
        }
    }

private:
    void ratio(const std::string& label, const std::string& measured,
               const std::string& baseline) const {
        const auto a = best_.find(measured);
        const auto b = best_.find(baseline);
        if (a == best_.end() || b == best_.end())
            return;
        std::printf("%-34s %16.0f %16.0f %7.2fx\n", label.c_str(), a->second, b->second,
                    a->second / b->second);
    }

    std::map<std::string, double> best_;
    std::map<std::string, double> bestCpu_;
    std::map<std::string, double> allocs_;
    std::map<std::string, double> luaBytes_;
};

}  // namespace

int main(int argc, char** argv) {
    for (int round = 1; round <= kRounds; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(("crypto/NetCrypto" + suffix).c_str(), cryptoNetCrypto);
        benchmark::RegisterBenchmark(("crypto/plain_xor" + suffix).c_str(), cryptoPlainLoop);
        benchmark::RegisterBenchmark(("head/encode" + suffix).c_str(), headEncode);
        benchmark::RegisterBenchmark(("head/decode" + suffix).c_str(), headDecode);
        for (const int size : {64, 4096}) {
            const std::string tail = "/" + std::to_string(size) + suffix;
            benchmark::RegisterBenchmark(("frames/client" + tail).c_str(), framesThroughClient)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("frames/plain" + tail).c_str(), framesThroughPlainLoop)
                ->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
