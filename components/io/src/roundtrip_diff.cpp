#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "io/roundtrip.hpp"

namespace io::roundtrip {

namespace {
constexpr const char* kCategoryNames[] = {"read",   "count", "handle", "geometry",   "properties",
                                          "opaque", "xdata", "extDict", "table",     "block",
                                          "layout", "object", "dictionary", "class", "header"};
constexpr const char* kChangeNames[] = {"lost", "added", "changed"};
}  // namespace

const char* category_name(Category c) { return kCategoryNames[static_cast<std::size_t>(c)]; }
const char* change_name(Change c) { return kChangeNames[static_cast<std::size_t>(c)]; }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

void Notes::push(std::string text) {
  if (notes_.size() < limit_)
    notes_.push_back(std::move(text));
  else
    omitted_ = saturating_add(omitted_, 1);
}

std::string Notes::render() const {
  std::string out;
  for (const auto& n : notes_) {
    if (!out.empty()) out += "; ";
    out += n;
  }
  if (omitted_ > 0) out += omitted_ > 1000 ? std::string("; and many more") : fmt::format("; and {} more", omitted_);
  return out;
}

void DiffLog::record(Category category, Change change, std::uint64_t count, std::string place, std::string detail) {
  Totals& t = totals[category];
  std::uint64_t& counter = change == Change::Lost ? t.lost : change == Change::Added ? t.added : t.changed;
  counter = saturating_add(counter, count);
  if (differences.size() < options.max_differences)
    differences.push_back(Difference{std::move(place), std::move(detail), count, change, category});
  else
    omitted = saturating_add(omitted, 1);
}

void DiffLog::renumber(const std::string& key, std::string example) {
  auto [it, fresh] = renumbered.try_emplace(key, 1, std::move(example));
  if (!fresh) it->second.first = saturating_add(it->second.first, 1);
}

Totals DiffLog::sum_totals() const {
  Totals sum;
  for (const auto& [c, t] : totals) {
    sum.lost = saturating_add(sum.lost, t.lost);
    sum.added = saturating_add(sum.added, t.added);
    sum.changed = saturating_add(sum.changed, t.changed);
  }
  return sum;
}

bool DiffLog::is_clean() const {
  for (const auto& [c, t] : totals)
    if (t.lost || t.added || t.changed) return false;
  return true;
}

nlohmann::ordered_json DiffLog::to_json() const {
  using ojson = nlohmann::ordered_json;
  ojson list = ojson::array();
  for (const auto& d : differences)
    list.push_back(ojson{{"category", category_name(d.category)},
                         {"change", change_name(d.change)},
                         {"place", d.place},
                         {"detail", d.detail},
                         {"count", d.count}});
  ojson tot = ojson::object();
  for (const auto& [c, t] : totals)
    tot[category_name(c)] = ojson{{"lost", t.lost}, {"added", t.added}, {"changed", t.changed}};
  return ojson{{"differences", std::move(list)}, {"omitted", omitted}, {"totals", std::move(tot)}};
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string handle_text(doc::Handle h) { return fmt::format("{:X}", h.value); }

}  // namespace io::roundtrip
