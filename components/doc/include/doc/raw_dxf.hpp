#pragma once
// What a DXF read keeps of its input for the round trip: the records the drawing model does not
// represent, and the extras of the records it does. Plain data; the DXF reader fills it and the
// writer splices it back. A drawing holds it shared and copies it before a change.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/entity_kinds.hpp"

namespace doc {

// One kept OBJECTS record: its type as read, its tags after the code-0 tag, its own handle.
struct KeptObject {
  std::string type_name;
  std::vector<RawTag> tags;
  Handle handle;
  friend bool operator==(const KeptObject&, const KeptObject&) = default;
};
// The drawing model's name for a kept object.
using RawObject = KeptObject;

// What is kept of one record the reader converted (an entity, a table entry or a block record).
struct KeptExtras {
  bool has_xdictionary = false;
  Handle xdictionary;  // meaningful only with has_xdictionary
  std::vector<Handle> reactors;
  std::vector<RawTag> xdata;
  std::vector<RawTag> tags;  // shadow-mode and material tags
  std::optional<std::pair<std::string, std::string>> color_book;
  // The input wrote the extension dictionary group before the reactors group.
  bool xdictionary_first = false;

  std::optional<Handle> extension_dictionary() const {
    return has_xdictionary ? std::optional<Handle>{xdictionary} : std::nullopt;
  }
  friend bool operator==(const KeptExtras&, const KeptExtras&) = default;
};

// (type, NAME) identity of a table entry, block or named-dictionary entry, such as
// ("LAYER", "WALLS") or ("BLOCK_RECORD", "DOOR"); both texts compare byte for byte.
struct RecordIdentity {
  std::string type;
  std::string name;
  friend auto operator<=>(const RecordIdentity&, const RecordIdentity&) = default;
  friend bool operator==(const RecordIdentity&, const RecordIdentity&) = default;
};

struct RawDxf {
  std::vector<std::vector<RawTag>> classes;  // kept CLASS records, tags after the code-0 tag
  std::vector<KeptObject> objects;           // in file order; additions go to the end
  std::vector<std::pair<std::string, Handle>> root_entries;  // named object dictionary entries
  std::vector<std::string> class_names;      // upper-cased, in CLASSES order
  std::vector<RawTag> acds_data;
  std::optional<std::string> source_version;
  std::map<Handle, KeptExtras> entity_extras;
  std::map<RecordIdentity, KeptExtras> entry_extras;
  std::map<Handle, RecordIdentity> referenced_entries;
  // Every record handle of the input; these count as taken when a new handle is allocated.
  std::map<Handle, RecordIdentity> directory;
  bool all_classes_kept = false;
  // Block reference or polyline -> the handles of its ATTRIB/VERTEX/SEQEND records, in file order:
  // written again under them, what refers to those records (fields, associations) stays valid.
  std::map<Handle, std::vector<Handle>> sequence_handles;
  friend bool operator==(const RawDxf&, const RawDxf&) = default;
};

}  // namespace doc
