#pragma once
// R12 (AC1009) DXF output: a reduced file of HEADER, TABLES, BLOCKS and ENTITIES without handles,
// every table-entry and block name rewritten into one that R12 accepts.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "corvenna/cad_error.hpp"
#include "corvenna/document/dwg_document.hpp"
#include "value_stream.hpp"

namespace corvenna::dxf_r12 {

// ASCII letters, digits, "$", "-" and "_" stay, anything else becomes one "_"; at most 31 bytes.
std::string sanitize_name(std::string_view name);

// Source names (ASCII case ignored) to unique R12 names.
class R12NameMap {
 public:
  std::string register_name(std::string_view source);
  // A name starting with "*" keeps its star and is not made unique.
  void register_anonymous(std::string_view source);
  // Looked up for every entity written: no allocation.
  const std::string* find(std::string_view source) const;
  std::optional<std::string> lookup(std::string_view source) const {
    const std::string* n = find(source);
    return n ? std::optional<std::string>(*n) : std::nullopt;
  }

 private:
  // Names compared and hashed with ASCII letters folded, so lookups need no upper-cased copy.
  struct FoldedHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_map<std::string, std::string, FoldedHash, FoldedEqual> by_key_;
  std::unordered_set<std::string, FoldedHash, FoldedEqual> used_;
};

// The whole file into `out`. Kinds that have no R12 record and would need exploding into simpler
// ones answer NotImplemented rather than being left out.
std::expected<void, CadError> write_document(ValueStream& out, const DwgDocument& doc);

}  // namespace corvenna::dxf_r12
