/*
 * Drives all web transfers from a single libcurl multi handle, polled once per frame by the pump.
 * attach() stores the owning request in the easy handle, and poll() reads it back to deliver the
 * result. The attached count decides whether the pump still has work here.
 */
#include "platform/web/curl_multi.h"

#include "platform/web/web_request.h"

namespace keel::platform {

CurlMulti& CurlMulti::shared() {
    static CurlMulti multi;
    return multi;
}

CurlMulti::CurlMulti() {
    // The pump must outlive this instance: our Pollable base leaves it when
    // statics are torn down.
    AsyncPump::shared();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_.reset(curl_multi_init());
}

CurlMulti::~CurlMulti() {
    // Reset by hand, because the member's own destructor would run only after
    // curl_global_cleanup().
    multi_.reset();
    curl_global_cleanup();
}

bool CurlMulti::attach(CURL* easy, WebRequest& owner) {
    if (!multi_ || !easy)
        return false;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(&owner));
    if (curl_multi_add_handle(multi_.get(), easy) != CURLM_OK)
        return false;
    ++attached_;
    // Each attach adds this object again, since poll() reports itself done whenever no transfer is
    // left.
    AsyncPump::shared().add(this);
    return true;
}

void CurlMulti::detach(CURL* easy) {
    if (!multi_ || !easy)
        return;
    if (curl_multi_remove_handle(multi_.get(), easy) == CURLM_OK && attached_ > 0)
        --attached_;
}

bool CurlMulti::poll() {
    if (attached_ == 0)
        return true;
    int running = 0;
    curl_multi_perform(multi_.get(), &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        // Copied out before detach(), because removing the handle invalidates the message.
        const CURLcode result = message->data.result;
        char* owner = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        // Must come before finish(), which frees the easy handle.
        detach(easy);
        if (owner)
            reinterpret_cast<WebRequest*>(owner)->finish(result);
    }
    return attached_ == 0;
}

}  // namespace keel::platform
