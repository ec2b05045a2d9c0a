#pragma once

#include <memory>
#include <string>

#include "platform/fs/files.h"
#include "platform/task/async_operation.h"
#include "platform/task/async_pump.h"
#include "platform/web/web_request.h"

namespace keel::platform {

// Fetches a whole file by URL:
//   file://PATH      reads PATH (everything after "file://", taken as it is,
//                    so "file:///data/x" reads "/data/x");
//   http://, https:// a GET through WebRequest.
// Never done when handed out; a file is read at the next poll. error() stays
// empty while all is well and holds a text once the fetch failed (missing or
// unreadable file, network error, HTTP status of 400 or more, any other URL).
class FileOrUrlFetch final : public AsyncOperation, public Pollable {
public:
    explicit FileOrUrlFetch(std::string url);
    FileOrUrlFetch(const FileOrUrlFetch&) = delete;
    FileOrUrlFetch& operator=(const FileOrUrlFetch&) = delete;

    bool isDone() const override { return done_; }
    float progress() const override;
    const std::string& error() const { return error_; }
    const Bytes& bytes() const { return bytes_; }
    Bytes takeBytes() { return std::move(bytes_); }
    const std::string& url() const { return url_; }

    bool poll() override;

private:
    enum class Source { File, Web, Unsupported };

    void readFile();
    bool collectResponse();

    std::string url_;
    Source source_;
    std::unique_ptr<WebRequest> request_;
    bool done_ = false;
    std::string error_;
    Bytes bytes_;
};

}  // namespace keel::platform
