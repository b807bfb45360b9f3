#include "io/dxf_raw.hpp"

namespace io::dxf_raw {

std::unordered_map<std::string, const doc::KeptObject*> kept_objects_by_handle(const doc::RawDxf& raw) {
  std::unordered_map<std::string, const doc::KeptObject*> out;
  for (const doc::KeptObject& o : raw.objects) out[o.handle.to_hex()] = &o;
  return out;
}

std::map<std::string, std::vector<std::string>> referrer_lists(
    const std::map<std::string, std::pair<std::set<std::string>, std::vector<std::string>>>& referrers) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [target, r] : referrers) out.emplace(target, r.second);
  return out;
}

std::unordered_map<std::string, const doc::KeptObject*> kept_dictionaries_by_written_handle(
    const std::vector<std::pair<std::string, std::string>>& pairs,
    const std::unordered_map<std::string, const doc::KeptObject*>& kept) {
  std::unordered_map<std::string, const doc::KeptObject*> out;
  for (const auto& [kept_handle, written] : pairs)
    if (auto it = kept.find(kept_handle); it != kept.end()) out[written] = it->second;
  return out;
}

}  // namespace io::dxf_raw
