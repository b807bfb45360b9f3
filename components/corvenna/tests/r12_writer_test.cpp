// R12 (AC1009) DXF output: names R12 accepts, the tables R12 readers expect, entities without
// handles, and kinds that would need exploding refused with a clear error.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "../src/io/dxf/r12_writer.hpp"
#include "corpus_util.hpp"
#include "corvenna/io/dxf/dxf_reader.hpp"
#include "corvenna/io/dxf/dxf_writer.hpp"

using namespace corvenna;

namespace {

LayerRecord layer(std::string name, std::int16_t color = 7) {
  LayerRecord r;
  r.name = std::move(name);
  r.color = color;
  return r;
}

std::expected<std::string, CadError> write_r12(const DwgDocument& d) {
  return dxf_writer::write_document(d, {CadVersion::AC1009, false});
}

std::size_t written_entities(const DwgDocument& d) {
  std::size_t n = 0;
  for (const char* space : {"*Model_Space", "*Paper_Space"})
    if (const BlockRecord* b = d.block_records.get(space))
      for (Handle h : b->entity_handles)
        if (const DwgEntity* e = d.entity(h); e && !e->is_block_marker() && e->entity_type() != "VIEWPORT") ++n;
  return n;
}

}  // namespace

TEST(R12Writer, NameMaps) {
  struct Case {
    std::vector<std::string> sources;
    std::vector<std::string> expected;
  };
  const std::string forty(40, 'A');
  const std::vector<Case> cases = {
      {{"Wall 1", "Wall_1", "wall 1"}, {"Wall_1", "Wall_1_1", "Wall_1"}},
      {{"0", "Ä-Layer", ""}, {"0", "_-Layer", "_"}},
      {{forty, forty + "B"}, {std::string(31, 'A'), std::string(29, 'A') + "_1"}},
  };
  for (const auto& c : cases) {
    dxf_r12::R12NameMap map;
    std::vector<std::string> got;
    for (const auto& s : c.sources) got.push_back(map.register_name(s));
    EXPECT_EQ(got, c.expected);
  }
  dxf_r12::R12NameMap blocks;
  blocks.register_anonymous("*U12");
  blocks.register_anonymous("*a b");
  EXPECT_EQ(blocks.lookup("*u12"), "*U12");
  EXPECT_EQ(blocks.lookup("*A B"), "*a_b");
  EXPECT_FALSE(blocks.lookup("*D1"));
}

TEST(R12Writer, DocumentReadsBackAsR12) {
  DwgDocument d;
  ASSERT_FALSE(d.layers.add(layer("Wall 1", 3)));
  ASSERT_FALSE(d.layers.add(layer("Wall_1", -5)));
  DwgEntity line;
  line.common.layer = "Wall 1";
  line.kind = LineEntity{{0, 0, 0}, {10, 0, 0}, 0, {0, 0, 1}};
  d.add_entity(line);
  DwgEntity lw;
  lw.common.layer = "Wall_1";
  LwPolylineEntity p;
  p.flags = 1;
  p.vertices = {{0, 0, 0, 0, 1.0, 0}, {5, 0, 0, 0, 0, 0}, {5, 5, 0, 0, 0, 0}};
  lw.kind = p;
  d.add_entity(lw);
  DwgEntity xl;
  xl.kind = XLineEntity{{1, 1, 0}, {0, 2, 0}};
  d.add_entity(xl);
  DwgEntity text;
  text.kind = TextEntity{{1, 2, 0}, 2.5, "Room", {}};
  d.add_entity(text);

  auto out = write_r12(d);
  ASSERT_TRUE(out) << out.error().display();
  EXPECT_EQ(out->find("\r\n  5\r\n"), std::string::npos) << "R12 output carries no handles";
  EXPECT_EQ(out->find("AcDb"), std::string::npos) << "R12 output carries no subclass markers";
  EXPECT_EQ(out->find("OBJECTS"), std::string::npos);
  auto back = dxf_reader::read_document(*out);
  ASSERT_TRUE(back) << back.error().display();
  EXPECT_EQ(back->version, CadVersion::AC1009);
  ASSERT_TRUE(back->layers.get("Wall_1_1"));
  EXPECT_EQ(back->layers.get("Wall_1")->color, 3);
  EXPECT_EQ(back->layers.get("Wall_1_1")->color, -5);
  EXPECT_TRUE(back->layers.get("0"));
  EXPECT_TRUE(back->line_types.get("CONTINUOUS"));
  EXPECT_TRUE(back->text_styles.get("STANDARD"));
  std::vector<std::string> types;
  for (const auto& e : back->entities())
    if (!e->is_block_marker()) types.push_back(e->entity_type() + "@" + e->common.layer);
  EXPECT_EQ(types, (std::vector<std::string>{"LINE@Wall_1", "POLYLINE@Wall_1_1", "LINE@0", "TEXT@0"}));
  for (const auto& e : back->entities())
    if (const auto* pl = std::get_if<PolylineEntity>(&e->kind)) {
      ASSERT_EQ(pl->vertices.size(), 3u);
      EXPECT_EQ(pl->flags & 1, 1);
      EXPECT_EQ(pl->vertices[0].vertex->bulge, 1.0);
    }
}

TEST(R12Writer, KindsWithoutR12RecordsAreRefused) {
  DwgDocument d;
  DwgEntity e;
  e.kind = UnknownEntity{"ELLIPSE", {}};
  Handle h = d.add_entity(e);
  auto out = write_r12(d);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().kind, CadError::Kind::NotImplemented);
  EXPECT_NE(out.error().display().find("R12 (AC1009) DXF output of ELLIPSE " + handle_text(h)), std::string::npos)
      << out.error().display();
}

TEST(R12Writer, CorpusWritesAsR12OrNamesWhatItCannotWrite) {
  auto files = test::corpus_dxf_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  auto dir = std::filesystem::temp_directory_path() / ("corvenna_r12_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::filesystem::path> written;
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    ReadOptions recover;
    recover.recover = true;
    auto doc = dxf_reader::read_document(test::read_file(f), recover);
    if (!doc) continue;
    auto out = write_r12(*doc);
    if (!out) {
      EXPECT_EQ(out.error().kind, CadError::Kind::NotImplemented) << out.error().display();
      EXPECT_NE(out.error().display().find("R12 (AC1009) DXF output of "), std::string::npos);
      continue;
    }
    auto back = dxf_reader::read_document(*out);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(back->version, CadVersion::AC1009);
    EXPECT_EQ(written_entities(*back), written_entities(*doc));
    auto path = dir / f.filename();
    std::ofstream(path, std::ios::binary) << *out;
    written.push_back(path);
  }
  EXPECT_FALSE(written.empty());
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0 && !written.empty()) {
    std::string cmd =
        "/usr/bin/python3 -c 'import sys, ezdxf\n"
        "for p in sys.argv[1:]:\n"
        "    try:\n"
        "        d = ezdxf.readfile(p)\n"
        "        assert d.dxfversion == \"AC1009\"\n"
        "    except Exception as e:\n"
        "        print(p, type(e).__name__, e)\n' 2>&1";
    for (const auto& p : written) cmd += " '" + p.string() + "'";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string failures;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) failures += line;
    ::pclose(pipe);
    EXPECT_EQ(failures, "");
  }
  std::filesystem::remove_all(dir);
}
