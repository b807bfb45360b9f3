#pragma once
// The in-memory form of one DWG or DXF drawing inside the drawing-file library: header, class
// records, the ten symbol tables, entities (shared, copied on write) and objects by handle, and the
// side data a round trip needs. A copy shares the entity records; a change takes a private copy.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvenna/cad_version.hpp"
#include "corvenna/document/dwg_header.hpp"
#include "corvenna/document/reader_diagnostics.hpp"
#include "corvenna/entities/dwg_entity.hpp"
#include "corvenna/objects/dwg_object.hpp"
#include "corvenna/tables/symbol_table.hpp"
#include "corvenna/tables/table_records.hpp"

namespace corvenna {

struct DxfClass {
  std::string dxf_name;          // group 1
  std::string class_name;        // group 2
  std::string application_name;  // group 3
  std::uint16_t proxy_flags = 0;     // group 90
  std::int32_t instance_count = 0;   // group 91
  std::int16_t class_number = 0;
  std::uint16_t item_class_id = 499;  // 498 entities, 499 objects
  bool was_a_proxy = false;           // group 280
  bool is_an_entity = false;          // group 281

  // An object class of the "ObjectDBX Classes" application.
  static DxfClass object_class(std::string dxf_name, std::string class_name);
};

// CLASS records in insertion order, found by upper-cased DXF record name.
class DxfClassList {
 public:
  // Replaces a record of the same DXF name in its place, or appends.
  void insert(DxfClass c);
  const DxfClass* get(std::string_view dxf_name) const;
  const std::vector<DxfClass>& list() const { return list_; }
  std::size_t size() const { return list_.size(); }

 private:
  std::vector<DxfClass> list_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Binary ACIS data of one entity from an ACDSDATA section.
struct AcisDataRecord {
  Handle handle = 0;
  std::string data;
};

class DwgDocument {
 public:
  // An empty document with its default table entries, the root dictionary and its named
  // dictionaries; version AC1032; the first handle given out is 16.
  DwgDocument();

  DwgHeader header;
  SymbolTable<LayerRecord> layers;
  SymbolTable<LineTypeRecord> line_types;
  SymbolTable<TextStyleRecord> text_styles;
  SymbolTable<BlockRecord> block_records;
  SymbolTable<DimStyleRecord> dim_styles;
  SymbolTable<AppIdRecord> app_ids;
  SymbolTable<ViewRecord> views;
  SymbolTable<VPortRecord> vports;
  SymbolTable<UcsRecord> ucss;
  SymbolTable<VxRecord> vx_table;
  DxfClassList classes;
  ReaderNotes notes;
  std::unordered_map<Handle, DwgObject> objects;
  std::unordered_map<Handle, Handle> xdictionary_links;
  std::optional<std::string> source_text;  // text a caller hands through a read unchanged
  std::optional<CadVersion> source_version;
  Handle next_handle = 16;
  CadVersion version = CadVersion::AC1032;
  std::uint8_t maintenance_version = 0;
  Handle root_dictionary = 12;

  // --- handles
  // The larger of next_handle and HANDSEED; both then stand one past it.
  Handle take_handle();
  // Raises the seed to one past the largest handle in use (saturating); returns HANDSEED.
  Handle update_handle_seed();
  // The seed update_handle_seed would set, without changing anything.
  Handle first_free_handle() const;
  bool has_unassigned_table_handles() const;
  void assign_missing_table_handles();
  bool table_keys_stale() const;
  // Re-keys renamed table entries and carries layer, linetype and text-style renames into the
  // header, the entities and the layers; returns the number of re-keyed entries.
  std::size_t sync_table_keys();
  // Whether any table entry, entity or object holds the handle.
  bool handle_in_use(Handle h) const;

  // --- entities
  // Adds an entity: handle 0 (or one already taken) gets a new handle; an owner that is not a
  // block record becomes *Model_Space (or *Paper_Space for a paper-space entity); the entity joins
  // its block record's list unless it is a block marker. Returns the handle.
  Handle add_entity(DwgEntity e);
  const std::vector<DwgEntityPtr>& entities() const { return entities_; }
  const DwgEntity* entity(Handle h) const;
  // The entity made private to this document, its kept raw record released; null when absent.
  DwgEntity* entity_mut(Handle h);
  // Removes the entity from the list, the index and its block record's list.
  std::optional<DwgEntity> take_entity(Handle h);
  void reserve_entities(std::size_t n);

  // --- objects
  const DwgObject* object(Handle h) const;
  DwgObject* object_mut(Handle h);
  bool contains_object(Handle h) const { return objects.contains(h); }
  // The extension dictionary of an entity, table record or object; never 0.
  std::optional<Handle> xdictionary_handle(Handle h) const;
  BlockRecord* block_record_by_handle(Handle h);
  const BlockRecord* block_record_by_handle(Handle h) const;

  // After the sections of a DXF file are read: renumbers objects whose handles clash with table
  // entries or entities (every reference rewritten), settles the seed.
  void finish_dxf_read();
  // Points a LAYOUT at a block record (its kept groups too) and the block record back at it.
  void set_layout_block_record(Handle layout, Handle block_record);
  // Makes each block record's layout reference name a LAYOUT that names it back; a LAYOUT whose
  // block record is gone gets one of its own.
  void link_layouts();
  // The root dictionary and its named dictionaries, under handles taken from the seed.
  void add_default_objects();
  // Gives the entities of a block record a new owner handle (their kept records stay).
  void reown_entities(const std::vector<Handle>& entities, Handle owner);
  // Rewrites handle references of objects and entities through the map.
  void remap_references(const HandleRemap& remap);

  // Visits the ten tables' entries as (table index, base record) in the document's table order:
  // layers, line types, text styles, dimension styles, app ids, views, viewports, UCSs, VX, block records.
  void for_each_table_record(const std::function<void(TableRecordBase&)>& f);
  void for_each_table_record(const std::function<void(const TableRecordBase&)>& f) const;

  std::vector<AcisDataRecord> acds_records;  // binary ACIS data of the file's ACDSDATA section
  DxfTags acds_section;                      // that section's groups, written back from AC1027 on

 private:
  void add_default_entries();
  void index_block_records();

  std::vector<DwgEntityPtr> entities_;
  std::unordered_map<Handle, std::size_t> entity_index_;
  std::unordered_map<Handle, std::string> block_by_handle_;  // block record handle to its name
  friend class DocumentBlockIndex;
};

}  // namespace corvenna
