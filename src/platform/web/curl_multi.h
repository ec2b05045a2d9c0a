#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>

#include "platform/task/async_pump.h"

namespace keel::platform {

class WebRequest;

// The one libcurl multi handle that every web request's transfer runs on.
// While transfers run it sits in the AsyncPump: one curl_multi_perform per
// frame advances all of them, then each finished transfer is handed back to
// its request. No threads of our own; libcurl never blocks here.
class CurlMulti final : public Pollable {
public:
    static CurlMulti& shared();
    ~CurlMulti() override;
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // Starts the transfer of easy for owner; false when libcurl refuses it.
    bool attach(CURL* easy, WebRequest& owner);
    // Stops a transfer that has not finished yet (or does nothing).
    void detach(CURL* easy);

    bool poll() override;
    std::size_t transferCount() const { return attached_; }

private:
    CurlMulti();

    struct MultiDeleter {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    std::unique_ptr<CURLM, MultiDeleter> multi_;
    std::size_t attached_ = 0;
};

}  // namespace keel::platform
