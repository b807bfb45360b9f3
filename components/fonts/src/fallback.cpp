#include "fonts/fallback.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "fonts/lookup.hpp"
#include "fonts/settings.hpp"
#include "fonts/stroke_font.hpp"
#include "freetype.hpp"

namespace fonts {

namespace {

constexpr std::size_t kMaxPositions = 256;
constexpr std::size_t kCharCacheLimit = 49'999;
constexpr std::size_t kScriptKeys = 4;
constexpr std::size_t kMaxScanFiles = 23;           // the scan goes on while it has loaded no more
constexpr std::uint64_t kMaxScanBytes = 0x9FFFFFF;  // ... files and bytes than these

constexpr std::array<std::string_view, 13> kArabic = {
    "vazirmatn", "vazir", "notonaskharabic", "notosansarabic", "notokufiarabic", "amiri", "sahel",
    "samim",     "geezapro", "segoeui",      "tahoma",         "arial",          "dejavusans"};
constexpr std::array<std::string_view, 6> kHebrew = {"notosanshebrew", "notoserifhebrew", "arial",
                                                     "tahoma",         "segoeui",         "dejavusans"};
constexpr std::array<std::string_view, 18> kThai = {
    "cordia",   "angsa",        "browa",    "ibmplexsansthai", "notosansthai", "notoserifthai",
    "thonburi", "sukhumvit",    "leelawui", "leelawadeeui",    "leelawad",     "tahoma",
    "kinnari",  "norasi",       "garuda",   "loma",            "waree",        "sarabun"};
constexpr std::array<std::string_view, 22> kBroad = {
    "notosanscjk", "sourcehansans", "notoserifcjk", "sourcehanserif", "wqyzenhei", "wqymicrohei",
    "droidsansfallback", "pingfang", "hiraginosans", "stheiti", "msjh", "msyh", "yugoth", "msgothic",
    "malgun", "simsun", "mingliu", "arialuni", "notosans", "dejavusans", "segoeui", "arial"};

bool never_from_fallback(char32_t c) {
  return is_white_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c & 0xFFFE) == 0xFFFE ||
         (c >= 0xE000 && c <= 0xF8FF) || c > 0xEFFFF;
}

std::span<const std::string_view> script_tokens(char32_t c) {
  if ((c >= 0x600 && c <= 0x8FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return kArabic;
  if ((c >= 0x590 && c <= 0x5FF) || (c >= 0xFB1D && c <= 0xFB4F)) return kHebrew;
  if (c >= 0xE00 && c <= 0xE7F) return kThai;
  return {};
}

// Position of the first token the name key holds, or the token count when none.
std::size_t first_token(std::string_view key, std::span<const std::string_view> tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (key.find(tokens[i]) != std::string_view::npos) return i;
  return tokens.size();
}

std::vector<std::string> candidate_keys(const FontCatalog& catalog) {
  std::vector<std::string> keys;
  for (const auto& [k, path] : catalog.files()) keys.push_back(k);
  for (const auto& [k, data] : catalog.loaded()) keys.push_back(k);
  return keys;
}

// Candidates ranked by (token position, or style penalty first for the script stage) then key.
std::vector<std::string> ranked(const FontCatalog& catalog, std::span<const std::string_view> tokens, bool by_penalty,
                                bool drop_unmatched) {
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> rows;
  for (auto& k : candidate_keys(catalog)) {
    const std::size_t pos = first_token(name_key(k), tokens);
    if (drop_unmatched && pos == tokens.size()) continue;
    const std::size_t penalty = style_token_penalty(k, "");
    rows.emplace_back(by_penalty ? penalty : pos, by_penalty ? pos : penalty, std::move(k));
  }
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> out;
  for (auto& r : rows) out.push_back(std::move(std::get<2>(r)));
  return out;
}

std::optional<std::size_t> position_of(FontCatalog::FallbackState& state, const FaceRef& face) {
  const auto it = std::find(state.faces.begin(), state.faces.end(), face);
  if (it != state.faces.end()) return static_cast<std::size_t>(it - state.faces.begin());
  if (state.faces.size() >= kMaxPositions) return std::nullopt;
  state.faces.push_back(face);
  return state.faces.size() - 1;
}

// The script stage: a few files whose names suggest the script; none when the character has no
// script list, no such file has it, or the face list is full (the scan then takes over).
std::optional<std::size_t> by_script(FontCatalog& catalog, char32_t c) {
  const auto tokens = script_tokens(c);
  if (tokens.empty()) return std::nullopt;
  const auto keys = ranked(catalog, tokens, true, true);
  for (std::size_t i = 0; i < keys.size() && i < kScriptKeys; ++i) {
    auto data = catalog.load_data(keys[i]);
    if (!data) continue;
    for (const auto& face : collection_faces(*data)) {
      if (has_glyph(face, c)) return position_of(catalog.fallback, face);
    }
  }
  return std::nullopt;
}

// Appends the faces of the next file of the scan list; false when no file is left to try.
bool extend_by_scan(FontCatalog& catalog) {
  auto& st = catalog.fallback;
  if (!st.scan_list) st.scan_list = ranked(catalog, kBroad, false, false);
  while (st.scan_files <= kMaxScanFiles && st.scan_bytes <= kMaxScanBytes && st.next_scan < st.scan_list->size()) {
    const std::string key = (*st.scan_list)[st.next_scan++];
    auto data = catalog.load_data(key);
    if (!data) continue;
    ++st.scan_files;
    const std::uint64_t n = (*data)->size();
    st.scan_bytes = st.scan_bytes > std::numeric_limits<std::uint64_t>::max() - n
                        ? std::numeric_limits<std::uint64_t>::max()
                        : st.scan_bytes + n;
    const auto faces = collection_faces(*data);
    if (faces.empty()) continue;
    st.faces.insert(st.faces.end(), faces.begin(), faces.end());
    return true;
  }
  return false;
}

std::optional<std::size_t> by_scan(FontCatalog& catalog, char32_t c) {
  auto& st = catalog.fallback;
  for (std::size_t i = 0; i < kMaxPositions; ++i) {
    if (i >= st.faces.size() && !extend_by_scan(catalog)) return std::nullopt;
    if (has_glyph(st.faces[i], c)) return i;
  }
  return std::nullopt;
}

}  // namespace

bool has_glyph(const FaceRef& face, char32_t c) {
  if (!face.data) return false;
  const ft::Library lib;
  const ft::Face f(lib, *face.data, face.index);
  return f.face && f.face->charmap && FT_Get_Char_Index(f.face, c) != 0;
}

std::optional<FaceRef> fallback_face_in(FontCatalog& catalog, char32_t c) {
  if (never_from_fallback(c)) return std::nullopt;
  auto& st = catalog.fallback;
  if (auto it = st.by_char.find(c); it != st.by_char.end()) {
    if (!it->second) return std::nullopt;
    return st.faces[*it->second];
  }
  std::optional<std::size_t> found = by_script(catalog, c);
  if (!found) found = by_scan(catalog, c);
  if (st.by_char.size() > kCharCacheLimit) st.by_char.clear();
  st.by_char[c] = found;
  if (!found) return std::nullopt;
  return st.faces[*found];
}

std::optional<FaceRef> fallback_face(char32_t c) {
  if (never_from_fallback(c)) return std::nullopt;
  // The settings first, on every call: a change takes effect at once.
  std::vector<std::string> names = font_fallback_names();
  names.push_back(font_alt());
  for (const auto& name : names) {
    auto face = find_outline_face(name);
    if (face && has_glyph(*face, c)) return face;
  }
  auto locked = catalog();
  return fallback_face_in(*locked, c);
}

}  // namespace fonts
