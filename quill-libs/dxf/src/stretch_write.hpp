#pragma once
// Writing a long tag list in stretches side by side: each stretch into its own text, then all of them
// copied into the one result side by side. Short lists are written in one run.
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tbb/parallel_for.h>

#include "quill_dxf/tag.hpp"

namespace quill_dxf::detail {

// Tag lists at least twice this long are written in stretches of this many tags at once.
inline constexpr std::size_t kStretchTags = std::size_t{1} << 16;

// `prefix`, then append(stretch, out) for the whole list in order; `bytes_per_tag` is a first guess
// at the output size for reserving.
template <class Append>
std::string write_in_stretches(std::span<const DxfTag> tags, std::string_view prefix, std::size_t bytes_per_tag,
                               Append append) {
  std::string out(prefix);
  if (tags.size() < 2 * kStretchTags) {
    out.reserve(prefix.size() + tags.size() * bytes_per_tag);
    append(tags, out);
    return out;
  }
  const std::size_t n = (tags.size() + kStretchTags - 1) / kStretchTags;
  std::vector<std::string> parts(n);
  tbb::parallel_for(std::size_t{0}, n, [&](std::size_t k) {
    std::span<const DxfTag> stretch = tags.subspan(k * kStretchTags);
    stretch = stretch.first(std::min(stretch.size(), kStretchTags));
    parts[k].reserve(stretch.size() * bytes_per_tag);
    append(stretch, parts[k]);
  });
  std::vector<std::size_t> at(n + 1, prefix.size());
  for (std::size_t k = 0; k < n; ++k) at[k + 1] = at[k] + parts[k].size();
  out.resize(at.back());
  tbb::parallel_for(std::size_t{0}, n, [&](std::size_t k) {
    std::memcpy(out.data() + at[k], parts[k].data(), parts[k].size());
    std::string().swap(parts[k]);
  });
  return out;
}

}  // namespace quill_dxf::detail
