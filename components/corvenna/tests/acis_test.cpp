// ACIS data: the SAT and SAB readers on the corpus's solids and on small cases, and SAB written back
// reading to the same model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "corpus_util.hpp"
#include "corvenna/acis/sab.hpp"
#include "corvenna/acis/sat.hpp"
#include "corvenna/io/dxf/dxf_reader.hpp"

using namespace corvenna;
using namespace corvenna::acis;

namespace {

// The model as the SAB writer puts its header: the record count is not kept from version 7 on.
AcisModel comparable(AcisModel m) {
  if (m.version_major > 6) m.record_count = 0;
  return m;
}

void expect_same(const AcisModel& a, const AcisModel& b) {
  EXPECT_EQ(a.version_number(), b.version_number());
  EXPECT_EQ(a.body_count, b.body_count);
  EXPECT_EQ(a.has_history, b.has_history);
  EXPECT_EQ(a.product_id, b.product_id);
  EXPECT_EQ(a.acis_version, b.acis_version);
  EXPECT_EQ(a.date, b.date);
  EXPECT_EQ(a.tolerance_1, b.tolerance_1);
  EXPECT_EQ(a.tolerance_2, b.tolerance_2);
  EXPECT_EQ(a.tolerance_3, b.tolerance_3);
  ASSERT_EQ(a.records.size(), b.records.size());
  for (std::size_t i = 0; i < a.records.size(); ++i) EXPECT_EQ(a.records[i], b.records[i]) << "record " << i;
}

}  // namespace

TEST(Acis, CorpusSatAndSabBodiesReadAndSabWritesBack) {
  std::size_t sat = 0, sab = 0;
  for (const auto& f : test::corpus_dxf_files()) {
    auto doc = dxf_reader::read_document(test::read_file(f));
    if (!doc) continue;
    for (const auto& e : doc->entities()) {
      const auto* m = std::get_if<ModelerEntity>(&e->kind);
      if (!m) continue;
      SCOPED_TRACE(f.filename().string() + " " + handle_text(e->common.handle));
      if (!m->acis.sat_lines.empty()) {
        auto model = parse_sat(decode_dxf_sat(m->acis.sat_lines));
        ASSERT_TRUE(model) << model.error().message;
        EXPECT_FALSE(model->records.empty());
        // A text model written as SAB reads back with the same records.
        auto back = parse_sab(write_sab(*model));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->model.records.size(), model->prepare_for_v7().value_or(*model).records.size());
        ++sat;
      }
      if (m->acis.binary && !m->acis.sab_bytes.empty()) {
        auto read = parse_sab(m->acis.sab_bytes);
        ASSERT_TRUE(read) << static_cast<int>(read.error().kind);
        EXPECT_FALSE(read->model.records.empty());
        std::string bytes = write_sab(read->model);
        auto again = parse_sab(bytes);
        ASSERT_TRUE(again);
        expect_same(comparable(read->model.prepare_for_v7().value_or(read->model)), comparable(again->model));
        EXPECT_EQ(write_sab(again->model), bytes);
        ++sab;
      }
    }
  }
  if (sat == 0 && sab == 0) GTEST_SKIP() << "no corpus";
  EXPECT_GT(sat, 0u);
  EXPECT_GT(sab, 0u);
}

TEST(Acis, SatHeaderCases) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t version;
    std::uint64_t bodies;
    const char* error;
  };
  const Case cases[] = {
      {"700 0 1 0", true, 700, 1, ""},
      {"+700 0 1 0", true, 700, 1, ""},
      {"abc", false, 0, 0, "invalid version: abc"},
      {"   ", false, 0, 0, ""},
      {"700 0 1 0\n17 Some Product Name 5 v 1.2 3 now", false, 0, 0, "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = parse_sat(c.text);
    ASSERT_EQ(m.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(m->version_number(), c.version);
      EXPECT_EQ(m->body_count, c.bodies);
      EXPECT_EQ(m->tolerance_2, 1e-10);
    } else {
      EXPECT_EQ(m.error().message, c.error);
    }
  }
  auto m = parse_sat("700 0 1 0\n17 Some Product Name 5 v 1.2 3 now\n1 9.9999999999999995e-007 1e-010\n");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->product_id, "Some Product Name");
  EXPECT_EQ(m->acis_version, "v 1.2");
  EXPECT_EQ(m->date, "now");
  EXPECT_EQ(m->tolerance_3, 1e-10);
}

TEST(Acis, SatRecordsAndValues) {
  auto r = parser::parse_record("-3 vertex $-1 -1 $-1 $5 $6", 7);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type_name, "vertex");
  EXPECT_EQ(r->attribute, -1);
  EXPECT_EQ(r->history, -1);
  EXPECT_EQ(r->values, (std::vector<AcisValue>{{Pointer{-1}}, {Pointer{5}}, {Pointer{6}}}));
  // Before version 7 there is no record number and an edge gets its slot and parameters.
  auto e = parser::parse_record("edge $-1 $1 $2 $3 $4 forward", 4);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->values, (std::vector<AcisValue>{{Pointer{-1}}, {Pointer{1}}, {Real{0}}, {Pointer{2}}, {Real{0}},
                                                {Pointer{3}}, {Pointer{4}}, {Keyword{"forward"}}}));
  auto v = parser::parse_record("x $-1 -0 9223372036854775808 T t FORWARD", 4);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->values.size(), 5u);
  EXPECT_TRUE(std::signbit(std::get<Real>(v->values[0].v).value));
  EXPECT_TRUE(v->values[1].is<Real>());
  EXPECT_TRUE(v->values[2].is<True>());
  EXPECT_EQ(v->values[3], AcisValue{Ident{"t"}});
  EXPECT_EQ(v->values[4], AcisValue{Keyword{"forward"}});
  // A "#" inside a string does not cut the record when what follows is no record start.
  auto body = parse_sat("700 0 1 0\n@3 abc @3 def @3 now\n1 1e-6 1e-10\n-0 x $-1 -1 @5 ab#cd forward #\nEnd-of-ACIS-data");
  ASSERT_TRUE(body);
  ASSERT_EQ(body->records.size(), 1u);
  EXPECT_EQ(body->records[0].values[0], AcisValue{String{"ab#cd"}});
}

TEST(Acis, SabFramingErrors) {
  EXPECT_EQ(parse_sab("").error().kind, SabParseError::Kind::BadHeader);
  EXPECT_EQ(parse_sab("ASM BinaryFil").error().kind, SabParseError::Kind::BadHeader);
  EXPECT_EQ(parse_sab("ASM BinaryFile").error().kind, SabParseError::Kind::UnexpectedEnd);
  AcisModel m;
  m.records.push_back({"body", {AcisValue{Pointer{-1}}}, -1, -1});
  std::string good = write_sab(m);
  auto read = parse_sab(good);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->consumed, good.size());
  // An unknown tag inside a record is fatal and names its offset.
  std::string bad = good;
  auto at = bad.find('\x11');  // the record end of "body"
  bad[at] = 24;
  auto err = parse_sab(bad);
  ASSERT_FALSE(err);
  EXPECT_EQ(err.error().kind, SabParseError::Kind::UnexpectedTag);
  EXPECT_EQ(err.error().tag, 24);
  // Every cut of a valid file fails cleanly or reads a prefix.
  for (std::size_t n = 0; n < good.size(); ++n) (void)parse_sab(good.substr(0, n));
}

TEST(Acis, SabWriterTypesTextValues) {
  AcisModel m;
  m.records.push_back({"point", {AcisValue{Pointer{-1}}, AcisValue{Integer{1}}, AcisValue{Integer{2}}, AcisValue{Integer{3}}}, -1, -1});
  m.records.push_back({"transform",
                       {AcisValue{Pointer{-1}}, {Integer{1}}, {Integer{0}}, {Integer{0}}, {Integer{0}}, {Integer{1}},
                        {Integer{0}}, {Integer{0}}, {Integer{0}}, {Integer{1}}, {Integer{5}}, {Integer{6}}, {Integer{7}},
                        {Integer{1}}, {Ident{"rotate"}}, {Ident{"no_reflect"}}, {Ident{"no_shear"}}},
                       -1, -1});
  auto read = parse_sab(write_sab(m));
  ASSERT_TRUE(read);
  const auto& point = read->model.records[0].values;
  ASSERT_EQ(point.size(), 2u);
  const auto& pos = std::get<Raw>(point[1].v);
  EXPECT_EQ(pos.tag, 19);
  double y;
  std::memcpy(&y, pos.bytes.data() + 8, 8);
  EXPECT_EQ(y, 2.0);
  const auto& t = read->model.records[1].values;
  ASSERT_EQ(t.size(), 8u);  // four vectors, the scale and three words
  EXPECT_EQ(t[4].as_f64(), 1.0);
  EXPECT_EQ(t[5], AcisValue{Ident{"rotate"}});
  EXPECT_EQ(t[6], AcisValue{Ident{"no_reflect"}});
  EXPECT_EQ(t[7], AcisValue{Ident{"no_shear"}});
}

TEST(Acis, PrepareForV7ReordersUncountedBodies) {
  AcisModel m;
  m.body_count = 0;
  m.records.push_back({"lump", {AcisValue{Pointer{-1}}}, -1, -1});
  m.records.push_back({"body", {AcisValue{Pointer{-1}}, AcisValue{Pointer{0}}}, -1, -1});
  auto p = m.prepare_for_v7();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->records[0].type_name, "body");
  EXPECT_EQ(p->records[0].values[1], AcisValue{Pointer{1}});
  EXPECT_EQ(p->body_count, 1u);
  m.version_major = 6;
  EXPECT_FALSE(m.prepare_for_v7());
}
