// Interned symbols: one record per text, kept for the life of the process.
#include "vantro/symbol.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct SymbolTable {
    std::mutex lock;
    // The key owns the text; the symbol points into it (node-based map: keys never move).
    std::unordered_map<std::string, std::unique_ptr<t_symbol>> entries;
};

SymbolTable &table() {
    // Never destroyed: symbols may be used by static destructors of modules.
    static SymbolTable *t = new SymbolTable;
    return *t;
}

} // namespace

t_symbol *gensym(const char *text) {
    if (!text)
        text = "";
    SymbolTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(text);
    if (it != t.entries.end())
        return it->second.get();
    auto inserted = t.entries.emplace(std::string(text), std::make_unique<t_symbol>());
    inserted.first->second->name = inserted.first->first.c_str();
    return inserted.first->second.get();
}

t_symbol *gensym_tr(const char *text) {
    return gensym(str_tr(text));
}

const char *str_tr(const char *text) {
    return text ? text : "";
}
