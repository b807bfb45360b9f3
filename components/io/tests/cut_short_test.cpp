// A DXF file that ends before its EOF marker opens with a note saying so, never as if whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "io/dxf_read.hpp"

namespace io::dxf_read {
namespace {

bool has_cut_note(const doc::Drawing& d) {
  return std::find(d.notes.begin(), d.notes.end(), std::string(kCutShortNote)) != d.notes.end();
}

TEST(CutShort, NoteOnlyWithoutTheEofMarker) {
  const std::string body = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n";
  auto whole = read_document(body + "0\nEOF\n");
  ASSERT_TRUE(whole);
  EXPECT_FALSE(has_cut_note(*whole));
  auto cut = read_document(body);
  ASSERT_TRUE(cut);
  EXPECT_TRUE(has_cut_note(*cut));
  // Cut right after a group code: the dangling code is dropped and the rest opens.
  auto dangling = read_document("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n2\n11\n3\n21\n4\n0\n");
  ASSERT_TRUE(dangling);
  EXPECT_TRUE(has_cut_note(*dangling));
  EXPECT_EQ(dangling->model.count(), 1u);
}

}  // namespace
}  // namespace io::dxf_read
