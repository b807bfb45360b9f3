// Every corpus drawing plots to PDF, PNG and SVG (model space and its layouts) without a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/io.hpp"
#include "io/plot.hpp"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PlotCorpus, EveryDrawingPlotsToEachFormat) {
  const fs::path dir = fs::path(VELLMORE_CORPUS_DIR) / "dxf";
  if (!fs::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::size_t plotted = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    auto loaded = io::load(read_file(entry.path()), name);
    if (!loaded) continue;  // the reader's own tests cover files that do not open
    const doc::Drawing& d = loaded->drawing;
    std::vector<std::optional<std::string>> spaces{std::nullopt};
    for (const doc::PaperLayout& l : d.layouts)
      if (!l.entities.empty()) spaces.push_back(l.name);
    for (const auto& space : spaces) {
      for (const auto format : {io::plot::PlotFormat::Pdf, io::plot::PlotFormat::Png, io::plot::PlotFormat::Svg}) {
        io::plot::PlotOptions o;
        o.layout = space;
        o.format = format;
        o.png_width = 320;
        o.png_height = 240;
        const auto out = io::plot::plot(d, o);
        if (!out) {
          // Only an empty model space may refuse.
          EXPECT_EQ(out.error(), "nothing to plot: model space has no visible geometry") << name;
          continue;
        }
        EXPECT_GT(out->size(), 40u) << name;
        ++plotted;
      }
    }
  }
  EXPECT_GT(plotted, 0u);
}

}  // namespace
