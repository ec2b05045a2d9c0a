#include "storage/ab_version.h"

#include "platform/json/json.h"
#include "platform/json/json_limits.h"

namespace keel {
namespace {

using platform::Json;
using platform::OrderedJson;

std::optional<ABVersion> fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return std::nullopt;
}

ABVersionRecord recordFrom(const Json& entry) {
    if (!entry.is_object())
        return nullptr;
    const auto name = entry.find("_name");
    if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
        return nullptr;
    }
    auto record = std::make_shared<ABVersionData>();
    record->_name = name->get<std::string>();
    const auto md5 = entry.find("_md5");
    if (md5 != entry.end() && md5->is_string())
        record->_md5 = md5->get<std::string>();
    return record;
}

}  // namespace

std::string ABVersion::toJson() const {
    OrderedJson entries = OrderedJson::array();
    for (const ABVersionRecord& record : gds) {
        OrderedJson entry = OrderedJson::object();
        entry["_name"] = record->_name;
        entry["_md5"] = record->_md5;
        entries.push_back(std::move(entry));
    }
    OrderedJson root = OrderedJson::object();
    root["gds"] = std::move(entries);
    // Names that are not valid UTF-8 are written with U+FFFD rather than throwing.
    return root.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<ABVersion> ABVersion::fromJson(std::string_view text, std::string* error) {
    std::string why;
    const std::optional<Json> parsed = platform::parseJsonBounded(text, &why);
    if (!parsed)
        return fail(error, "version table is " + why);
    const Json& doc = *parsed;
    if (!doc.is_object())
        return fail(error, "version table is not a JSON object");
    ABVersion table;
    const auto gds = doc.find("gds");
    if (gds == doc.end() || gds->is_null())
        return table;
    if (!gds->is_array())
        return fail(error, "version table member \"gds\" is not an array");
    for (const Json& entry : *gds) {
        if (ABVersionRecord record = recordFrom(entry))
            table.gds.push_back(std::move(record));
    }
    return table;
}

ABVersionMap ABVersion::indexByName() const {
    ABVersionMap map;
    for (const ABVersionRecord& record : gds)
        map[record->_name] = record;
    return map;
}

}  // namespace keel
