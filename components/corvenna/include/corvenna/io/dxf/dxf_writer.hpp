#pragma once
// The library's DXF writer: a DwgDocument as ASCII or binary DXF bytes. The document is never
// changed; preparation (handles, block markers, table keys) works on a copy.
#include <expected>
#include <optional>
#include <string>

#include "corvenna/cad_error.hpp"
#include "corvenna/document/dwg_document.hpp"

namespace corvenna {

struct WriteOptions {
  std::optional<CadVersion> version;  // none: the document's own version
  bool binary = false;
};

namespace dxf_writer {

std::expected<std::string, CadError> write_document(const DwgDocument& document, const WriteOptions& options = {});

// The first handle free after every handle the document uses.
Handle next_free_handle(const DwgDocument& document);

}  // namespace dxf_writer
}  // namespace corvenna
