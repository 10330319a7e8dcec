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
    size_t bytes = 0;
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
    t.bytes += inserted.first->first.size() + 1;
    return inserted.first->second.get();
}

t_symbol *symbol_find(const char *text) {
    SymbolTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find(text ? text : "");
    return it == t.entries.end() ? nullptr : it->second.get();
}

void symbol_table_size(size_t *count, size_t *bytes) {
    SymbolTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (count)
        *count = t.entries.size();
    if (bytes)
        *bytes = t.bytes;
}

t_symbol *gensym_tr(const char *text) {
    return gensym(str_tr(text));
}

const char *str_tr(const char *text) {
    return text ? text : "";
}
