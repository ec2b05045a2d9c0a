/*
 * Runs one HTTP GET through the shared multi handle and collects its body in memory or in a sink.
 * libcurl calls back with headers and body parts while the multi handle is polled, then finish()
 * records the outcome. The request's own poll reports failures from startup and stops a transfer
 * that has gone quiet. Each ending sets done_ last, after status and error are in place, and frees
 * the easy handle.
 */
#include "platform/web/web_request.h"

#include <algorithm>
#include <limits>

#include "platform/web/curl_multi.h"

namespace keel::platform {
namespace {

constexpr long kReceiveBufferBytes = 128 * 1024;

std::string bodyTooLargeText(std::uint64_t limit) {
    return "body larger than " + std::to_string(limit) + " bytes";
}

// Whole seconds, or seconds with as many decimals as the milliseconds need:
// 30000 -> "30", 200 -> "0.2", 1250 -> "1.25".
std::string secondsText(std::chrono::milliseconds duration) {
    // A negative duration reads as 0.
    const long long ms = std::max<long long>(duration.count(), 0);
    std::string text = std::to_string(ms / 1000);
    if (const long long fraction = ms % 1000; fraction != 0) {
        // Adding 1000 keeps the leading zeros: 50 becomes "1050", then "050", and "05" once the
        // trailing zero is cut, so 50 ms reads "0.05". The fraction is not zero, so a digit is
        // left after the cut.
        std::string digits = std::to_string(1000 + fraction).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

std::string idleText(std::chrono::milliseconds timeout) {
    return "no data received for " + secondsText(timeout) + " s";
}

}  // namespace

WebRequest::WebRequest(std::string url, WebRequestLimits limits, std::shared_ptr<WebBodySink> sink)
    : url_(std::move(url)), limits_(limits), sink_(std::move(sink)) {
    // Comes before joining the pump, because a successful start puts the multi handle into the
    // pump first, and stopIfIdle() relies on that order.
    start();
    AsyncPump::shared().add(this);
}

WebRequest::~WebRequest() {
    // libcurl holds raw pointers to this object for its callbacks and error text, so the transfer
    // must be detached before the members go.
    releaseTransfer();
}

void WebRequest::start() {
    // The idle time counts from here, so a server that never answers also runs into the timeout.
    lastData_ = Clock::now();
    easy_.reset(curl_easy_init());
    if (!easy_) {
        failLater("cannot create a web request");
        return;
    }
    configure(easy_.get());
    attached_ = CurlMulti::shared().attach(easy_.get(), *this);
    if (!attached_) {
        // With no transfer to finish it, the request now ends through the pending error at its
        // next poll.
        easy_.reset();
        failLater("cannot start a web request");
    }
}

void WebRequest::configure(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Set apart from the first request's protocols, so a redirect cannot lead to a file or another
    // scheme.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals, which would act on the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "keel");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::onBodyData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(this));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::onHeaderData);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, static_cast<void*>(this));
    // Bodies arrive in parts of up to this size: fewer, larger parts cost the
    // frame fewer calls into the sink (and its file).
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    // Refuses an announced length over the limit before any of the body
    // comes; an unannounced one is counted in onBodyData.
    const auto maxAnnounced = static_cast<curl_off_t>(
        std::min<std::uint64_t>(limits_.maxBodyBytes, std::numeric_limits<curl_off_t>::max()));
    // The clamp above matters because a limit beyond the signed range of curl_off_t would turn
    // negative in the cast.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, maxAnnounced);
}

std::size_t WebRequest::onHeaderData(char*, std::size_t size, std::size_t count, void* self) {
    // Headers count as activity too, so a slow chain of redirects is not taken for an idle
    // transfer.
    static_cast<WebRequest*>(self)->lastData_ = Clock::now();
    // libcurl treats any other count as a failure and ends the transfer.
    return size * count;
}

std::size_t WebRequest::onBodyData(char* data, std::size_t size, std::size_t count, void* self) {
    const std::size_t n = size * count;
    // An exception, such as one from a failed allocation, must not pass through libcurl's C
    // frames.
    try {
        return static_cast<WebRequest*>(self)->takeBodyPart(
                   std::span(reinterpret_cast<const std::uint8_t*>(data), n))
                   ? n
                   : 0;
    } catch (...) {
        return 0;  // libcurl ends the transfer with a write error
    }
}

// Returning false ends the transfer with a write error, reported with failure_.
bool WebRequest::takeBodyPart(std::span<const std::uint8_t> part) {
    lastData_ = Clock::now();
    // Compares with the room left instead of adding, which could overflow. With a limit of 100 and
    // 90 received, a part of 10 fits and one of 11 is refused; std::min keeps the subtraction from
    // wrapping below zero.
    if (part.size() > limits_.maxBodyBytes - std::min(received_, limits_.maxBodyBytes)) {
        failure_ = bodyTooLargeText(limits_.maxBodyBytes);
        return false;
    }
    if (sink_) {
        std::string reason;
        // With a sink the body goes only there, and body_ stays empty.
        if (!sink_->append(part, reason)) {
            failure_ = reason.empty() ? std::string("cannot store the body") : std::move(reason);
            return false;
        }
    } else {
        body_.insert(body_.end(), part.begin(), part.end());
    }
    // Counted only once the part is stored, so a refused part does not show in the progress.
    received_ += part.size();
    return true;
}

// Called by CurlMulti::poll() after it has detached the handle, which is why nothing is detached
// here.
void WebRequest::finish(CURLcode result) {
    attached_ = false;  // the multi handle has already let go of it
    // Stays 0 when no response arrived, for example when the connection failed.
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    statusCode_ = status;
    if (result != CURLE_OK) {
        networkError_ = true;
        // Our own reason goes first, since libcurl would only report a general write error for it.
        // The size limit gets the same text whether the length was announced or counted, and
        // libcurl's message is the fallback.
        if (!failure_.empty())
            error_ = std::move(failure_);
        else if (result == CURLE_FILESIZE_EXCEEDED)
            error_ = bodyTooLargeText(limits_.maxBodyBytes);
        else
            error_ =
                errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : curl_easy_strerror(result);
    }
    // Freed only after the status and the error text have been read.
    easy_.reset();
    done_ = true;
}

void WebRequest::failLater(std::string text) {
    // Kept aside until poll(), so a request that could not start does not look done straight from
    // its constructor.
    pendingError_ = std::move(text);
}

void WebRequest::releaseTransfer() {
    // A handle has to leave the multi handle before it is cleaned up, so this order must stay.
    if (attached_)
        CurlMulti::shared().detach(easy_.get());
    attached_ = false;
    easy_.reset();
}

void WebRequest::stop(std::string text) {
    releaseTransfer();
    networkError_ = true;
    error_ = std::move(text);
    // Drops a startup failure that was not reported yet, so the text given here is the one that
    // stands.
    pendingError_.clear();
    done_ = true;
}

void WebRequest::abort() {
    // Aborting a finished request changes nothing, so its result and error are kept.
    if (!done_)
        stop("Request aborted");
}

// Runs after the multi handle's poll in each frame (it joined the pump first),
// so data that arrived since the last frame has been counted already.
void WebRequest::stopIfIdle() {
    if (!attached_ || Clock::now() - lastData_ < limits_.idleTimeout)
        return;
    // Read before stop(), which frees the handle; a server that sent its headers and then stalled
    // still leaves its status.
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    statusCode_ = status;
    stop(idleText(limits_.idleTimeout));
}

bool WebRequest::poll() {
    // A startup failure surfaces here, on the first poll after construction.
    if (!done_ && !pendingError_.empty()) {
        networkError_ = true;
        error_ = std::move(pendingError_);
        pendingError_.clear();
        done_ = true;
    }
    if (!done_)
        stopIfIdle();
    return done_;
}

float WebRequest::downloadProgress() const {
    if (done_)
        return 1.0f;
    // The request has no handle while a startup failure waits for its poll.
    if (!easy_)
        return 0.0f;
    curl_off_t total = -1;
    curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    // libcurl gives -1 when the server announced no length, so progress stays at 0 until the
    // request is done.
    if (total <= 0)
        return 0.0f;
    // With 50 of 200 bytes received this gives 0.25.
    const double ratio = static_cast<double>(received_) / static_cast<double>(total);
    return static_cast<float>(std::min(ratio, 1.0));
}

}  // namespace keel::platform
