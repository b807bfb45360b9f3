#pragma once
// The VELLMORE_ANNOTATION record: the current annotation scale, ANNOALLVISIBLE, the annotative block
// definitions and the annotation scales of annotative entities, which DXF has no place for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"

namespace io::payload {

struct AnnoObject {
  std::string handle;
  std::vector<doc::AnnoScale> scales;
};

struct AnnoPayload {
  std::optional<std::string> cannoscale;
  std::optional<std::int64_t> annoallvisible;
  std::vector<std::string> blocks;
  std::vector<AnnoObject> objects;
};

// The record texts; none when the drawing has nothing beyond the defaults (scale "1:1", all visible,
// no annotative block or entity scale list).
std::optional<std::vector<std::string>> annotation_record(const doc::Drawing& d);

// The payload of a record text; none for a text over 64 MiB, one that is not exactly this JSON
// document, another version, or more than 1,000,000 blocks or objects.
std::optional<AnnoPayload> read_annotation(std::string_view text);

// Sets CANNOSCALE and ANNOALLVISIBLE, marks the listed block definitions annotative and gives the
// listed annotative entities their scales (valid ones, each name once, at most 1,000); bad items are
// passed over one by one.
void apply_annotation(doc::Drawing& d, const AnnoPayload& p);

}  // namespace io::payload
