#include "engine/ops.hpp"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "doc/text_util.hpp"
#include "engine/file_access.hpp"
#include "engine/lisp/point_text.hpp"
#include "engine/session.hpp"

namespace engine::ops {

namespace {
std::optional<double> finite_number(const nlohmann::ordered_json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace

std::optional<geom::Vec2> json_point(const nlohmann::ordered_json& v) {
  if (v.is_array() && v.size() >= 2) {
    auto x = finite_number(v[0]);
    auto y = finite_number(v[1]);
    if (x && y) return geom::Vec2{*x, *y};
    return std::nullopt;
  }
  if (v.is_object()) {
    auto xi = v.find("x");
    auto yi = v.find("y");
    if (xi == v.end() || yi == v.end()) return std::nullopt;
    auto x = finite_number(*xi);
    auto y = finite_number(*yi);
    if (x && y) return geom::Vec2{*x, *y};
    return std::nullopt;
  }
  if (v.is_string())
    return lisp::parse_point_text(v.get_ref<const std::string&>(), {0, 0}, AngleSettings{}, Ucs::world());
  return std::nullopt;
}

std::optional<std::vector<geom::Vec2>> arg_points(const nlohmann::ordered_json& args, std::string_view key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_array()) return std::nullopt;
  std::vector<geom::Vec2> out;
  for (const auto& e : *it) {
    auto p = json_point(e);
    if (!p) return std::nullopt;
    out.push_back(*p);
  }
  return out;
}

std::vector<geom::Vec2> dedup_points(const std::vector<geom::Vec2>& points) {
  std::vector<geom::Vec2> out;
  for (const auto& p : points)
    if (out.empty() || (p - out.back()).length() > 1e-12) out.push_back(p);
  return out;
}

std::optional<doc::Handle> handle_value(const nlohmann::ordered_json& v) {
  if (v.is_string()) return doc::Handle::parse_hex(v.get_ref<const std::string&>());
  if (v.is_number_unsigned()) return doc::Handle(v.get<std::uint64_t>());
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return doc::Handle(v.get<std::uint64_t>());
  return std::nullopt;
}

CmdResult<std::vector<doc::Handle>> target_handles(const Session& session, std::string_view op,
                                                   const nlohmann::ordered_json& args) {
  std::vector<doc::Handle> out;
  if (args.is_object() && args.contains("handles")) {
    const auto& hs = args["handles"];
    auto bad = [&] {
      return std::unexpected(CommandError::invalid_params(
          op, fmt::format("`handles` must be an array of object handles, got {}", hs.dump())));
    };
    if (!hs.is_array()) return bad();
    for (const auto& v : hs) {
      auto h = handle_value(v);
      if (!h) return bad();
      out.push_back(*h);
    }
    return out;
  }
  if (args.is_object() && args.contains("handle")) {
    const auto& v = args["handle"];
    auto h = handle_value(v);
    if (!h)
      return std::unexpected(
          CommandError::invalid_params(op, fmt::format("`handle` must be an object handle, got {}", v.dump())));
    out.push_back(*h);
    return out;
  }
  if (const OpenDocument* d = session.current()) out = d->filter_to_active_viewport();
  return out;
}

namespace {
const nlohmann::ordered_json* member(const nlohmann::ordered_json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

// Valid UTF-8 kept as it is; every invalid sequence becomes U+FFFD.
std::string utf8_lossy(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    std::size_t len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len > 0 && i + len <= bytes.size();
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid too.
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
      ok = false;
    if (ok) {
      out.append(bytes, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}
}  // namespace

std::optional<geom::Vec2> arg_point(const nlohmann::ordered_json& args, std::string_view key) {
  const auto* v = member(args, key);
  return v ? json_point(*v) : std::nullopt;
}

CmdResult<geom::Vec2> required_point(std::string_view op, const nlohmann::ordered_json& args, std::string_view key) {
  if (auto p = arg_point(args, key)) return *p;
  return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("`{}` ([x, y]) is required", key)));
}

double arg_number(const nlohmann::ordered_json& args, std::string_view key, double def) {
  const auto* v = member(args, key);
  if (!v) return def;
  return finite_number(*v).value_or(def);
}

CmdResult<double> required_number(std::string_view op, const nlohmann::ordered_json& args, std::string_view key) {
  if (const auto* v = member(args, key))
    if (auto d = finite_number(*v)) return *d;
  return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("`{}` (number) is required", key)));
}

CmdResult<std::optional<double>> arg_positive(std::string_view op, const nlohmann::ordered_json& args,
                                              std::string_view key, bool zero_allowed) {
  const auto* v = member(args, key);
  if (!v || v->is_null()) return std::optional<double>{};
  if (auto d = finite_number(*v); d && (*d > 0 || (zero_allowed && *d == 0))) return std::optional<double>{*d};
  return std::unexpected(CommandError::invalid_params_owned(
      op, fmt::format("`{}` must be {}", key, zero_allowed ? "zero or positive" : "positive")));
}

bool arg_bool(const nlohmann::ordered_json& args, std::string_view key, bool def) {
  const auto* v = member(args, key);
  return v && v->is_boolean() ? v->get<bool>() : def;
}

std::optional<std::string> arg_str(const nlohmann::ordered_json& args, std::string_view key) {
  const auto* v = member(args, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

CmdResult<std::optional<SourcedText>> text_or_file(std::string_view op, const nlohmann::ordered_json& args,
                                                   std::string_view path_key, std::string_view text_key) {
  if (const auto* t = member(args, text_key); t && t->is_string()) {
    const std::string& text = t->get_ref<const std::string&>();
    if (text.size() > kMaxDefinitionBytes)
      return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("`{}` is larger than 8 MB", text_key)));
    return std::optional<SourcedText>{SourcedText{text, "the given text"}};
  }
  const auto* p = member(args, path_key);
  if (!p || p->is_null()) return std::optional<SourcedText>{};
  if (!p->is_string())
    return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("`{}` must be a file path", path_key)));
  const std::string& path = p->get_ref<const std::string&>();
  if (auto refusal = file_access::check_read(path)) return std::unexpected(CommandError::invalid_params(op, *refusal));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("{}: {}", path, std::strerror(errno))));
  std::string bytes(kMaxDefinitionBytes + 1, '\0');
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed)
    return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("{}: {}", path, std::strerror(err))));
  if (got > kMaxDefinitionBytes)
    return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("{}: larger than 8 MB", path)));
  bytes.resize(got);
  return std::optional<SourcedText>{SourcedText{utf8_lossy(bytes), path}};
}

nlohmann::ordered_json handle_result(doc::Handle h) { return nlohmann::ordered_json{{"handle", h.to_hex()}}; }

std::optional<std::uint64_t> whole_value(const nlohmann::ordered_json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return std::nullopt;
}

}  // namespace engine::ops
