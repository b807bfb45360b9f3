#include "doc/plotter.hpp"

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "doc/header_vars.hpp"
#include "doc/text_util.hpp"
#include "json_record.hpp"
#include "settings_file.hpp"

namespace doc {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxFileBytes = 1'048'576;
constexpr const char* kMarker = "vellmorePlotter";
constexpr std::array<std::string_view, 3> kOutputNames = {"pdf", "png", "svg"};
constexpr std::array<std::string_view, 2> kOrientationNames = {"portrait", "landscape"};
constexpr std::array<std::string_view, 7> kConfigKeys = {"name",        "description",  "output", "resolution",
                                                         "orientation", "defaultPaper", "papers"};
constexpr std::array<std::string_view, 4> kPaperKeys = {"name", "width", "height", "margins"};

// Calls f(code point, its bytes) for each character; a malformed byte counts as one U+FFFD.
template <class F>
void each_char(std::string_view s, F f) {
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(s.size());
  while (i < n) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), i, n, c);
    if (c < 0) c = 0xFFFD;
    f(c, s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
}

bool is_control(UChar32 c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_white_space(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The first `limit` characters that are not control characters (line feeds kept when asked).
std::string keep_printable(std::string_view s, std::size_t limit, bool keep_line_feed) {
  std::string out;
  std::size_t kept = 0;
  each_char(s, [&](UChar32 c, std::string_view bytes) {
    if (kept == limit || (is_control(c) && !(keep_line_feed && c == 0x0A))) return;
    out += bytes;
    ++kept;
  });
  return out;
}

std::optional<std::string> read_paper_field(std::size_t field, const json& v, DevicePaper& p) {
  switch (field) {
    case 0: return json_record::read_string(v, p.name);
    case 1: return json_record::read_number(v, p.width);
    case 2: return json_record::read_number(v, p.height);
    default: break;
  }
  if (!v.is_array()) return json_msg::invalid_type(v, "an array of length 4");
  if (v.size() != 4) return json_msg::invalid_length(v.size(), "an array of length 4");
  for (std::size_t i = 0; i < 4; ++i) {
    if (auto err = json_record::read_number(v[i], p.margins[i])) return err;
  }
  return std::nullopt;
}

std::optional<std::string> read_config_field(std::size_t field, const json& v, PlotterConfig& c) {
  switch (field) {
    case 0: return json_record::read_string(v, c.name);
    case 1: return json_record::read_string(v, c.description);
    case 2: return json_record::read_enum(v, kOutputNames, c.output);
    case 3: {
      auto r = json_msg::integer_in(v, 0, 4294967295LL);
      if (!r) return json_msg::int_error(v, "u32");
      c.resolution = static_cast<std::uint32_t>(*r);
      return std::nullopt;
    }
    case 4: return json_record::read_enum(v, kOrientationNames, c.orientation);
    case 5: return json_record::read_string(v, c.default_paper);
    default: break;
  }
  if (!v.is_array()) return json_msg::invalid_type(v, "a sequence");
  c.papers.clear();
  for (const auto& e : v) {
    auto p = json_record::read<DevicePaper>(e, kPaperKeys, read_paper_field, "struct DevicePaper");
    if (!p) return p.error();
    c.papers.push_back(std::move(*p));
  }
  return std::nullopt;
}

json to_json(const PlotterConfig& c) {
  json j = json::object();
  j["name"] = c.name;
  j["description"] = c.description;
  j["output"] = kOutputNames[static_cast<std::size_t>(c.output)];
  j["resolution"] = c.resolution;
  j["orientation"] = kOrientationNames[static_cast<std::size_t>(c.orientation)];
  j["defaultPaper"] = c.default_paper;
  json papers = json::array();
  for (const auto& p : c.papers) {
    papers.push_back({{"name", p.name},
                      {"width", p.width},
                      {"height", p.height},
                      {"margins", {p.margins[0], p.margins[1], p.margins[2], p.margins[3]}}});
  }
  j["papers"] = std::move(papers);
  return j;
}

}  // namespace

std::optional<PlotOutput> parse_plot_output(std::string_view text) {
  const std::string t = ascii_lower(trim(text));
  for (std::size_t i = 0; i < kOutputNames.size(); ++i) {
    if (t == kOutputNames[i]) return static_cast<PlotOutput>(i);
  }
  return std::nullopt;
}

namespace plotter {

std::string clean_name(std::string_view name) { return std::string(trim(keep_printable(trim(name), 100, false))); }

std::string paper_key(std::string_view name) {
  std::string out;
  each_char(name, [&](UChar32 c, std::string_view bytes) {
    if (is_white_space(c) || c == '-' || c == '_') return;
    out += bytes;
  });
  return ascii_lower(out);
}

std::optional<std::string> file_name(std::string_view config_name) {
  std::string mapped;
  each_char(clean_name(config_name), [&](UChar32 c, std::string_view bytes) {
    const bool keep = u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                      u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE || c == ' ' || c == '(' ||
                      c == ')' || c == '+' || c == ',' || c == '-';
    if (keep) {
      mapped += bytes;
    } else {
      mapped += '_';
    }
  });
  const std::string_view t = trim(mapped);
  if (t.empty()) return std::nullopt;
  return std::string(t) + ".plotter.json";
}

}  // namespace plotter

DevicePaper DevicePaper::normalized() const {
  DevicePaper p = *this;
  auto side = [](double v) { return std::isfinite(v) ? std::clamp(v, 1.0, 5080.0) : 1.0; };
  const double a = side(p.width), b = side(p.height);
  p.width = std::min(a, b);
  p.height = std::max(a, b);
  for (double& m : p.margins) m = std::isfinite(m) ? std::clamp(m, 0.0, 1000.0) : 0.0;
  const auto& [left, bottom, right, top] = p.margins;
  if (p.width <= left + right || bottom + top >= p.height) p.margins = {0.0, 0.0, 0.0, 0.0};
  p.name = plotter::clean_name(p.name);
  if (p.name.empty()) p.name = "User (" + format_fixed(p.width, 2) + " x " + format_fixed(p.height, 2) + " MM)";
  return p;
}

const DevicePaper* PlotterConfig::paper(std::string_view wanted) const {
  const std::string key = plotter::paper_key(wanted);
  if (key.empty()) return nullptr;
  for (const auto& p : papers) {
    if (plotter::paper_key(p.name) == key) return &p;
  }
  return nullptr;
}

const DevicePaper* PlotterConfig::default_paper_record() const {
  if (const DevicePaper* p = paper(default_paper)) return p;
  return papers.empty() ? nullptr : &papers.front();
}

PlotterConfig PlotterConfig::normalized() const {
  PlotterConfig c = *this;
  c.name = plotter::clean_name(c.name);
  c.description = keep_printable(c.description, 1000, true);
  c.resolution = std::clamp<std::uint32_t>(c.resolution, 50, 2400);
  c.papers.clear();
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < papers.size() && i < kMaxPapers; ++i) {
    DevicePaper p = papers[i].normalized();
    std::string key = plotter::paper_key(p.name);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(std::move(key));
    c.papers.push_back(std::move(p));
  }
  const DevicePaper* d = c.paper(c.default_paper);
  c.default_paper = d ? d->name : (c.papers.empty() ? std::string() : c.papers.front().name);
  return c;
}

std::expected<PlotterConfig, std::string> PlotterConfig::from_json_bytes(std::string_view bytes) {
  auto file = settings_file::read(bytes, kMaxFileBytes, kMarker, "plotter configuration");
  if (!file) return std::unexpected(file.error());
  auto config = json_record::read<PlotterConfig>(file->root, kConfigKeys, read_config_field, "struct PlotterConfig");
  if (!config) return std::unexpected("bad plotter configuration: " + config.error());
  PlotterConfig c = config->normalized();
  if (c.name.empty()) return std::unexpected(std::string("the plotter configuration has no name"));
  return c;
}

std::string PlotterConfig::to_json_text() const { return settings_file::write(to_json(normalized()), kMarker); }

}  // namespace doc
