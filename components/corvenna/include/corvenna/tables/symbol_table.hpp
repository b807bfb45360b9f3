#pragma once
// The generic name-keyed table behind the ten symbol tables: records in insertion order, found by
// the Unicode upper-cased form of their name. A caller may rename a record in place; the key index
// is repaired with sync_keys before a write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corvenna/handle.hpp"

namespace corvenna {

// The name with ASCII a-z upper-cased, every other byte unchanged.
std::string ascii_upper(std::string_view name);
// The key of a name: its Unicode full upper-case mapping (ß becomes SS), compared as exact bytes.
std::string table_key(std::string_view name);
// Whether a stored key still fits the record's name: equal to its key, or that key, a NUL and more.
bool key_matches(std::string_view key, std::string_view name);

struct KeyRename {
  std::string old_key;
  std::string name;
};

template <typename Record>
class SymbolTable {
 public:
  Handle handle = 0;  // the table's own object

  // Refuses a second record with the same key: "Entry '<name>' already exists in table".
  std::optional<std::string> add(Record r) {
    std::string key = table_key(r.name);
    if (index_.contains(key)) return "Entry '" + r.name + "' already exists in table";
    append(std::move(key), std::move(r));
    return std::nullopt;
  }
  // Appends, or replaces the record stored under the same key in its place.
  void insert(Record r) {
    std::string key = table_key(r.name);
    if (auto it = index_.find(key); it != index_.end()) {
      entries_[it->second].second = std::move(r);
      return;
    }
    append(std::move(key), std::move(r));
  }
  // Appends; a taken key gets a NUL and a suffix made of the handle (or the entry count).
  void add_disambiguated(Record r) {
    std::string key = table_key(r.name);
    if (!index_.contains(key)) return append(std::move(key), std::move(r));
    std::string cand = key + '\0' + (r.handle ? handle_text(r.handle) : std::to_string(entries_.size()));
    for (std::uint64_t n = 1; index_.contains(cand); ++n)
      cand = key + '\0' + std::to_string(r.handle) + "-" + std::to_string(n);
    append(std::move(cand), std::move(r));
  }
  const Record* get(std::string_view name) const {
    auto it = index_.find(table_key(name));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  Record* get_mut(std::string_view name) {
    auto it = index_.find(table_key(name));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool contains(std::string_view name) const { return index_.contains(table_key(name)); }
  std::optional<Record> remove(std::string_view name) {
    auto it = index_.find(table_key(name));
    if (it == index_.end()) return std::nullopt;
    std::size_t pos = it->second;
    Record r = std::move(entries_[pos].second);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    reindex();
    return r;
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Iteration in position order; the mutable form may rename records (they become stale).
  template <typename F>
  void for_each(F&& f) const {
    for (const auto& e : entries_) f(e.second);
  }
  template <typename F>
  void for_each_mut(F&& f) {
    for (auto& e : entries_) f(e.second);
  }
  const std::vector<std::pair<std::string, Record>>& entries() const { return entries_; }

  bool keys_stale() const {
    for (const auto& e : entries_)
      if (!key_matches(e.first, e.second.name)) return true;
    return false;
  }
  // Re-keys every stale entry in place under its name's key, or a suffixed key when that is taken.
  std::vector<KeyRename> sync_keys() {
    std::vector<KeyRename> out;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      auto& [key, rec] = entries_[i];
      if (key_matches(key, rec.name)) continue;
      std::string fresh = table_key(rec.name);
      if (index_.contains(fresh)) {
        std::string base = fresh;
        fresh = base + '\0' + std::to_string(rec.handle);
        for (std::uint64_t n = 1; index_.contains(fresh); ++n)
          fresh = base + '\0' + std::to_string(rec.handle) + "-" + std::to_string(n);
      }
      out.push_back({key, rec.name});
      index_.erase(key);
      key = fresh;
      index_[key] = i;
    }
    return out;
  }

 private:
  void append(std::string key, Record r) {
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(r));
  }
  void reindex() {
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }

  std::vector<std::pair<std::string, Record>> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace corvenna
