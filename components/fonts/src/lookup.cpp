#include "fonts/lookup.hpp"

#include <ft2build.h>
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "blanks.hpp"
#include "freetype.hpp"

namespace fonts {

namespace {

constexpr std::size_t kNameCacheLimit = 4096;
constexpr std::size_t kPrefixTaken = 6;
constexpr std::size_t kFirstWordTaken = 24;
constexpr std::size_t kNamesPerId = 64;
constexpr std::array<std::string_view, 11> kStyleTokens = {"thin",   "light",  "medium",  "semibold",
                                                           "bold",   "black",  "heavy",   "italic",
                                                           "oblique", "mono",  "condensed"};

// Names that belong to the built-in stroke font or to SHX files, never to an outline face.
bool never_outline(const std::string& prepared) {
  if (prepared.empty() || prepared.ends_with(".shx")) return true;
  const std::size_t slash = prepared.find_last_of("/\\");
  const std::string_view file = slash == std::string::npos ? std::string_view(prepared)
                                                           : std::string_view(prepared).substr(slash + 1);
  if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos && file.substr(dot + 1) == "shx")
    return true;
  return prepared == "vellmore stroke" || prepared == "simplex" || prepared == "romans" || prepared == "txt";
}

std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!is_blank(c)) out += c;
  return out;
}

// Code point at s[i], advancing i (a byte that starts no valid sequence counts as one character).
std::int32_t next_char(std::string_view s, std::size_t& i) {
  std::int32_t at = static_cast<std::int32_t>(i);
  UChar32 c = 0;
  U8_NEXT(s.data(), at, static_cast<std::int32_t>(s.size()), c);
  i = static_cast<std::size_t>(at);
  return c;
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) next_char(s, i);
  return n;
}

std::size_t common_prefix_chars(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0, n = 0;
  while (i < a.size() && j < b.size() && next_char(a, i) == next_char(b, j)) ++n;
  return n;
}

std::string utf16be_to_utf8(const FT_Byte* p, FT_UInt len) {
  icu::UnicodeString u;
  for (FT_UInt k = 0; k + 1 < len; k += 2) u.append(static_cast<char16_t>((p[k] << 8) | p[k + 1]));
  std::string out;
  u.toUTF8String(out);
  return out;
}

// The name keys of a face's family (1), typographic family (16) and full (4) names, in that order.
std::vector<std::string> face_name_keys(const ft::Library& lib, const FaceRef& ref) {
  std::vector<std::string> out;
  const ft::Face face(lib, *ref.data, ref.index);
  if (!face.face) return out;
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face.face);
  for (const FT_UShort id : {FT_UShort{1}, FT_UShort{16}, FT_UShort{4}}) {
    std::size_t taken = 0;
    for (FT_UInt i = 0; i < count && taken < kNamesPerId; ++i) {
      FT_SfntName n;
      if (FT_Get_Sfnt_Name(face.face, i, &n) != 0 || n.name_id != id) continue;
      ++taken;
      std::string text;
      if (n.platform_id == TT_PLATFORM_MACINTOSH) {
        for (FT_UInt k = 0; k < n.string_len; ++k) text += n.string[k] < 0x80 ? static_cast<char>(n.string[k]) : '?';
      } else {
        text = utf16be_to_utf8(n.string, n.string_len);
      }
      out.push_back(name_key(text));
    }
  }
  return out;
}

std::optional<FaceRef> first_face(FontCatalog& catalog, const std::string& key) {
  auto data = catalog.load_data(key);
  if (!data) return std::nullopt;
  auto faces = collection_faces(*data);
  if (faces.empty()) return std::nullopt;
  return faces.front();
}

// The keys worth opening for a query key, best first: close prefixes, then keys starting with the
// first word of the name.
std::vector<std::string> fuzzy_candidates(const FontCatalog& catalog, const std::string& prepared,
                                          const std::string& q) {
  std::vector<std::string> keys;
  for (const auto& [k, path] : catalog.files()) keys.push_back(k);
  for (const auto& [k, data] : catalog.loaded()) keys.push_back(k);
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> ranked;
  for (const auto& k : keys) {
    const std::size_t p = common_prefix_chars(name_key(k), q);
    // Longer shared prefixes rank first: stored negated so one ascending sort does.
    if (p >= 5) ranked.emplace_back(style_token_penalty(k, q), ~p, k);
  }
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < ranked.size() && taken.size() < kPrefixTaken; ++i) taken.push_back(std::get<2>(ranked[i]));

  const std::string_view first_word = prepared.substr(0, prepared.find_first_of(" \t\n\r\f\v"));
  const std::string w = name_key(first_word);
  if (char_count(w) < 4) return taken;
  ranked.clear();
  for (const auto& k : keys) {
    if (!name_key(k).starts_with(w) || std::find(taken.begin(), taken.end(), k) != taken.end()) continue;
    ranked.emplace_back(style_token_penalty(k, q), k.size(), k);
  }
  std::sort(ranked.begin(), ranked.end());
  for (std::size_t i = 0; i < ranked.size() && i < kFirstWordTaken; ++i) taken.push_back(std::get<2>(ranked[i]));
  return taken;
}

std::optional<FaceRef> search(FontCatalog& catalog, const std::string& prepared) {
  const std::string bare = without_blanks(prepared);
  for (const std::string& key : {prepared, bare, prepared + " regular", bare + "-regular"}) {
    if (auto face = first_face(catalog, key)) return face;
  }
  const std::string q = name_key(prepared);
  if (q.size() < 5) return std::nullopt;
  const ft::Library lib;
  for (const auto& key : fuzzy_candidates(catalog, prepared, q)) {
    auto data = catalog.load_data(key);
    if (!data) continue;
    for (const auto& face : collection_faces(*data)) {
      for (const auto& n : face_name_keys(lib, face)) {
        if (n == q || n + "regular" == q) return face;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::string prepare_font_name(std::string_view name) {
  std::string s(trim_blanks(name));
  for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (std::string_view suffix : {".ttf", ".otf", ".ttc", ".otc"}) {
    while (s.ends_with(suffix)) s.resize(s.size() - suffix.size());
  }
  return s;
}

std::string name_key(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '-' && c != '_') kept += c;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(kept);
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::size_t style_token_penalty(std::string_view candidate, std::string_view query_key) {
  const std::string key = name_key(candidate);
  std::size_t n = 0;
  for (std::string_view t : kStyleTokens) {
    if (key.find(t) != std::string::npos && query_key.find(t) == std::string_view::npos) ++n;
  }
  return n;
}

std::optional<FaceRef> find_outline_face_in(FontCatalog& catalog, std::string_view name) {
  const std::string prepared = prepare_font_name(name);
  if (never_outline(prepared)) return std::nullopt;
  if (auto it = catalog.name_cache.find(prepared); it != catalog.name_cache.end()) return it->second;
  auto found = search(catalog, prepared);
  if (catalog.name_cache.size() >= kNameCacheLimit) catalog.name_cache.clear();
  catalog.name_cache.emplace(prepared, found);
  return found;
}

std::optional<FaceRef> find_outline_face(std::string_view name) {
  if (never_outline(prepare_font_name(name))) return std::nullopt;
  auto locked = catalog();
  return find_outline_face_in(*locked, name);
}

}  // namespace fonts
