#include "settings_file.hpp"

namespace doc::settings_file {

using nlohmann::json;

std::expected<Read, std::string> read(std::string_view bytes, std::size_t max_bytes, std::string_view marker,
                                      std::string_view what) {
  const std::string kind(what);
  if (bytes.size() > max_bytes) return std::unexpected("the " + kind + " file is too large");
  auto out = json_text::parse(bytes);
  if (!out) return std::unexpected("not a Vellmore " + kind + ": " + out.error());
  const json& root = out->root;
  const auto m = root.is_object() ? root.find(std::string(marker)) : root.end();
  const bool usable = root.is_object() && m != root.end() &&
                      (m->is_number_unsigned() || (m->is_number_integer() && m->get<std::int64_t>() >= 0));
  if (!usable) return std::unexpected("not a Vellmore " + kind + " (no `" + std::string(marker) + "`)");
  const std::uint64_t version = m->get<std::uint64_t>();
  if (version != 1) {
    return std::unexpected(kind + " format version " + std::to_string(version) + " is newer than this Vellmore reads");
  }
  return out;
}

std::string write(nlohmann::json object, std::string_view marker) {
  object[std::string(marker)] = 1;
  return object.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace doc::settings_file
