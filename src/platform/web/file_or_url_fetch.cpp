/*
 * Fetches a URL's whole content over one or more polls, choosing the source by scheme in the
 * constructor. Files are read in a single poll, while web URLs wait on an inner request whose
 * result is then taken over. Failures become an error text, and done_ is set only after the bytes
 * or the error are in place.
 */
#include "platform/web/file_or_url_fetch.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace keel::platform {
namespace {

constexpr std::string_view kFileScheme = "file://";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

FileOrUrlFetch::FileOrUrlFetch(std::string url) : url_(std::move(url)) {
    if (startsWithNoCase(url_, kFileScheme)) {
        source_ = Source::File;
    } else if (startsWithNoCase(url_, "http://") || startsWithNoCase(url_, "https://")) {
        source_ = Source::Web;
        request_ = WebRequest::get(url_);  // registered before us: polled first
    } else {
        source_ = Source::Unsupported;
    }
    AsyncPump::shared().add(this);
}

float FileOrUrlFetch::progress() const {
    if (done_)
        return 1.0f;
    // Files and unsupported URLs have no request, so their progress jumps from 0 to 1.
    return request_ ? request_->downloadProgress() : 0.0f;
}

bool FileOrUrlFetch::poll() {
    if (done_)
        return true;
    switch (source_) {
        case Source::File:
            readFile();
            break;
        case Source::Web:
            if (!collectResponse())
                return false;
            break;
        case Source::Unsupported:
            // Reported from the poll rather than the constructor, so the caller gets an operation
            // that is not done yet, as with the other sources.
            error_ = "unsupported URL: " + url_;
            break;
    }
    done_ = true;
    return true;
}

void FileOrUrlFetch::readFile() {
    const std::string path = url_.substr(kFileScheme.size());
    std::string error;
    auto bytes = readWholeFile(path, &error);
    if (!bytes) {
        error_ = error.empty() ? "could not read file " + path : error;
        return;
    }
    bytes_ = std::move(*bytes);
}

bool FileOrUrlFetch::collectResponse() {
    if (!request_->isDone())
        return false;
    // Tested before the status, because a transfer that broke off may still carry a status such as
    // 200.
    if (request_->isNetworkError()) {
        error_ = request_->error().empty() ? "network error" : request_->error();
    } else if (request_->statusCode() >= 400) {
        // A 404 gives "HTTP status 404", and the body of the error page is dropped with the
        // request.
        error_ = "HTTP status " + std::to_string(request_->statusCode());
    } else {
        bytes_ = request_->takeBody();
    }
    request_.reset();
    return true;
}

}  // namespace keel::platform
