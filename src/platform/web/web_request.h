#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/fs/files.h"
#include "platform/task/async_operation.h"
#include "platform/task/async_pump.h"

namespace keel::platform {

// Where a request's body goes as it arrives, in place of memory (a download
// streamed into a file).
class WebBodySink {
public:
    virtual ~WebBodySink() = default;
    // Takes the next part of the body. False, with a reason, ends the
    // transfer as a network error with that reason.
    virtual bool append(std::span<const std::uint8_t> bytes, std::string& error) = 0;
};

// Bounds that keep one server from holding a request, or the memory and disk
// behind it, for ever.
struct WebRequestLimits {
    // A body larger than this fails, as soon as it is announced or received:
    // the network error "body larger than N bytes".
    std::uint64_t maxBodyBytes = 524'288'000;
    // A request that receives no byte (of headers or body) for this long fails:
    // the network error "no data received for S s" (S in seconds, "30",
    // "0.2"). Counted from the start, then from each byte received.
    std::chrono::milliseconds idleTimeout{30'000};
};

// A plain GET request. It starts when made and runs on the shared libcurl
// multi handle, advanced once per frame by the AsyncPump; it is never done
// when handed out. A transport failure (no connection, a body cut short, an
// abort, a body past the limits, a server gone silent) is a network error
// with a text; an HTTP status of 400 or more is not: the caller reads
// statusCode(). Destroying a running request aborts it.
class WebRequest final : public AsyncOperation, public Pollable {
public:
    explicit WebRequest(std::string url, WebRequestLimits limits = {},
                        std::shared_ptr<WebBodySink> sink = nullptr);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    static std::unique_ptr<WebRequest> get(std::string url, WebRequestLimits limits = {}) {
        return std::make_unique<WebRequest>(std::move(url), limits);
    }
    // The body goes to sink as it arrives; body() stays empty. The sink may
    // outlive the request.
    static std::unique_ptr<WebRequest> get(std::string url, std::shared_ptr<WebBodySink> sink,
                                           WebRequestLimits limits = {}) {
        return std::make_unique<WebRequest>(std::move(url), limits, std::move(sink));
    }

    bool isDone() const override { return done_; }
    // The download progress.
    float progress() const override { return downloadProgress(); }
    // Received body bytes over the announced length, 0 while no length is
    // known; 1 once done.
    float downloadProgress() const;

    bool isNetworkError() const { return networkError_; }
    // The network error's text; empty without one.
    const std::string& error() const { return error_; }
    // The HTTP status of the response; 0 before one arrived.
    long statusCode() const { return statusCode_; }
    const Bytes& body() const { return body_; }
    // Body bytes received so far, into memory or the sink.
    std::uint64_t receivedBytes() const { return received_; }
    Bytes takeBody() { return std::move(body_); }
    const std::string& url() const { return url_; }

    // Stops a running transfer: done, with the network error "Request aborted".
    void abort();

    bool poll() override;

private:
    friend class CurlMulti;

    struct EasyDeleter {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };

    void start();
    void configure(CURL* easy);
    void finish(CURLcode result);
    void failLater(std::string text);
    void releaseTransfer();
    void stop(std::string text);
    void stopIfIdle();
    bool takeBodyPart(std::span<const std::uint8_t> part);
    static std::size_t onBodyData(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onHeaderData(char* data, std::size_t size, std::size_t count, void* self);

    using Clock = std::chrono::steady_clock;

    std::string url_;
    std::unique_ptr<CURL, EasyDeleter> easy_;
    bool attached_ = false;
    bool done_ = false;
    bool networkError_ = false;
    std::string error_;
    std::string pendingError_;  // a failure found at start, reported at the next poll
    long statusCode_ = 0;
    Bytes body_;
    std::uint64_t received_ = 0;
    WebRequestLimits limits_;
    std::shared_ptr<WebBodySink> sink_;
    Clock::time_point lastData_;  // the start, or the last byte of headers or body
    std::string failure_;         // why the write callback ended the transfer
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace keel::platform
