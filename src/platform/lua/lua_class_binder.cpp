/*
 * Registers C++ classes and libraries with the ClassRegistry and creates the Lua tables that
 * scripts see. A binder makes its table at construction, and its other calls fill in the record
 * and table made there. Functions and variables are stored on the registry's side, while the Lua
 * tables hold pointers to them.
 */
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/lua/lua_class.h"

namespace keel::platform {
namespace {

std::string lastPathPart(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // "ui.Button" gives "Button"; a path without a dot is taken whole.
    return std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

}  // namespace

ClassBinderCore::ClassBinderCore(ClassRegistry& registry, std::string_view path, Expose expose,
                                 const std::type_info& type, bool engine,
                                 bool (*accepts)(const Object&))
    : registry_(registry), cls_(registry.addClass(type, lastPathPart(path), engine)) {
    cls_.accepts = accepts;
    // With an empty path the table is reachable only by its registry reference, not by a global
    // name.
    detail::createClassTable(registry.state(), cls_,
                             expose == Expose::Global ? path : std::string_view());
}

void ClassBinderCore::setBase(const std::type_info& base, void* (*toBase)(void*)) {
    const ClassInfo* found = registry_.find(base);
    // A base has to be bound before its derived classes, because the chain links ClassInfo records
    // directly.
    if (!found)
        throw std::logic_error("base class of " + cls_.name + " is not registered");
    cls_.base = found;
    cls_.toBase = toBase;
    // Comes after both fields are set, since the registry walks the new chain here.
    registry_.baseChanged(cls_);
}

FunctionRecord& ClassBinderCore::addFunction(std::string_view name, CallSite::Kind kind,
                                             detail::FunctionParts parts) {
    // The registry owns the record from here on, so its address can be given to Lua below.
    FunctionRecord& record = registry_.addFunction(parts.record);
    record.site = CallSite{cls_.name, std::string(name), kind};
    detail::setMemberFunction(registry_.state(), cls_.tableRef, name, parts.entry, &record);
    return record;
}

void ClassBinderCore::addVariable(bool isStatic, std::string_view name, std::unique_ptr<Form> get,
                                  std::unique_ptr<Form> set) {
    registry_.addVariable(cls_, isStatic, name, std::move(get), std::move(set));
}

void ClassBinderCore::setIndexer(std::unique_ptr<Form> get, std::unique_ptr<Form> set) {
    cls_.indexer.site = CallSite{cls_.name, "this", CallSite::Kind::Method};
    // The indexer does not pass through addVariable, so the entry state that runAccessor needs is
    // set here.
    cls_.indexer.entries = cls_.entries;
    cls_.indexer.get = std::move(get);
    cls_.indexer.set = std::move(set);
    registry_.indexerChanged(cls_);
}

void ClassBinderCore::addLeafCall(std::string_view name, const detail::LeafCall& call) {
    detail::installLeafCall(registry_.state(), cls_, name, call);
}

void ClassBinderCore::setToText(std::function<std::string(lua_State*, int)> text) {
    cls_.toText = std::move(text);
}

LibraryBinder::LibraryBinder(ClassRegistry& registry, std::string_view path)
    : registry_(registry),
      name_(lastPathPart(path)),
      tableRef_(detail::createLibraryTable(registry.state(), path)) {}

void LibraryBinder::addFunction(std::string_view name, detail::FunctionParts parts) {
    FunctionRecord& record = registry_.addFunction(parts.record);
    record.site = CallSite{name_, std::string(name), CallSite::Kind::Static};
    detail::setMemberFunction(registry_.state(), tableRef_, name, parts.entry, &record);
}

}  // namespace keel::platform
