#pragma once
// The records of the ten symbol tables. Each has its name, its handle and the common record data;
// the fields the library works with are typed, the rest of the record's groups are kept in order.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "corvenna/document/record_data.hpp"

namespace corvenna {

struct TableRecordBase {
  std::string name;
  Handle handle = 0;
  std::int32_t flags = 0;  // group 70
  RecordCommon common;     // owner, reactors, extension dictionary, extended data (handle unused)
  RawRecordPtr raw_record;  // the record's other groups
};

struct LayerRecord : TableRecordBase {
  std::int16_t color = 7;  // group 62; negative when the layer is off
  std::string linetype = "Continuous";
};
struct LineTypeRecord : TableRecordBase {};
struct TextStyleRecord : TableRecordBase {};
struct DimStyleRecord : TableRecordBase {};
struct AppIdRecord : TableRecordBase {};
struct ViewRecord : TableRecordBase {};
struct VPortRecord : TableRecordBase {};
struct UcsRecord : TableRecordBase {};
struct VxRecord : TableRecordBase {};

struct BlockRecord : TableRecordBase {
  Handle block_entity_handle = 0;  // its BLOCK entity
  Handle block_end_handle = 0;     // its ENDBLK entity
  Handle layout_handle = 0;        // its LAYOUT object (group 340)
  std::array<double, 3> base_point{};
  std::string xref_path;
  std::string description;
  std::vector<Handle> entity_handles;  // the entities it owns, in order
};

// The DXF table name, record name and subclass of each table, in the document's field order.
struct TableKind {
  const char* table;      // "LAYER"
  const char* subclass;   // "AcDbLayerTableRecord"
};

}  // namespace corvenna
