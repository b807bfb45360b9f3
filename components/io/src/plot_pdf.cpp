// PDF output: one page whose content stream we write ourselves; QPDF builds the file around it.
#include <fmt/format.h>

// Use the std::shared_ptr interfaces of QPDF, without its transition warning.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "io/plot.hpp"
#include "plot_pdf_text.hpp"

namespace io::plot {
namespace {

using render::scene::PrimKind;
using render::scene::ScenePrim;

constexpr double kPtPerMm = 72.0 / 25.4;
constexpr double kHairlineMm = 0.1;

// Layers become optional content groups: each run of primitives on one layer is marked with its group.
struct LayerMarks {
  std::vector<std::uint32_t> used;  // layer table indices, in order of first use
  std::uint32_t current = render::scene::kNoLayer;
  bool open = false;
};

std::string content_stream(const PlotPage& page, std::set<int>& alphas, LayerMarks& layers, PdfTextLayer& text) {
  const auto& sc = page.scene;
  const double k = page.mm_per_unit() * kPtPerMm;
  const double ox = page.placed.min.x * kPtPerMm - page.area.min.x * k;
  const double oy = page.placed.min.y * kPtPerMm - page.area.min.y * k;
  std::string out;
  out.reserve(256 + (sc.points.size() + sc.fill_points.size()) * 20);
  auto it = std::back_inserter(out);
  auto pt = [&](geom::Vec2 p, const char* op) { fmt::format_to(it, "{:.3f} {:.3f} {}\n", p.x * k + ox, p.y * k + oy, op); };
  // Only the plotted area shows.
  fmt::format_to(it, "q\n{:.3f} {:.3f} {:.3f} {:.3f} re W n\n1 J 1 j\n", page.placed.min.x * kPtPerMm,
                 page.placed.min.y * kPtPerMm, (page.placed.max.x - page.placed.min.x) * kPtPerMm,
                 (page.placed.max.y - page.placed.min.y) * kPtPerMm);
  const double w = page.area.max.x - page.area.min.x, h = page.area.max.y - page.area.min.y;
  int alpha = 0;
  for (std::size_t n = 0; n < sc.prims.size(); ++n) {
    const ScenePrim& p = sc.prims[n];
    const std::uint32_t layer = n < sc.prim_layers.size() ? sc.prim_layers[n] : render::scene::kNoLayer;
    if (layer != layers.current || (!layers.open && layer != render::scene::kNoLayer)) {
      if (layers.open) out += "EMC\n";
      layers.open = false;
      layers.current = layer;
      if (layer != render::scene::kNoLayer) {
        auto at = std::ranges::find(layers.used, layer);
        if (at == layers.used.end()) at = layers.used.insert(at, layer);
        fmt::format_to(it, "/OC /L{} BDC\n", at - layers.used.begin());
        layers.open = true;
      }
    }
    const int t = std::min<int>(p.transparency, 90);
    if (t != alpha) {
      alphas.insert(t);
      fmt::format_to(it, "/GA{} gs\n", t);
      alpha = t;
    }
    double r = p.rgb[0] / 255.0, g = p.rgb[1] / 255.0, b = p.rgb[2] / 255.0;
    if (p.foreground) r = g = b = 0.0;  // paper is light
    if (p.kind == PrimKind::Mask) r = g = b = 1.0;
    const double width = std::max<double>(kHairlineMm, p.width) * kPtPerMm;
    switch (p.kind) {
      case PrimKind::Stroke:
        fmt::format_to(it, "{:.4f} {:.4f} {:.4f} RG {:.3f} w\n", r, g, b, width);
        for (std::uint32_t i = 0; i < p.count; ++i) pt(sc.points[p.first + i], i ? "l" : "m");
        out += "S\n";
        break;
      case PrimKind::Dot: {
        fmt::format_to(it, "{:.4f} {:.4f} {:.4f} RG {:.3f} w\n", r, g, b, width);
        const geom::Vec2 q = sc.points[p.first];
        pt(q, "m");
        pt(q, "l");
        out += "S\n";
        break;
      }
      case PrimKind::XLine: {
        fmt::format_to(it, "{:.4f} {:.4f} {:.4f} RG {:.3f} w\n", r, g, b, width);
        const geom::Vec2 base = sc.points[p.first], d = sc.points[p.first + 1];
        const double reach = 2.0 * (std::hypot(w, h) + std::hypot(base.x - page.area.min.x, base.y - page.area.min.y));
        pt(p.ray ? base : geom::Vec2{base.x - d.x * reach, base.y - d.y * reach}, "m");
        pt({base.x + d.x * reach, base.y + d.y * reach}, "l");
        out += "S\n";
        break;
      }
      case PrimKind::Fill:
      case PrimKind::Mask:
        fmt::format_to(it, "{:.4f} {:.4f} {:.4f} rg\n", r, g, b);
        for (std::uint32_t i = 0; i + 2 < p.count; i += 3) {
          pt(sc.fill_points[p.first + i], "m");
          pt(sc.fill_points[p.first + i + 1], "l");
          pt(sc.fill_points[p.first + i + 2], "l");
          out += "h\n";
        }
        out += "f\n";
        break;
      case PrimKind::Image: break;
    }
    text.write_runs(out, n, k, ox, oy);
  }
  if (layers.open) out += "EMC\n";
  out += "Q\n";
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> write_pdf(const PlotPage& page, const doc::Drawing* drawing) {
  if (!(page.paper_w_mm > 0.0) || !(page.paper_h_mm > 0.0) || !std::isfinite(page.paper_w_mm * page.paper_h_mm))
    return std::unexpected("the paper has no usable size");
  try {
    std::set<int> alphas;
    LayerMarks layers;
    PdfTextLayer text(page.scene);
    const std::string content = content_stream(page, alphas, layers, text);
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle properties = QPDFObjectHandle::newDictionary();
    if (!layers.used.empty()) {
      QPDFObjectHandle groups = QPDFObjectHandle::newArray();
      for (std::size_t i = 0; i < layers.used.size(); ++i) {
        const std::uint32_t index = layers.used[i];
        const std::string name =
            drawing && index < drawing->layers.size() ? drawing->layers[index].name : fmt::format("Layer {}", index);
        QPDFObjectHandle group = QPDFObjectHandle::parse("<< /Type /OCG >>");
        group.replaceKey("/Name", QPDFObjectHandle::newUnicodeString(name));
        group = pdf.makeIndirectObject(group);
        groups.appendItem(group);
        properties.replaceKey(fmt::format("/L{}", i), group);
      }
      QPDFObjectHandle config = QPDFObjectHandle::newDictionary();
      config.replaceKey("/Order", groups);
      QPDFObjectHandle oc = QPDFObjectHandle::newDictionary();
      oc.replaceKey("/OCGs", groups);
      oc.replaceKey("/D", config);
      pdf.getRoot().replaceKey("/OCProperties", oc);
    }
    QPDFObjectHandle gstates = QPDFObjectHandle::newDictionary();
    for (const int t : alphas) {
      const double a = 1.0 - t / 100.0;
      gstates.replaceKey(fmt::format("/GA{}", t), QPDFObjectHandle::parse(fmt::format("<< /Type /ExtGState /CA {0:.2f} /ca {0:.2f} >>", a)));
    }
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/ExtGState", gstates);
    resources.replaceKey("/Properties", properties);
    if (!text.empty()) {
      QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
      fonts.replaceKey(kPdfTextFont, text.font(pdf));
      resources.replaceKey("/Font", fonts);
    }
    QPDFObjectHandle page_dict = QPDFObjectHandle::parse(fmt::format(
        "<< /Type /Page /MediaBox [0 0 {:.3f} {:.3f}] >>", page.paper_w_mm * kPtPerMm, page.paper_h_mm * kPtPerMm));
    page_dict.replaceKey("/Resources", resources);
    page_dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page_dict), false);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(true);  // the same drawing plots to the same bytes
    writer.setCompressStreams(true);
    writer.write();
    const auto buffer = writer.getBufferSharedPointer();
    const unsigned char* data = buffer->getBuffer();
    return std::vector<std::uint8_t>(data, data + buffer->getSize());
  } catch (const std::exception& e) {
    return std::unexpected(std::string("PDF output failed: ") + e.what());
  }
}

}  // namespace io::plot
