#pragma once
// The searchable text of a PDF plot: every filled glyph of the scene is also written as invisible
// text in one font whose character codes map to the characters drawn.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "render/scene.hpp"

namespace io::plot {

inline constexpr const char* kPdfTextFont = "/VT";

class PdfTextLayer {
 public:
  // Runs by the primitive that draws them.
  explicit PdfTextLayer(const render::scene::Scene& scene);
  // Appends, in page points (k points per drawing unit, then the offset), the invisible text of the
  // glyphs that primitive n draws.
  void write_runs(std::string& out, std::size_t n, double k, double ox, double oy);
  bool empty() const { return cids_.empty(); }
  // The font the text uses; only meaningful when not empty.
  QPDFObjectHandle font(QPDF& pdf) const;

 private:
  struct Code {
    std::uint16_t cid = 0;
    std::uint32_t code_point = 0;
    double advance = 0.0;
  };
  using Key = std::tuple<const void*, std::uint32_t, std::uint16_t, std::uint32_t>;
  const render::scene::Scene& scene_;
  std::vector<std::uint32_t> first_run_;  // per primitive: first run index, or none
  std::vector<std::uint32_t> next_run_;   // per run: the next run of the same primitive
  std::map<Key, Code> cids_;
  std::vector<const Code*> by_cid_;
};

}  // namespace io::plot
