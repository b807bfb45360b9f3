// Invisible text over the drawn glyphs of a PDF plot, so that readers can select and search it.
#include "plot_pdf_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "fonts/glyph.hpp"

namespace io::plot {
namespace {

using render::scene::kNoPrim;

constexpr std::size_t kMaxCodes = 0xFFFE;  // two-byte codes, 0 being the missing glyph

// UTF-16BE hex of a character; the replacement character for values that are none.
std::string utf16_hex(std::uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x10000) return fmt::format("{:04X}", c);
  c -= 0x10000;
  return fmt::format("{:04X}{:04X}", 0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF));
}

}  // namespace

PdfTextLayer::PdfTextLayer(const render::scene::Scene& scene) : scene_(scene) {
  if (scene.text_runs.empty()) return;
  first_run_.assign(scene.prims.size(), kNoPrim);
  next_run_.assign(scene.text_runs.size(), kNoPrim);
  // Walked backwards so that each primitive's runs chain in their own order.
  for (std::size_t r = scene.text_runs.size(); r-- > 0;) {
    const std::uint32_t p = scene.text_runs[r].prim;
    if (p >= first_run_.size()) continue;
    next_run_[r] = first_run_[p];
    first_run_[p] = static_cast<std::uint32_t>(r);
  }
}

void PdfTextLayer::write_runs(std::string& out, std::size_t n, double k, double ox, double oy) {
  if (n >= first_run_.size()) return;
  auto it = std::back_inserter(out);
  for (std::uint32_t r = first_run_[n]; r != kNoPrim; r = next_run_[r]) {
    const render::scene::TextRun& run = scene_.text_runs[r];
    const double m[6] = {run.x_axis.x * k, run.x_axis.y * k, run.y_axis.x * k,
                         run.y_axis.y * k, run.origin.x * k + ox, run.origin.y * k + oy};
    if (!std::all_of(std::begin(m), std::end(m), [](double v) { return std::isfinite(v); })) continue;
    if (std::abs(m[0] * m[3] - m[1] * m[2]) < 1e-12) continue;  // a glyph squashed flat shows nothing to find
    const Key key{run.font.get(), run.face_index, run.glyph_id, run.code_point};
    auto found = cids_.find(key);
    if (found == cids_.end()) {
      if (cids_.size() >= kMaxCodes) continue;
      Code code;
      code.cid = static_cast<std::uint16_t>(cids_.size() + 1);
      code.code_point = run.code_point;
      code.advance = 500.0;
      if (run.font) {
        const auto g = fonts::glyph_outline(fonts::FaceRef{run.font, run.face_index}, true, run.glyph_id);
        if (g && std::isfinite(g->advance) && g->advance > 0.0) code.advance = g->advance;
      }
      found = cids_.emplace(key, code).first;
      by_cid_.push_back(&found->second);
    }
    fmt::format_to(it, "BT {} 1 Tf 3 Tr {:.4f} {:.4f} {:.4f} {:.4f} {:.3f} {:.3f} Tm <{:04X}> Tj ET\n", kPdfTextFont,
                   m[0], m[1], m[2], m[3], m[4], m[5], found->second.cid);
  }
}

QPDFObjectHandle PdfTextLayer::font(QPDF& pdf) const {
  std::string widths = "[1 [";
  auto wit = std::back_inserter(widths);
  for (const Code* c : by_cid_) fmt::format_to(wit, "{:.0f} ", c->advance);
  widths += "]]";
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  auto cit = std::back_inserter(cmap);
  for (std::size_t i = 0; i < by_cid_.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, by_cid_.size() - i);
    fmt::format_to(cit, "{} beginbfchar\n", n);
    for (std::size_t j = i; j < i + n; ++j)
      fmt::format_to(cit, "<{:04X}> <{}>\n", by_cid_[j]->cid, utf16_hex(by_cid_[j]->code_point));
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

  QPDFObjectHandle descriptor = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /FontDescriptor /FontName /VellmoreText /Flags 32 /FontBBox [0 -250 1000 1000] /ItalicAngle 0 "
      "/Ascent 1000 /Descent -250 /CapHeight 700 /StemV 80 >>"));
  QPDFObjectHandle cid_font = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /VellmoreText "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 >>");
  cid_font.replaceKey("/W", QPDFObjectHandle::parse(widths));
  cid_font.replaceKey("/FontDescriptor", descriptor);
  QPDFObjectHandle descendants = QPDFObjectHandle::newArray();
  descendants.appendItem(pdf.makeIndirectObject(cid_font));
  QPDFObjectHandle font = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type0 /BaseFont /VellmoreText /Encoding /Identity-H >>");
  font.replaceKey("/DescendantFonts", descendants);
  font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, cmap));
  return pdf.makeIndirectObject(font);
}

}  // namespace io::plot
