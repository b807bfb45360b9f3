#pragma once
// The document writer's plan of blocks and layouts and its section writers.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/dxf_write.hpp"

namespace io::dxf_write {

// One block of the output: model space, a paper layout's space or a block definition.
struct PlannedBlock {
  std::string name;
  std::string record;  // BLOCK_RECORD handle
  std::string layout;  // LAYOUT object handle; empty for block definitions
  const doc::PaperLayout* paper = nullptr;
  std::shared_ptr<const doc::Block> block;
  const doc::EntityStore* store = nullptr;
  // The draw order, when it is not the order of the handles: an extension dictionary on the block
  // record holding a SORTENTSTABLE.
  std::string sort_dictionary;
  std::string sort_table;
  std::vector<std::pair<doc::Handle, doc::Handle>> sort;  // (entity, sort handle)
  // A block the writer makes for this file (an arrowhead), with entities that get handles as written.
  std::vector<doc::Entity> generated;
};

struct BlockPlan {
  // "*Model_Space", the paper spaces in writing order, then the block definitions in name order.
  std::vector<PlannedBlock> blocks;
  std::string root_dictionary;
  std::string group_dictionary;
  std::string layout_dictionary;
};

// Handles for every block record, layout and fixed dictionary of the output.
BlockPlan plan_blocks(TagWriter& w, const doc::Drawing& d, WriteContext& ctx);
// Entity handle -> sort handle that puts the store's entities back in store order; empty when the
// store order is the order of the handles.
std::vector<std::pair<doc::Handle, doc::Handle>> sort_handles(const doc::EntityStore& store);
// Every application name the output's extended data may carry, for the APPID table.
std::set<std::string> application_names(const doc::Drawing& d);

void write_tables(TagWriter& w, const doc::Drawing& d, WriteContext& ctx, const BlockPlan& plan,
                  const std::set<std::string>& apps);
void write_blocks(TagWriter& w, const doc::Drawing& d, const WriteContext& ctx, const BlockPlan& plan);
void write_objects(TagWriter& w, const doc::Drawing& d, const WriteContext& ctx, const BlockPlan& plan);

// Gives the written tables, table entries, block records and dictionary entries the handles of the
// input's records of the same identity where no other written record holds them; returns the
// written handle -> input handle changes made.
std::unordered_map<std::uint64_t, std::uint64_t> reuse_input_handles(DxfTags& tags, const doc::Drawing& d);

// The extended data that marks an annotative style.
void annotative_xdata(TagWriter& w);
// A DIMSTYLE record after its name and flags: the variables, the separate-arrows flag, the annotative
// mark and, for variables the file's version has no field for, the program's DIMVARS list.
void write_dimstyle_fields(TagWriter& w, const doc::DimStyle& s, const WriteContext& ctx);

// One of the program's own records, kept as an XRECORD under the named object dictionary.
struct PrivateRecord {
  std::string handle;
  std::string name;
  std::vector<std::string> texts;
};
// The records the drawing needs, each with a fresh handle.
std::vector<PrivateRecord> private_records(TagWriter& w, const doc::Drawing& d);
void write_private_record(TagWriter& w, const PrivateRecord& r, std::string_view root);

}  // namespace io::dxf_write
