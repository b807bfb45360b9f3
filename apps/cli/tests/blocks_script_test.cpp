// A drawing built by a script of layer, block, attribute and insertion commands is saved as DXF and
// read back with the same layers, block, references and attribute values, by our reader and by ezdxf.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "doc/drawing.hpp"
#include "io/io.hpp"
#include "run_binary.hpp"

namespace fs = std::filesystem;
using cli_test::run_cli;
using cli_test::TempDir;

namespace {

const char* kLayerScript =
    "-layer\\nnew Walls,Doors\\ncolor 1 Walls\\nmake Furniture\\nrename Doors Openings\\n\\nline\\n0,0\\n10,0\\n\\n";
const char* kBlockScript =
    "-block\\nDESK\\n0,0\\nall\\n\\ninsert\\nDESK\\n20,0\\n1\\n0\\nR101\\nAnne\\n"
    "minsert\\nDESK\\n0,40\\n1\\n0\\n2\\n3\\n10\\n15\\nR200\\n\\n";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string run_python(const std::string& code) {
  std::string out;
  FILE* p = ::popen(("/usr/bin/python3 -c '" + code + "' 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

}  // namespace

TEST(BlocksScript, SavedDrawingReopensWithLayersBlocksReferencesAndAttributes) {
  TempDir dir;
  auto r = run_cli({"run", std::string("--script=") + kLayerScript, "--cmd",
                    R"(attdef {"tag":"ROOM","at":[1,1],"default":"R0"})", "--cmd",
                    R"(attdef {"tag":"OWNER","at":[1,3],"default":"nobody"})", std::string("--script=") + kBlockScript,
                    "--cmd", R"(insert {"name":"DESK","at":[50,50],"attribs":{"room":"R300","OWNER":"Bob"}})",
                    "--save", "out.dxf"},
                   {}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, testing::HasSubstr("Current layer:  \"0\""));

  auto loaded = io::load(slurp(dir.path / "out.dxf"), "out.dxf");
  ASSERT_TRUE(loaded);
  const doc::Drawing* d = &loaded->drawing;
  ASSERT_TRUE(d->layer("Walls"));
  EXPECT_EQ(d->layer("Walls")->color, doc::Color::from_index(1));
  EXPECT_TRUE(d->layer("Openings"));
  EXPECT_FALSE(d->layer("Doors"));
  EXPECT_EQ(d->header.text_or("CLAYER", ""), "Furniture");
  auto desk = d->block("DESK");
  ASSERT_TRUE(desk);
  EXPECT_EQ(desk->entities.size(), 3u);

  std::string refs;
  for (const auto& chunk : d->model.chunks()) {
    for (const auto& e : chunk->entities) {
      const auto* ins = doc::kind_as<doc::Insert>(*e);
      if (!ins) continue;
      refs += ins->block + " " + std::to_string(ins->rows) + " " + std::to_string(ins->cols) + " ";
      for (std::size_t i = 0; i < ins->attribs.size(); ++i)
        refs += (i ? "," : "") + ins->attribs[i].tag + "=" + ins->attribs[i].text.value;
      refs += "\n";
    }
  }
  EXPECT_EQ(refs, "DESK 1 1 ROOM=R101,OWNER=Anne\nDESK 2 3 ROOM=R200,OWNER=nobody\nDESK 1 1 ROOM=R300,OWNER=Bob\n");

  // A second reader agrees.
  if (run_python("import ezdxf") != "") GTEST_SKIP() << "python3-ezdxf not installed: second opinion skipped";
  const std::string ez = run_python(
      "import ezdxf\n"
      "d = ezdxf.readfile(\"" + (dir.path / "out.dxf").string() + "\")\n"
      "for e in d.modelspace().query(\"INSERT\"):\n"
      "    print(e.dxf.name, e.dxf.get(\"row_count\", 1), e.dxf.get(\"column_count\", 1), "
      "\",\".join(a.dxf.tag + \"=\" + a.dxf.text for a in e.attribs))\n");
  EXPECT_EQ(ez, "DESK 1 1 ROOM=R101,OWNER=Anne\nDESK 2 3 ROOM=R200,OWNER=nobody\nDESK 1 1 ROOM=R300,OWNER=Bob\n");
}
