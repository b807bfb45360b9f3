#include "corvenna/document/dwg_header.hpp"

#include <quill_dxf/tag.hpp>

namespace corvenna {

DwgHeader::DwgHeader() { set("$DWGCODEPAGE", {DxfTag::text(3, "ANSI_1252")}); }

const DwgHeader::Variable* DwgHeader::find(std::string_view name) const {
  for (const auto& v : vars_)
    if (quill_dxf::iequals_ascii(v.name, name)) return &v;
  return nullptr;
}

void DwgHeader::set(std::string_view name, DxfTags values) {
  for (auto& v : vars_)
    if (quill_dxf::iequals_ascii(v.name, name)) {
      v.values = std::move(values);
      return;
    }
  vars_.push_back({std::string(name), std::move(values)});
}

std::optional<std::string> DwgHeader::text(std::string_view name) const {
  const Variable* v = find(name);
  if (!v || v->values.empty()) return std::nullopt;
  return v->values.front().value.to_text();
}

std::optional<Handle> DwgHeader::handle(std::string_view name) const {
  auto t = text(name);
  return t ? parse_handle(*t) : std::nullopt;
}

std::string DwgHeader::code_page() const { return text("$DWGCODEPAGE").value_or(""); }

}  // namespace corvenna
