#include "net/net_lua.h"

#include <cstdint>
#include <string>

#include "net/lua_net.h"
#include "net/net_crypto.h"
#include "net/net_head.h"
#include "net/net_tcp_client.h"
#include "platform/lua/lua_class.h"

namespace keel {
namespace {

using platform::ByteArray;
using platform::overloads;

}  // namespace

void registerNetCrypto(platform::ClassRegistry& registry) {
    platform::ClassBinder<NetCrypto>(registry, "NetCrypto")
        .constructor(platform::construct<NetCrypto>())
        .leafMethod("e_buffer",
                    [](NetCrypto& crypto, const ByteArray& buffer, std::int32_t offset,
                       std::int32_t len) { crypto.e_buffer(buffer.span(), offset, len); })
        .leafMethod("d_buffer",
                    [](NetCrypto& crypto, const ByteArray& buffer, std::int32_t offset,
                       std::int32_t len) { crypto.d_buffer(buffer.span(), offset, len); })
        .leafMethod<&NetCrypto::Reset>("Reset")
        .method("change_earr",
                [](NetCrypto& crypto, const ByteArray& key) { crypto.change_earr(key.span()); })
        .method("change_darr",
                [](NetCrypto& crypto, const ByteArray& key) { crypto.change_darr(key.span()); })
        .staticReadOnly("keylen", [] { return static_cast<std::int32_t>(NetCrypto::keylen); });
}

void registerNetHead(platform::ClassRegistry& registry) {
    platform::ClassBinder<NetHead>(registry, "NetHead")
        .constructor(
            overloads(platform::construct<NetHead>(), platform::construct<NetHead, std::uint8_t>()))
        .method<&NetHead::Encode>("Encode")
        .leafMethod("Decode",
                    [](NetHead& head, const ByteArray& buffer, std::int32_t offset,
                       std::int32_t count) { return head.Decode(buffer.span(), offset, count); })
        .leafMethod<&NetHead::Reset>("Reset");
}

void registerNetTCPClient(platform::ClassRegistry& registry) {
    platform::ClassBinder<NetTCPClient>(registry, "NetTCPClient")
        .constructor(platform::construct<NetTCPClient>())
        .method<&NetTCPClient::gethost>("gethost")
        .method<&NetTCPClient::getport>("getport")
        .method<&NetTCPClient::maxMsgSize>("maxMsgSize")
        .method<&NetTCPClient::setHbTimeout>("setHbTimeout")
        .method<&NetTCPClient::setConnectTimeout>("setConnectTimeout")
        .method<&NetTCPClient::setdelay>("setdelay")
        .method(
            "initbase",
            overloads(
                [](NetTCPClient& client) { client.initbase(); },
                [](NetTCPClient& client, std::int32_t maxMsgSize) { client.initbase(maxMsgSize); },
                [](NetTCPClient& client, std::int32_t maxMsgSize, std::int32_t sendbufSize) {
                    client.initbase(maxMsgSize, sendbufSize);
                }))
        .method<&NetTCPClient::init>("init")
        .method<&NetTCPClient::tick>("tick")
        .method("send", overloads([](NetTCPClient& client,
                                     const ByteArray& bytes) { return client.send(bytes); },
                                  [](NetTCPClient& client, const ByteArray& bytes,
                                     std::int32_t size) { return client.send(bytes, size); }))
        .method<&NetTCPClient::connect>("connect")
        .method("disconnect", overloads([](NetTCPClient& client) { client.disconnect(); },
                                        [](NetTCPClient& client, const std::string& err) {
                                            client.disconnect(err, true);
                                        },
                                        [](NetTCPClient& client, const std::string& err,
                                           bool notmanual) { client.disconnect(err, notmanual); }))
        .readOnly("connected", &NetTCPClient::connected);
}

void registerLuaNet(platform::ClassRegistry& registry) {
    platform::ClassBinder<LuaNet>(registry, "LuaNet")
        .base<NetTCPClient>()
        .constructor(platform::construct<LuaNet>())
        .method<&LuaNet::Bind>("Bind");
}

}  // namespace keel
