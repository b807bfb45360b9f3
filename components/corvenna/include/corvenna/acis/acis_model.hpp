#pragma once
// ACIS solid-model data as the library sees it inside a SAT or SAB payload: a header and a flat list
// of records, each a type name with its typed values, always in the version 7 field layout.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvenna::acis {

struct Ident { std::string text; friend bool operator==(const Ident&, const Ident&) = default; };
struct Pointer { std::int32_t index = -1; friend bool operator==(const Pointer&, const Pointer&) = default; };
struct Integer { std::int64_t value = 0; friend bool operator==(const Integer&, const Integer&) = default; };
struct Real {
  double value = 0;
  // Bitwise, so that negative zero and NaN payloads compare as written.
  friend bool operator==(const Real& a, const Real& b);
};
struct String { std::string text; friend bool operator==(const String&, const String&) = default; };
struct Triple { std::array<double, 3> v{}; friend bool operator==(const Triple&, const Triple&) = default; };
struct True { friend bool operator==(const True&, const True&) = default; };
struct False { friend bool operator==(const False&, const False&) = default; };
struct Terminator { friend bool operator==(const Terminator&, const Terminator&) = default; };
struct Keyword { std::string text; friend bool operator==(const Keyword&, const Keyword&) = default; };
// A binary token kept as read: its tag and payload bytes (length prefixes of strings included).
struct Raw {
  std::uint8_t tag = 0;
  std::string bytes;
  friend bool operator==(const Raw&, const Raw&) = default;
};

struct AcisValue {
  std::variant<Ident, Pointer, Integer, Real, String, Triple, True, False, Terminator, Keyword, Raw> v;

  std::optional<std::int64_t> as_i64() const;
  std::optional<double> as_f64() const;
  std::optional<std::string> as_str() const;
  template <typename T>
  bool is() const { return std::holds_alternative<T>(v); }
  friend bool operator==(const AcisValue&, const AcisValue&) = default;
};

struct AcisRecord {
  std::string type_name;  // subtype prefixes joined by "-" ("plane-surface")
  std::vector<AcisValue> values;
  std::int32_t attribute = -1;
  std::int32_t history = -1;

  // The trailing values a version 7 record of some types lacks; none when complete.
  std::optional<std::vector<AcisValue>> missing_v7_values() const;
  friend bool operator==(const AcisRecord&, const AcisRecord&) = default;
};

struct AcisModel {
  std::uint32_t version_major = 7, version_minor = 0, version_point = 0;
  std::uint64_t record_count = 0;
  std::uint64_t body_count = 0;
  bool has_history = false;
  std::string product_id, acis_version, date;
  double tolerance_1 = 1e-6, tolerance_2 = 1e-10;
  std::optional<double> tolerance_3;
  std::vector<AcisRecord> records;

  std::uint32_t version_number() const { return version_major * 100 + version_minor * 10 + version_point; }
  // A completed (and, when bodies are not counted, reordered) copy for version 7 output; none when
  // the model can be written as it is.
  std::optional<AcisModel> prepare_for_v7() const;
};

// The text after the last "-" of a type name (a trailing "-" passed over).
std::string_view base_name(std::string_view type_name);

namespace parser {
// Inserts the version 7 slots into a record read from data older than version 7.
void upgrade_pre7_record(std::string_view type_name, std::vector<AcisValue>& values);
}  // namespace parser

}  // namespace corvenna::acis
