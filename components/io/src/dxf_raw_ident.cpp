#include "io/dxf_raw_ident.hpp"

#include <cmath>

#include "doc/text_util.hpp"

namespace io::dxf_raw {

using quill_dxf::DxfTag;
using quill_dxf::DxfValue;

std::string normalize_handle(std::string_view text) {
  if (auto h = doc::Handle::parse_hex(text)) return h->to_hex();
  return doc::ascii_upper(doc::trim(text));
}

std::optional<doc::Handle> nonzero_handle(std::string_view text) {
  auto h = doc::Handle::parse_hex(text);
  if (!h || h->value == 0) return std::nullopt;
  return h;
}

RecordInfo record_info(TagSpan tags) {
  RecordInfo info;
  // Which 102 group the walk is in: none, the reactors, the extension dictionary or another one.
  enum class Group : std::uint8_t { None, Reactors, Xdictionary, Other } group = Group::None;
  for (const DxfTag& t : tags) {
    if (t.code > 999) break;
    // Only the tags below are read; most of a record is passed over without making its text.
    if (t.code == 102) {
      std::string text = t.value.to_text();
      std::string_view tr = doc::trim(text);
      if (!tr.starts_with("{")) {
        group = Group::None;
      } else if (tr.substr(1) == "ACAD_REACTORS") {
        group = Group::Reactors;
        info.has_reactors_group = true;
      } else {
        group = tr.substr(1) == "ACAD_XDICTIONARY" ? Group::Xdictionary : Group::Other;
      }
      continue;
    }
    switch (group) {
      case Group::None:
        if ((t.code == 5 || t.code == 105) && !info.handle) info.handle = normalize_handle(t.value.to_text());
        else if (t.code == 330 && !info.owner) info.owner = normalize_handle(t.value.to_text());
        break;
      case Group::Reactors: info.reactors.push_back(normalize_handle(t.value.to_text())); break;
      case Group::Xdictionary:
        if (!info.xdictionary) info.xdictionary = normalize_handle(t.value.to_text());
        break;
      case Group::Other: break;
    }
  }
  return info;
}

std::vector<DictionaryEntry> dictionary_entries(TagSpan tags) {
  std::vector<DictionaryEntry> out;
  std::optional<std::string> pending;
  for (const DxfTag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 3) {
      pending = t.value.to_text();
    } else if ((t.code == 350 || t.code == 360) && pending) {
      out.emplace_back(std::move(*pending), normalize_handle(t.value.to_text()));
      pending.reset();
    }
  }
  return out;
}

std::unordered_map<std::string_view, std::string_view> entry_names_by_handle(
    const std::vector<DictionaryEntry>& entries) {
  std::unordered_map<std::string_view, std::string_view> out;
  for (const auto& [name, handle] : entries) out.emplace(handle, name);
  return out;
}

namespace {

std::string record_name(TagSpan tags) {
  for (const DxfTag& t : tags) {
    if (t.code > 999) break;
    if (t.code == 2) return doc::ascii_upper(doc::trim(t.value.to_text()));
  }
  return {};
}

bool is_dictionary(std::string_view type) { return type == "DICTIONARY" || type == "ACDBDICTIONARYWDFLT"; }

}  // namespace

RecordDirectory record_directory(const std::vector<quill_dxf::DxfRecord>& tables,
                                 const std::vector<quill_dxf::DxfRecord>& blocks,
                                 const std::vector<quill_dxf::DxfRecord>& objects) {
  RecordDirectory dir;
  auto enter = [&dir](TagSpan tags, doc::RecordIdentity id) {
    RecordInfo info = record_info(tags);
    if (info.handle) dir.emplace(*info.handle, std::move(id));
  };
  for (const auto& r : tables) {
    std::string name = record_name(r.tags);
    if (!name.empty() || r.kind == "TABLE") enter(r.tags, {r.kind, std::move(name)});
  }
  std::string current;
  for (const auto& r : blocks) {
    if (r.kind == "BLOCK") {
      current = record_name(r.tags);
      enter(r.tags, {"BLOCK", current});
    } else if (r.kind == "ENDBLK") {
      enter(r.tags, {"ENDBLK", current});
    }
  }
  if (!objects.empty() && is_dictionary(objects.front().kind)) {
    enter(objects.front().tags, {"NOD", ""});
    std::unordered_map<std::string, const quill_dxf::DxfRecord*> by_handle;
    for (const auto& r : objects) {
      RecordInfo info = record_info(r.tags);
      if (info.handle) by_handle.emplace(*info.handle, &r);
    }
    for (const auto& [name, handle] : dictionary_entries(objects.front().tags)) {
      std::string upper = doc::ascii_upper(doc::trim(name));
      dir.emplace(handle, doc::RecordIdentity{"NOD", upper});
      auto it = by_handle.find(handle);
      if (it == by_handle.end() || !is_dictionary(it->second->kind)) continue;
      for (const auto& [name2, handle2] : dictionary_entries(it->second->tags))
        dir.emplace(handle2, doc::RecordIdentity{"NOD/" + upper, doc::ascii_upper(doc::trim(name2))});
    }
  }
  return dir;
}

std::optional<std::pair<doc::Handle, doc::RecordIdentity>> directory_entry(std::string_view handle,
                                                                           const doc::RecordIdentity& identity) {
  auto h = nonzero_handle(handle);
  if (!h) return std::nullopt;
  return std::pair{*h, identity};
}

DxfTag typed_tag(const doc::RawTag& tag) {
  std::string_view t = doc::trim(tag.value);
  auto as_text = [&] { return DxfTag::text(tag.code, tag.value); };
  switch (quill_dxf::value_kind(tag.code)) {
    case quill_dxf::ValueKind::Real: {
      double d = 0.0;
      if (quill_dxf::parse_real(t, d) && std::isfinite(d)) return DxfTag::real(tag.code, d);
      return as_text();
    }
    case quill_dxf::ValueKind::Int16:
    case quill_dxf::ValueKind::Int32:
    case quill_dxf::ValueKind::Int64: {
      std::int64_t i = 0;
      if (quill_dxf::parse_int64(t, i)) return DxfTag::integer(tag.code, i);
      return as_text();
    }
    case quill_dxf::ValueKind::Flag: {
      std::int64_t i = 0;
      if (quill_dxf::parse_int64(t, i)) return DxfTag::flag(tag.code, i != 0);
      return as_text();
    }
    case quill_dxf::ValueKind::Binary: return DxfTag::binary(tag.code, std::string(t));
    case quill_dxf::ValueKind::Text: break;
  }
  return as_text();
}

bool is_proxy_type(std::string_view type) {
  std::string u = doc::ascii_upper(doc::trim(type));
  return u == "ACAD_PROXY_OBJECT" || u == "ACAD_PROXY_ENTITY";
}

}  // namespace io::dxf_raw
