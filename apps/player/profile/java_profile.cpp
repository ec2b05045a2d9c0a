#include "profile/java_profile.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "platform/json/json_limits.h"
#include "profile/option_file.h"

namespace keel::player {
namespace {

using platform::Json;

// A refusal with its reason; caught at the top of the parse.
struct ProfileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string textAt(const Json& value, const std::string& key) {
    if (!value.is_string())
        throw ProfileError(key + " must be a text");
    return value.get<std::string>();
}

bool flagAt(const Json& value, const std::string& key) {
    if (!value.is_boolean())
        throw ProfileError(key + " must be true or false");
    return value.get<bool>();
}

int framesAt(const Json& value, const std::string& key) {
    const std::string reason =
        key + " must be a whole number from 0 to " + std::to_string(JavaProfile::kMaxFrames);
    if (!value.is_number())
        throw ProfileError(reason);
    const double number = value.get<double>();
    if (!(number >= 0 && number <= JavaProfile::kMaxFrames) || std::floor(number) != number)
        throw ProfileError(reason);
    return static_cast<int>(number);
}

using Reader = std::function<void(const Json&, const std::string&)>;

// Reads an object whose keys each have a reader; any other key is refused,
// so that a misspelt key does not pass unnoticed.
void readObject(const Json& value, const std::string& path,
                const std::map<std::string, Reader, std::less<>>& readers) {
    if (!value.is_object())
        throw ProfileError((path.empty() ? std::string("the profile") : path) +
                           " must be a JSON object");
    for (const auto& [key, item] : value.items()) {
        const std::string name = path.empty() ? key : path + "." + key;
        auto reader = readers.find(key);
        if (reader == readers.end()) {
            // Quoted and escaped: the reason stays one printable line.
            throw ProfileError("unknown key " +
                               Json(name).dump(-1, ' ', true, Json::error_handler_t::replace));
        }
        reader->second(item, name);
    }
}

JavaProfile readProfile(const Json& doc) {
    JavaProfile p;
    readObject(
        doc, "",
        {{"deviceId", [&](const Json& v, const std::string& k) { p.deviceId = textAt(v, k); }},
         {"initResult", [&](const Json& v, const std::string& k) { p.initResult = textAt(v, k); }},
         {"login",
          [&](const Json& v, const std::string& k) {
              readObject(
                  v, k,
                  {{"account",
                    [&](const Json& x, const std::string& n) { p.login.account = textAt(x, n); }},
                   {"uid",
                    [&](const Json& x, const std::string& n) { p.login.uid = textAt(x, n); }},
                   {"frames", [&](const Json& x, const std::string& n) {
                        p.login.frames = framesAt(x, n);
                    }}});
          }},
         {"payment",
          [&](const Json& v, const std::string& k) {
              readObject(
                  v, k,
                  {{"succeed",
                    [&](const Json& x, const std::string& n) { p.payment.succeed = flagAt(x, n); }},
                   {"frames", [&](const Json& x, const std::string& n) {
                        p.payment.frames = framesAt(x, n);
                    }}});
          }},
         {"ad", [&](const Json& v, const std::string& k) {
              readObject(v, k,
                         {{"rewarded", [&](const Json& x,
                                           const std::string& n) { p.ad.rewarded = flagAt(x, n); }},
                          {"frames", [&](const Json& x, const std::string& n) {
                               p.ad.frames = framesAt(x, n);
                           }}});
          }}});
    return p;
}

}  // namespace

std::string JavaProfile::toJson() const {
    Json doc = {
        {"deviceId", deviceId},
        {"initResult", initResult},
        {"login", {{"account", login.account}, {"uid", login.uid}, {"frames", login.frames}}},
        {"payment", {{"succeed", payment.succeed}, {"frames", payment.frames}}},
        {"ad", {{"rewarded", ad.rewarded}, {"frames", ad.frames}}}};
    return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::optional<JavaProfile> parseJavaProfile(std::string_view text, std::string* error) {
    std::string reason;
    std::optional<Json> doc = platform::parseJsonBounded(text, &reason);
    try {
        if (!doc)
            throw ProfileError(reason);
        return readProfile(*doc);
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

std::optional<JavaProfile> loadJavaProfile(const std::string& path, std::string* error) {
    if (path.empty())
        return JavaProfile{};
    std::string reason;
    std::optional<JavaProfile> profile;
    if (auto text = readOptionFile(path, &reason))
        profile = parseJavaProfile(*text, &reason);
    if (!profile && error)
        *error = "java profile " + path + ": " + reason;
    return profile;
}

}  // namespace keel::player
