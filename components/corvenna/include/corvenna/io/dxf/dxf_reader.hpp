#pragma once
// The library's DXF reader: ASCII or binary DXF bytes into a DwgDocument, section by section.
// Strict mode ends at the first failure with a CadError; recovering mode records the failure as a
// note and a diagnostic, skips the damaged record or section and still returns a document.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "corvenna/cad_error.hpp"
#include "corvenna/document/dwg_document.hpp"
#include "corvenna/io/dxf/pair_stream.hpp"

namespace corvenna {

struct ReadOptions {
  std::optional<std::string> code_page;  // unused: the codec follows $DWGCODEPAGE itself
  bool recover = false;
  std::optional<std::string> passthrough_text;
  std::uint64_t capacity_hint = 0;
  std::uint64_t tag_limit = 100'000'000;
};

struct ReadReport {
  bool from_dxf = true;
  std::uint64_t sections_read = 0;
  std::uint64_t records_seen = 0;
  std::uint64_t records_read = 0;
  std::uint64_t errors = 0;
  bool any_section = false;
  bool recover = false;
  bool eof_seen = false;
  ReaderDiagnostics diagnostics;
};

struct ReadResult {
  DwgDocument document;
  ReadReport report;
};

namespace dxf_reader {

std::expected<DwgDocument, CadError> read_document(std::string_view bytes, const ReadOptions& options = {});
std::expected<ReadResult, CadError> read_sections(DxfPairStream stream, const ReadOptions& options);

}  // namespace dxf_reader
}  // namespace corvenna
