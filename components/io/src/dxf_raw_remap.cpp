#include "io/dxf_raw_remap.hpp"

#include "doc/text_util.hpp"
#include "io/dxf_raw_ident.hpp"

namespace io::dxf_raw {

using quill_dxf::DxfTag;

bool is_reference_code(std::int32_t c) {
  return (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481 || c == 1005;
}

std::optional<std::string> remap_handle(const RemapContext& ctx, std::string_view handle) {
  std::string h = normalize_handle(handle);
  if (h.empty() || h == "0") return std::string("0");
  auto n = nonzero_handle(h);
  // The record written in the place of an input record of the same identity.
  auto by_identity = [&](const std::map<doc::Handle, doc::RecordIdentity>& ids) -> std::optional<std::string> {
    if (!n) return std::nullopt;
    auto it = ids.find(*n);
    if (it == ids.end()) return std::nullopt;
    auto w = ctx.identity_handles.find(it->second);
    if (w != ctx.identity_handles.end()) return w->second;
    return std::nullopt;
  };
  if (ctx.kept_object_handles.contains(h)) {
    auto it = ctx.renumbered.find(h);
    if (it != ctx.renumbered.end()) return it->second;
    // A kept object not written again may be one the writer now makes from the model (a scale, say):
    // references follow it to the record written under its identity.
    return ctx.raw ? by_identity(ctx.raw->directory) : std::nullopt;
  }
  if (!n) return std::nullopt;
  if (ctx.raw && ctx.raw->referenced_entries.contains(*n)) return by_identity(ctx.raw->referenced_entries);
  if (ctx.kept_as_is.contains(h)) return h;
  return std::nullopt;
}

DxfTag remap_tag(const RemapContext& ctx, const doc::RawTag& tag) {
  if (is_reference_code(tag.code)) return DxfTag::text(tag.code, remap_handle(ctx, tag.value).value_or("0"));
  return typed_tag(tag);
}

void emit_handle_group(const RemapContext& ctx, quill_dxf::DxfTags& out, std::string_view name,
                       const std::vector<std::string>& members, std::int32_t member_code) {
  std::vector<std::string> kept;
  for (const std::string& m : members)
    if (auto h = remap_handle(ctx, m); h && *h != "0") kept.push_back(std::move(*h));
  if (kept.empty()) return;
  out.push_back(DxfTag::text(102, "{" + std::string(name)));
  for (std::string& h : kept) out.push_back(DxfTag::text(member_code, std::move(h)));
  out.push_back(DxfTag::text(102, "}"));
}

void emit_record(const RemapContext& ctx, const doc::KeptObject& object, quill_dxf::DxfTags& out) {
  out.push_back(DxfTag::text(0, object.type_name));
  bool dictionary = object.type_name == "ACDBDICTIONARYWDFLT" || object.type_name == "DICTIONARY";
  const auto& tags = object.tags;
  std::size_t i = 0, n = tags.size();
  while (i < n) {
    const doc::RawTag& t = tags[i];
    if (t.code == 102) {
      std::string_view tr = doc::trim(t.value);
      if (tr.starts_with("{")) {
        std::size_t f = i + 1;
        while (f < n && tags[f].code != 102) ++f;
        bool all_refs = true;
        for (std::size_t k = i + 1; k < f; ++k) all_refs = all_refs && is_reference_code(tags[k].code);
        if (all_refs) {
          std::string_view name = tr;
          while (name.starts_with("{")) name.remove_prefix(1);
          std::vector<std::string> members;
          for (std::size_t k = i + 1; k < f; ++k) members.push_back(tags[k].value);
          std::int32_t code = f > i + 1 ? tags[f - 1].code : 330;
          if (f < n && doc::trim(tags[f].value) == "}") ++f;
          emit_handle_group(ctx, out, name, members, code);
          i = f;
          continue;
        }
      }
      out.push_back(typed_tag(t));
      ++i;
      continue;
    }
    if (dictionary && t.code == 3 && i + 1 < n && (tags[i + 1].code == 350 || tags[i + 1].code == 360)) {
      auto h = remap_handle(ctx, tags[i + 1].value);
      if (h && *h != "0") {
        out.push_back(typed_tag(t));
        out.push_back(DxfTag::text(tags[i + 1].code, std::move(*h)));
      }
      i += 2;
      continue;
    }
    if (t.code == 5) out.push_back(DxfTag::text(5, remap_handle(ctx, t.value).value_or("0")));
    else out.push_back(remap_tag(ctx, t));
    ++i;
  }
}

void append_xdata(const RemapContext& ctx, const std::vector<doc::RawTag>& tags, const std::set<std::string>& excluded,
                  quill_dxf::DxfTags& out) {
  bool copying = true;
  for (const doc::RawTag& t : tags) {
    if (t.code == 1001) {
      copying = !excluded.contains(doc::ascii_upper(doc::trim(t.value)));
      if (!copying) continue;
      out.push_back(typed_tag(t));
      continue;
    }
    if (copying) out.push_back(remap_tag(ctx, t));
  }
}

bool first_seen(std::unordered_set<std::string>& seen, std::string_view handle) {
  if (handle == "0") return false;
  return seen.insert(normalize_handle(handle)).second;
}

}  // namespace io::dxf_raw
