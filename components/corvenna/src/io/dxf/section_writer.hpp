#pragma once
// The state the DXF section writers share, and the section writers themselves.
#include <expected>

#include "corvenna/cad_error.hpp"
#include "corvenna/document/dwg_document.hpp"
#include "value_stream.hpp"

namespace corvenna::section_writer {

struct SectionWriter {
  ValueStream& out;
  CadVersion version = CadVersion::AC1032;
  // Spare handles for records that exist only in the output (a sequence's members and SEQEND
  // built in code); the limit is the file's handle seed.
  Handle next_handle = 1;
  Handle handle_limit = 1;
  // Files from AC1012 on carry subclass markers (group 100), owners (330) and objects.
  bool subclassed() const { return version >= CadVersion::AC1012; }
  Handle take_handle() { return next_handle < handle_limit ? next_handle++ : handle_limit; }
};

using Result = std::expected<void, CadError>;

Result write_header(SectionWriter& w, const DwgDocument& doc);
// How many spare handles the section writers take: members and SEQEND records of sequences that
// have no handle yet.
Handle spare_handle_count(const DwgDocument& doc);
// The summary-information variables (AC1018 and later), from the header's summary block.
void write_summary_info(SectionWriter& w, const DwgHeader& h);
// The lineweights (hundredths of a millimetre) a drawing may name.
bool is_valid_lineweight(std::uint16_t value);
Result write_classes(SectionWriter& w, const DwgDocument& doc);
Result write_tables(SectionWriter& w, const DwgDocument& doc);
Result write_blocks(SectionWriter& w, const DwgDocument& doc);
Result write_entities(SectionWriter& w, const DwgDocument& doc);
Result write_objects(SectionWriter& w, const DwgDocument& doc);
Result write_acds_data(SectionWriter& w, const DwgDocument& doc);

// One entity record with its sequence (vertices, attributes, SEQEND) and extended data.
void write_entity(SectionWriter& w, const DwgDocument& doc, const DwgEntity& e);
// Handle, application groups, reactors, extension dictionary and owner of any record.
// An owner of 0 is written only when `owner_always` is set (table heads, root dictionary, entities).
void write_record_head(SectionWriter& w, int handle_code, Handle handle, const RecordCommon& c, Handle owner,
                       bool owner_always = true);
void write_extended_data(SectionWriter& w, const ExtendedData& x);
// The start of every record in entity form (entities, BLOCK, ENDBLK): type, record head, the entity
// subclass marker, the paper-space flag and the layer.
void write_entity_start(SectionWriter& w, std::string_view type, const DwgEntityCommon& c, Handle owner);

}  // namespace corvenna::section_writer
