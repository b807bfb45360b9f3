#pragma once
// Non-graphical objects of the document, held by handle. Dictionaries and layouts are typed (the
// document walks them); every other object keeps its groups in order under its DXF record name.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "corvenna/document/record_data.hpp"

namespace corvenna {

struct DwgDictionary {
  std::vector<std::pair<std::string, Handle>> entries;  // name to entry, in order
  bool hard_owner = false;                              // entries referenced by 360 (hard owner)
  std::int16_t cloning = 1;                             // group 281
  // Entry names whose handle the file gave as 360 although the dictionary is not a hard owner.
  std::vector<std::string> hard_owned_names;
};

struct LayoutObject {
  std::string name;
  std::int16_t tab_order = 0;
  Handle block_record = 0;  // group 330 of the AcDbLayout subclass
};

struct KeptObject {};

using ObjectKind = std::variant<DwgDictionary, LayoutObject, KeptObject>;

struct DwgObject {
  std::string type_name;  // the DXF record name ("DICTIONARY", "LAYOUT", "XRECORD"...)
  RecordCommon common;
  ObjectKind kind;
  RawRecordPtr raw_record;  // groups other than the common ones and the typed ones

  Handle handle() const { return common.handle; }
  bool is_dictionary() const { return std::holds_alternative<DwgDictionary>(kind); }
};

}  // namespace corvenna
