#pragma once
// Kept OBJECTS records on save: which are still owned by something written, their new handles, and
// writing them at the end of OBJECTS.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "io/dxf_raw_merge.hpp"
#include "io/dxf_raw_remap.hpp"

namespace io::dxf_raw {

// Kept object handle text -> written again.
using KeepSet = std::map<std::string, bool>;

struct KeepInputs {
  const doc::RawDxf* raw = nullptr;
  const ClassNumberMap* classes = nullptr;
  std::unordered_map<std::string, std::optional<std::string>> owners;
  std::map<std::string, std::vector<std::string>> referrers;  // owned target -> kept objects pointing at it
  std::unordered_set<std::string> kept;                       // kept object handles
  std::set<std::string> root_dictionaries;
  std::unordered_map<std::string, std::string> root_entry_names;
  std::set<std::string> written_root_names;  // trimmed, upper-cased
  bool has_written_root = false;
  std::set<std::string> adopted_xdictionaries;
  std::map<std::string, std::string> xdictionary_map;  // kept extension dictionary -> written one
  std::set<std::string> unknown_handles;
  std::unordered_set<std::string> written_handles;
  // Input handles of table records, blocks and dictionaries that the output writes again under new
  // handles: objects they own stay owned.
  std::set<std::string> rewritten_owners;
};

// One pass of the rule that keeps an object when something written owns it, directly or through other
// kept objects; `previous` is the result of the pass before (empty at first).
KeepSet keep_set_pass(const KeepInputs& in, const KeepSet& previous);

// The passes repeated until they settle (at most 64 more) when a target has several referrers.
KeepSet select_kept_objects(const KeepInputs& in);

// Owned target (code 360, or a dictionary entry) -> kept objects (handle texts) pointing at it, in kept order.
std::map<std::string, std::vector<std::string>> owner_referrers(const std::vector<doc::KeptObject>& objects);

// Handles for the selected objects: each keeps its own where nothing written holds it, the others get
// new ones from the written list's counter upward, skipping used handles; kept extension dictionaries
// that a written record took over map to the written dictionary.
std::unordered_map<std::string, std::string> renumber_kept_objects(const doc::RawDxf& raw, const KeepSet& keep,
                                                                   const quill_dxf::DxfTags& written,
                                                                   const std::map<std::string, std::string>& xdict_map,
                                                                   const std::unordered_set<std::string>& extra_used);

// Writes the selected kept objects (under their chosen handles, references rewritten), in kept order.
void write_kept_objects(const RemapContext& ctx, const ClassNumberMap& classes,
                        const std::map<std::string, std::string>& xdict_map, quill_dxf::DxfTags& out);

}  // namespace io::dxf_raw
