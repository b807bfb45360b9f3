// Kept OBJECTS records on save: selection by ownership, new handles and writing.
#include "io/dxf_raw_objects.hpp"

#include <algorithm>
#include <limits>

#include "doc/text_util.hpp"

namespace io::dxf_raw {

namespace {

constexpr std::size_t kChainLimit = 64;
constexpr int kExtraPasses = 64;

bool proxy_class_usable(const doc::RawDxf& raw, const ClassNumberMap& classes, const doc::KeptObject& o) {
  quill_dxf::DxfTags typed;
  typed.reserve(o.tags.size());
  for (const doc::RawTag& t : o.tags) typed.push_back(typed_tag(t));
  return map_class_number(raw, classes, proxy_class_number(typed)).has_value();
}

// An object that the named object dictionary names is written again when the written dictionary does
// not hold that name itself.
bool root_entry_kept(const KeepInputs& in, const std::string& handle) {
  auto name = in.root_entry_names.find(handle);
  if (name == in.root_entry_names.end()) return false;
  if (in.written_root_names.contains(doc::ascii_upper(doc::trim(name->second)))) return false;
  return in.has_written_root;
}

}  // namespace

std::map<std::string, std::vector<std::string>> owner_referrers(const std::vector<doc::KeptObject>& objects) {
  std::map<std::string, std::vector<std::string>> out;
  for (const doc::KeptObject& o : objects) {
    std::string self = o.handle.to_hex();
    bool dictionary = o.type_name == "DICTIONARY" || o.type_name == "ACDBDICTIONARYWDFLT";
    for (const doc::RawTag& t : o.tags) {
      if (t.code >= 1000) break;
      // A dictionary's entries (350 as well as 360) belong to it when they name no owner of their own.
      if (t.code != 360 && !(dictionary && t.code == 350)) continue;
      auto& list = out[normalize_handle(t.value)];
      if (std::find(list.begin(), list.end(), self) == list.end()) list.push_back(self);
    }
  }
  return out;
}

KeepSet keep_set_pass(const KeepInputs& in, const KeepSet& previous) {
  KeepSet next = previous;
  static const doc::RawDxf kEmpty;
  const doc::RawDxf& raw = in.raw ? *in.raw : kEmpty;
  static const ClassNumberMap kNoClasses;
  const ClassNumberMap& classes = in.classes ? *in.classes : kNoClasses;
  for (const doc::KeptObject& o : raw.objects)
    if (is_proxy_type(o.type_name) && !proxy_class_usable(raw, classes, o)) next[o.handle.to_hex()] = false;
  for (const doc::KeptObject& o : raw.objects) {
    std::vector<std::string> chain;
    std::string cur = o.handle.to_hex();
    bool g = false;
    while (true) {
      if (auto it = next.find(cur); it != next.end()) {
        g = it->second;
        break;
      }
      if (std::find(chain.begin(), chain.end(), cur) != chain.end() || chain.size() >= kChainLimit) {
        g = false;
        break;
      }
      chain.push_back(cur);
      std::optional<std::string> owner;
      if (auto it = in.owners.find(cur); it != in.owners.end() && it->second && *it->second != "0") owner = it->second;
      if (!owner) {
        auto r = in.referrers.find(cur);
        if (r == in.referrers.end() || r->second.empty()) {
          // Some writers leave out the owner of the named object dictionary's entries: the entry
          // names it all the same.
          g = in.root_entry_names.contains(cur) && root_entry_kept(in, cur);
          break;
        }
        owner = r->second.front();
        for (const std::string& ref : r->second)
          if (auto p = previous.find(ref); p != previous.end() && p->second) {
            owner = ref;
            break;
          }
      }
      if (in.kept.contains(*owner)) {
        cur = *owner;
        continue;
      }
      // A kept dictionary that a written one takes over is kept (its entries move to the written one).
      if (in.xdictionary_map.contains(cur)) {
        g = true;
        break;
      }
      if (in.root_dictionaries.contains(*owner)) {
        g = root_entry_kept(in, cur);
        break;
      }
      g = in.adopted_xdictionaries.contains(cur) || in.xdictionary_map.contains(cur) ||
          (in.unknown_handles.contains(*owner) && in.written_handles.contains(*owner)) ||
          in.rewritten_owners.contains(*owner);
      break;
    }
    for (const std::string& h : chain) next[h] = g;
  }
  return next;
}

KeepSet select_kept_objects(const KeepInputs& in) {
  KeepSet keep = keep_set_pass(in, {});
  bool shared = false;
  for (const auto& [target, list] : in.referrers) shared = shared || list.size() > 1;
  for (int pass = 0; shared && pass < kExtraPasses; ++pass) {
    KeepSet again = keep_set_pass(in, keep);
    bool settled = again == keep;
    keep = std::move(again);
    if (settled) break;
  }
  return keep;
}

std::unordered_map<std::string, std::string> renumber_kept_objects(const doc::RawDxf& raw, const KeepSet& keep,
                                                                   const quill_dxf::DxfTags& written,
                                                                   const std::map<std::string, std::string>& xdict_map,
                                                                   const std::unordered_set<std::string>& extra_used) {
  std::unordered_map<std::string, std::string> out;
  UsedHandles u = used_handles(written);
  for (const std::string& h : extra_used)
    if (auto v = doc::Handle::parse_hex(h)) u.used.insert(v->value);
  std::uint64_t counter = u.next;
  if (auto seed_at = find_handseed(written))
    if (auto s = doc::Handle::parse_hex(written[*seed_at].value.to_text())) counter = std::max(counter, s->value);
  auto kept = [&](const doc::KeptObject& o) {
    auto k = keep.find(o.handle.to_hex());
    return k != keep.end() && k->second;
  };
  // A kept object keeps its own handle wherever nothing written holds it: references to it from
  // outside the file (and the next open's comparison) stay valid. Only clashing ones move.
  for (const doc::KeptObject& o : raw.objects) {
    std::string old = o.handle.to_hex();
    if (!kept(o) || out.contains(old) || o.handle.value == 0 || u.used.contains(o.handle.value)) continue;
    u.used.insert(o.handle.value);
    out.emplace(old, old);
  }
  for (const doc::KeptObject& o : raw.objects) {
    std::string old = o.handle.to_hex();
    if (!kept(o) || out.contains(old)) continue;
    std::uint64_t chosen = counter;
    for (std::size_t tries = 0; tries < u.used.size() + 2; ++tries) {
      std::uint64_t h = counter;
      counter = h == std::numeric_limits<std::uint64_t>::max() ? 0xFFFFFFFF00000000ULL : h + 1;
      if (h != 0 && !u.used.contains(h)) {
        chosen = h;
        break;
      }
    }
    u.used.insert(chosen);
    out.emplace(old, doc::Handle(chosen).to_hex());
  }
  for (const auto& [kept, written_dict] : xdict_map)
    if (auto it = out.find(kept); it != out.end()) it->second = written_dict;
  return out;
}

void write_kept_objects(const RemapContext& ctx, const ClassNumberMap& classes,
                        const std::map<std::string, std::string>& xdict_map, quill_dxf::DxfTags& out) {
  if (!ctx.raw) return;
  for (const doc::KeptObject& o : ctx.raw->objects) {
    std::string h = o.handle.to_hex();
    if (!ctx.renumbered.contains(h) || xdict_map.contains(h)) continue;
    if (is_proxy_type(o.type_name)) {
      quill_dxf::DxfTags typed;
      for (const doc::RawTag& t : o.tags) typed.push_back(typed_tag(t));
      if (auto n = map_class_number(*ctx.raw, classes, proxy_class_number(typed))) {
        doc::KeptObject copy = o;
        // The class-number tag is the one the typed list points at; its raw twin has the same place.
        quill_dxf::DxfTags numbered = typed;
        set_proxy_class_number(numbered, *n);
        for (std::size_t i = 0; i < numbered.size(); ++i)
          if (!(numbered[i] == typed[i])) copy.tags[i].value = std::to_string(*n);
        emit_record(ctx, copy, out);
        continue;
      }
    }
    emit_record(ctx, o, out);
  }
}

}  // namespace io::dxf_raw
