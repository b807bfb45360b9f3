#pragma once
// Group codes and values as ASCII DXF lines (code right-aligned in three columns, CR LF), or
// collected as tags for the binary encoder.
#include <string>
#include <string_view>

#include <quill_dxf/escapes.hpp>
#include <quill_dxf/tag.hpp>

#include "corvenna/entities/dwg_entity.hpp"

namespace corvenna {

class ValueStream {
 public:
  ValueStream(std::string& out, quill_dxf::TextMode mode, bool binary) : out_(out), mode_(mode), binary_(binary) {}

  void tag(const DxfTag& t);
  void text(int code, std::string_view v);
  void real(int code, double v);
  void integer(int code, std::int64_t v);
  void handle(int code, Handle h);
  void point(int code, const Vec3& p);
  void point2(int code, double x, double y);
  void tags(const DxfTags& ts) {
    for (const auto& t : ts) tag(t);
  }
  // The tags collected for binary output.
  const DxfTags& collected() const { return collected_; }
  bool binary() const { return binary_; }

 private:
  void code_line(int code);
  std::string& out_;
  quill_dxf::TextMode mode_;
  bool binary_;
  DxfTags collected_;
};

}  // namespace corvenna
