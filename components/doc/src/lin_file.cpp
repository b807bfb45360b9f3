#include "doc/lin_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "doc/text_util.hpp"

namespace doc {

namespace {

std::optional<double> number(std::string_view t) {
  t = trim(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Splits at commas that are outside brackets and quotes.
std::vector<std::string_view> fields(std::string_view s) {
  std::vector<std::string_view> out;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '[') ++depth;
    else if (!quoted && c == ']') --depth;
    else if (!quoted && depth == 0 && c == ',') {
      out.push_back(trim(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  out.push_back(trim(s.substr(start)));
  return out;
}

// "[\"text\",STYLE,S=.1,R=0,X=-.1,Y=-.05]" or "[SHAPE,file.shx,...]": fills the element's extras.
bool complex_element(std::string_view body, LinetypeElement& e) {
  body = trim(body);
  if (body.size() < 2 || body.front() != '[' || body.back() != ']') return false;
  const auto parts = fields(body.substr(1, body.size() - 2));
  if (parts.size() < 2) return false;
  if (parts[0].size() >= 2 && parts[0].front() == '"' && parts[0].back() == '"') {
    e.text = std::string(parts[0].substr(1, parts[0].size() - 2));
    e.text_style = std::string(parts[1]);
  } else {
    e.shape = 0;
  }
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const auto eq = parts[i].find('=');
    if (eq == std::string_view::npos) return false;
    const std::string key = ascii_upper(trim(parts[i].substr(0, eq)));
    std::string_view value = trim(parts[i].substr(eq + 1));
    bool absolute = false;
    if (key == "R" || key == "A") {
      absolute = key == "A";
      if (!value.empty() && (value.back() == 'd' || value.back() == 'D')) value.remove_suffix(1);
    }
    const auto v = number(value);
    if (!v) return false;
    if (key == "S") e.scale = *v;
    else if (key == "R" || key == "A") {
      e.rotation = *v * 0.017453292519943295;
      e.absolute_rotation = absolute;
    } else if (key == "X") e.offset_x = *v;
    else if (key == "Y") e.offset_y = *v;
    else return false;
  }
  return true;
}

}  // namespace

LinFile parse_lin_file(std::string_view text) {
  LinFile out;
  std::optional<Linetype> pending;
  std::size_t line_no = 0;
  auto finish = [&] {
    if (!pending) return;
    const bool known = std::any_of(out.linetypes.begin(), out.linetypes.end(),
                                   [&](const Linetype& l) { return iequals(l.name, pending->name); });
    if (known) out.warnings.push_back(fmt::format("{} is defined again; the first definition is kept", pending->name));
    else out.linetypes.push_back(std::move(*pending));
    pending.reset();
  };
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++line_no;
    if (const auto semi = line.find(";;"); semi != std::string_view::npos) line = line.substr(0, semi);
    line = trim(line);
    if (line.empty()) continue;
    if (line.front() == '*') {
      if (pending) {
        out.warnings.push_back(fmt::format("line {}: {} has no pattern line; skipped", line_no, pending->name));
        pending.reset();
      }
      const auto comma = line.find(',');
      Linetype lt;
      lt.name = std::string(trim(line.substr(1, comma == std::string_view::npos ? std::string_view::npos : comma - 1)));
      if (comma != std::string_view::npos) lt.description = std::string(trim(line.substr(comma + 1)));
      if (lt.name.empty()) {
        out.warnings.push_back(fmt::format("line {}: a definition without a name; skipped", line_no));
        continue;
      }
      pending = std::move(lt);
      continue;
    }
    if (!pending) {
      out.warnings.push_back(fmt::format("line {}: a pattern line outside a definition; skipped", line_no));
      continue;
    }
    auto parts = fields(line);
    if (!parts.empty() && iequals(parts.front(), "A")) parts.erase(parts.begin());
    bool ok = true;
    for (const auto part : parts) {
      if (part.empty()) continue;
      if (part.front() == '[') {
        if (pending->elements.empty() || !complex_element(part, pending->elements.back())) ok = false;
        continue;
      }
      const auto v = number(part);
      if (!v) {
        ok = false;
        continue;
      }
      LinetypeElement e;
      e.length = *v;
      pending->elements.push_back(e);
    }
    if (!ok) out.warnings.push_back(fmt::format("line {}: {}: elements it cannot read were left out", line_no, pending->name));
    finish();
  }
  if (pending) out.warnings.push_back(fmt::format("{} has no pattern line; skipped", pending->name));
  return out;
}

}  // namespace doc
