#include "platform/web/web_request.h"

#include <algorithm>

#include "platform/web/curl_multi.h"

namespace keel::platform {

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {
    start();
    AsyncPump::shared().add(this);
}

WebRequest::~WebRequest() {
    releaseTransfer();
}

void WebRequest::start() {
    easy_.reset(curl_easy_init());
    if (!easy_) {
        failLater("cannot create a web request");
        return;
    }
    configure(easy_.get());
    attached_ = CurlMulti::shared().attach(easy_.get(), *this);
    if (!attached_) {
        easy_.reset();
        failLater("cannot start a web request");
    }
}

void WebRequest::configure(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "keel");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::onBodyData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(this));
}

std::size_t WebRequest::onBodyData(char* data, std::size_t size, std::size_t count, void* self) {
    const std::size_t n = size * count;
    try {
        Bytes& body = static_cast<WebRequest*>(self)->body_;
        body.insert(body.end(), data, data + n);
        return n;
    } catch (...) {
        return 0;  // libcurl ends the transfer with a write error
    }
}

void WebRequest::finish(CURLcode result) {
    attached_ = false;  // the multi handle has already let go of it
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    statusCode_ = status;
    if (result != CURLE_OK) {
        networkError_ = true;
        error_ = errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : curl_easy_strerror(result);
    }
    easy_.reset();
    done_ = true;
}

void WebRequest::failLater(std::string text) {
    pendingError_ = std::move(text);
}

void WebRequest::releaseTransfer() {
    if (attached_)
        CurlMulti::shared().detach(easy_.get());
    attached_ = false;
    easy_.reset();
}

void WebRequest::abort() {
    if (done_)
        return;
    releaseTransfer();
    networkError_ = true;
    error_ = "Request aborted";
    pendingError_.clear();
    done_ = true;
}

bool WebRequest::poll() {
    if (!done_ && !pendingError_.empty()) {
        networkError_ = true;
        error_ = std::move(pendingError_);
        pendingError_.clear();
        done_ = true;
    }
    return done_;
}

float WebRequest::downloadProgress() const {
    if (done_)
        return 1.0f;
    if (!easy_)
        return 0.0f;
    curl_off_t total = -1;
    curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (total <= 0)
        return 0.0f;
    const double ratio = static_cast<double>(body_.size()) / static_cast<double>(total);
    return static_cast<float>(std::min(ratio, 1.0));
}

}  // namespace keel::platform
