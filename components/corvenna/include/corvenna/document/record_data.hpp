#pragma once
// Data every record of the document may carry: extended data per registered application, reactors,
// the extension dictionary, and the groups a reader kept as they came (its raw source record).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quill_dxf/tag.hpp>

#include "corvenna/handle.hpp"

namespace corvenna {

using quill_dxf::DxfTag;
using quill_dxf::DxfTags;

// One registered application's extended data: the groups after its 1001 group, in order.
struct ExtendedDataApp {
  std::string app;
  DxfTags values;
  friend bool operator==(const ExtendedDataApp&, const ExtendedDataApp&) = default;
};
using ExtendedData = std::vector<ExtendedDataApp>;

// Groups of a record kept in the order read: written back unchanged while the record is unchanged.
// Shared between copies of a record instead of duplicated.
struct RawRecord {
  DxfTags tags;
  // The record came from a file with subclass markers (group 100).
  bool subclassed = false;
};
using RawRecordPtr = std::shared_ptr<const RawRecord>;

// Application-defined groups ("{NAME" ... "}") other than reactors and the extension dictionary.
struct AppGroup {
  std::string name;  // after the "{", e.g. "ACAD_XDICTIONARY" is not kept here
  DxfTags values;
  friend bool operator==(const AppGroup&, const AppGroup&) = default;
};

struct RecordCommon {
  Handle handle = 0;
  Handle owner_handle = 0;
  std::vector<Handle> reactors;
  std::optional<Handle> xdictionary;
  std::vector<AppGroup> app_groups;
  ExtendedData extended_data;
};

}  // namespace corvenna
