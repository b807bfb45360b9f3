#include <gtest/gtest.h>

#include "image_codecs/exif.hpp"
#include "metadata/metadata.hpp"

using namespace image_codecs;

namespace {
ExifEntry ascii(std::uint16_t tag, const std::string& s) {
  ByteBuffer v(s.begin(), s.end());
  v.push_back(0);
  return {tag, 2, static_cast<std::uint32_t>(v.size()), v};
}
}  // namespace

TEST(ExifBlock, WritesAndReadsBack) {
  for (bool be : {false, true}) {
    ExifTags tags;
    tags.big_endian = be;
    tags.first = {ascii(272, "Model"), ascii(271, "Make")};
    tags.exif = {ascii(37510, std::string(19, 'c'))};  // a 20-byte value
    const auto block = write_exif_block(tags);
    const auto back = read_exif_block(block);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->big_endian, be);
    ASSERT_EQ(back->first.size(), 2u);
    EXPECT_EQ(back->first[0].tag, 271);  // written sorted by tag
    EXPECT_EQ(back->exif, tags.exif);
    EXPECT_TRUE(back->gps.empty());
    // The Exif directory's single entry points 18 bytes past the directory's start.
    const auto parsed = metadata::parse_tiff_header(block);
    const auto ifd0 = metadata::read_tiff_ifd(*parsed, 8);
    const auto ptr = std::find_if(ifd0->entries.begin(), ifd0->entries.end(), [](const auto& e) { return e.tag == 34665; });
    const auto exif_at = *metadata::tiff_entry_value(*parsed, *ptr, 0);
    const auto sub = metadata::read_tiff_ifd(*parsed, exif_at);
    EXPECT_EQ(sub->entries.at(0).value_pos, exif_at + 18);
  }
}

TEST(ExifBlock, UnusableInputsAndLoops) {
  EXPECT_FALSE(read_exif_block(Bytes{}));
  const std::uint8_t big[16] = {'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(read_exif_block(Bytes(big, 16)));
  // A first directory with one unrelated tag and a GPS pointer back to itself.
  ExifTags tags;
  tags.first = {{700, 1, 1, {1}}};
  tags.gps = {{1, 2, 2, {'N', 0}}};
  auto block = write_exif_block(tags);
  // Point the GPS entry (the last of the first directory) back at offset 8.
  const std::size_t entry = 8 + 2 + 12 * 1;
  block[entry + 8] = 8, block[entry + 9] = 0, block[entry + 10] = 0, block[entry + 11] = 0;
  const auto back = read_exif_block(block);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->first.empty());
  EXPECT_TRUE(back->gps.empty());
}
