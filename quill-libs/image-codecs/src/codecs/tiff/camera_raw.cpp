// Camera raw files that are TIFF-structured (CR2, DNG, NEF, ARW...): their main image is sensor data, not a
// picture. Only the header and directory entries are read; anything unreadable counts as no evidence.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "codecs/codecs.hpp"

namespace image_codecs::tiff {

bool is_camera_raw(Bytes b) {
  if (b.size() < 4) return false;
  const bool le = b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0;
  const bool be = b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42;
  if (!le && !be) return false;
  if (b.size() > 10 && b[8] == 'C' && b[9] == 'R' && b[10] == 2) return true;
  if (b.size() < 8) return false;
  auto u16 = [&](std::uint64_t at) -> std::uint32_t { return le ? (b[at] | b[at + 1] << 8) : (b[at] << 8 | b[at + 1]); };
  auto u32 = [&](std::uint64_t at) -> std::uint32_t {
    return le ? (u16(at) | u16(at + 2) << 16) : (u16(at) << 16 | u16(at + 2));
  };
  auto fits = [&](std::uint64_t at, std::uint64_t n) { return at <= b.size() && b.size() - at >= n; };
  std::vector<std::uint64_t> stack{u32(4)};
  for (int visits = 0; visits < 16 && !stack.empty(); ++visits) {
    const std::uint64_t o = stack.back();
    stack.pop_back();
    if (!fits(o, 2)) continue;
    const std::uint32_t n = u16(o);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint64_t e = o + 2 + 12 * std::uint64_t{i};
      if (!fits(e, 8)) break;
      const std::uint32_t tag = u16(e), type = u16(e + 2), count = u32(e + 4);
      const std::uint64_t field = e + 8;
      auto value = [&]() -> std::optional<std::uint32_t> {
        if (type == 3 && fits(field, 2)) return u16(field);
        if ((type == 4 || type == 13) && fits(field, 4)) return u32(field);
        return std::nullopt;
      };
      if (tag == 50706) return true;
      if (tag == 262) {
        const auto v = value();
        if (v && (*v == 32803 || *v == 34892)) return true;
      } else if (tag == 330) {
        if (count == 1) {
          if (const auto v = value()) stack.push_back(*v);
        } else if (fits(field, 4)) {
          const std::uint64_t array = u32(field);
          for (std::uint32_t k = 0; k < std::min<std::uint32_t>(count, 8); ++k)
            if (fits(array + 4 * k, 4)) stack.push_back(u32(array + 4 * k));
        }
      }
    }
    const std::uint64_t next = o + 2 + 12 * std::uint64_t{n};
    if (fits(next, 4) && u32(next) != 0) stack.push_back(u32(next));
  }
  return false;
}

}  // namespace image_codecs::tiff
