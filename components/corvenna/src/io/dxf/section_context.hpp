#pragma once
// What the section readers share during one read.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "corvenna/document/dwg_document.hpp"
#include "corvenna/io/dxf/pair_stream.hpp"

namespace corvenna::section_reader {

struct RecordFailure {
  StreamLocation location;
  std::string message;
};

struct SectionContext {
  explicit SectionContext(DxfPairStream& s) : stream(s) {}
  DxfPairStream& stream;
  bool recover = false;
  std::uint64_t records_read = 0;
  std::uint64_t failure_count = 0;
  std::vector<RecordFailure> failures;
  // Set by the OBJECTS reader when the file has its own root dictionary.
  bool objects_read = false;
  // Table entries created with the document that the file has replaced, by table and key.
  std::set<std::string>* replaced_defaults = nullptr;
  // Tables whose own handle the file gave.
  std::set<std::string>* tables_read = nullptr;

  void fail(std::string message) {
    ++failure_count;
    failures.push_back({stream.location(), std::move(message)});
  }
};

// The next record's group 0 in a record section: its type name, or ENDSEC / end-of-section errors.
// Skips stray pairs. None (with `done` set) at ENDSEC.
struct NextRecord {
  std::string type;
  bool done = false;
};
std::expected<NextRecord, CadError> next_record(DxfPairStream& stream, std::string_view section);

// Reads and discards pairs up to and including the next 0/ENDSEC (or the end of the stream).
void skip_section(DxfPairStream& stream);

void repair_dimstyle_text_styles(DwgDocument& doc);
void repair_mleaderstyle_text_styles(DwgDocument& doc);
void assign_layout_block_records(DwgDocument& doc);

std::expected<void, CadError> read_header(SectionContext& ctx, DwgDocument& doc);
std::expected<void, CadError> read_classes(SectionContext& ctx, DwgDocument& doc);
std::expected<void, CadError> read_tables(SectionContext& ctx, DwgDocument& doc);
std::expected<void, CadError> read_blocks(SectionContext& ctx, DwgDocument& doc);
std::expected<void, CadError> read_entities(SectionContext& ctx, DwgDocument& doc);
std::expected<void, CadError> read_objects(SectionContext& ctx, DwgDocument& doc);

}  // namespace corvenna::section_reader
