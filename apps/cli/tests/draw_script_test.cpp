// A drawing made by a script of draw commands through `vellmore-cli run --script`, saved as DXF: it
// reopens with the geometry the same script gives in a session, and python3-ezdxf reads the same entities.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>

#include "doc/drawing.hpp"
#include "engine/session.hpp"
#include "io/io.hpp"
#include "run_binary.hpp"

namespace {

const char* const kScript =
    "line 0,0 10,0 10,5 c\n"
    "pline 0,0 10,0 a 20,10 l 20,20 w 1 0.5 25,20\n"
    "\n"
    "circle 50,50 5\n"
    "circle 3p 1,0 0,1 -1,0\n"
    "arc 30,0 35,5 40,0\n"
    "polygon 6 60,0 i 5\n"
    "point 70,70\n"
    "donut 1 3 80,80\n"
    "\n"
    "ray 0,0 1,1\n"
    "\n"
    "ellipse {\"center\": [90,0], \"major\": [4,0], \"ratio\": 0.5}\n"
    "ellipse.arc {\"center\": [90,20], \"major\": [0,4], \"ratio\": 0.5, \"start\": 0, \"end\": 180}\n"
    "solid {\"points\": [[0,30],[4,30],[0,34],[4,34],[2,36]]}\n";

const char* const kTypes[] = {"LINE",  "LINE",       "LINE",  "LWPOLYLINE", "CIRCLE",  "CIRCLE", "ARC",
                              "LWPOLYLINE", "POINT", "LWPOLYLINE", "RAY", "ELLIPSE", "ELLIPSE", "SOLID", "SOLID"};

std::vector<doc::EntityKind> kinds(const doc::Drawing& d) {
  std::vector<doc::EntityKind> out;
  for (const auto& e : d.model) out.push_back(e->kind);
  return out;
}

bool ezdxf_available() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

// Runs the script through vellmore-cli, saving out.dxf in the folder; the drawing read back.
std::optional<doc::Drawing> saved_by_cli(const char* script, const cli_test::TempDir& dir) {
  auto r = cli_test::run_cli({"run", "--script", script, "--save", "out.dxf"}, {}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream in(dir.path / "out.dxf", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto loaded = io::load(bytes.str(), "out.dxf");
  if (!loaded) return std::nullopt;
  return std::move(loaded->drawing);
}

// The model-space entity types python3-ezdxf reads from the file, blank separated; empty on failure.
std::string ezdxf_types(const std::filesystem::path& file) {
  const std::string cmd = "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                          "print(' '.join(e.dxftype() for e in d.modelspace()))\" " +
                          file.string();
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  if (::pclose(pipe) != 0) return {};
  return out;
}

std::string joined(std::span<const char* const> types) {
  std::string out;
  for (const char* t : types) out += std::string(out.empty() ? "" : " ") + t;
  return out + "\n";
}

}  // namespace

TEST(DrawScript, SavedAsDxfReopensWithTheSameGeometry) {
  engine::Session s;
  s.add_document("Drawing1", doc::Drawing::new_());
  ASSERT_TRUE(s.run_script(kScript));
  const auto want = kinds(*s.current()->drawing);
  ASSERT_EQ(want.size(), std::size(kTypes));

  cli_test::TempDir dir;
  auto loaded = saved_by_cli(kScript, dir);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(kinds(*loaded), want);

  if (!ezdxf_available()) GTEST_SKIP() << "python3-ezdxf is not installed";
  EXPECT_EQ(ezdxf_types(dir.path / "out.dxf"), joined(kTypes));
}

// Multilines, revision clouds, tangent circles, continued arcs and joined splines saved and read back.
TEST(DrawScript, NewerDrawCommandsRoundTrip) {
  const char* const script =
      "line 0,0 10,0\n"
      "\n"
      "arc.continue 12,2\n"
      "mline 0,20 10,20 10,30\n"
      "\n"
      "revcloud {\"p1\": [20,0], \"p2\": [30,4], \"arcLength\": 1}\n"
      "circle.ttr {\"h1\": \"100\", \"p1\": [5,0], \"h2\": \"101\", \"p2\": [11,1], \"radius\": 0.5}\n"
      "spline {\"control\": [[40,0],[45,5],[50,0]], \"degree\": 2}\n"
      "spline {\"control\": [[50,0],[55,-5],[60,0]], \"degree\": 2}\n"
      "join {\"handles\": [\"105\", \"106\"]}\n";
  const char* const types[] = {"LINE", "ARC", "MLINE", "LWPOLYLINE", "CIRCLE", "SPLINE"};
  engine::Session s;
  s.add_document("Drawing1", doc::Drawing::new_());
  ASSERT_TRUE(s.run_script(script));
  const auto want = kinds(*s.current()->drawing);
  ASSERT_EQ(want.size(), std::size(types));

  cli_test::TempDir dir;
  auto loaded = saved_by_cli(script, dir);
  ASSERT_TRUE(loaded);
  const auto got = kinds(*loaded);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].index(), want[i].index()) << i;
  EXPECT_EQ(std::get<doc::MLine>(got[2]).vertices.size(), 3u);
  EXPECT_EQ(std::get<doc::LwPolyline>(got[3]).vertices, std::get<doc::LwPolyline>(want[3]).vertices);

  if (!ezdxf_available()) GTEST_SKIP() << "python3-ezdxf is not installed";
  EXPECT_EQ(ezdxf_types(dir.path / "out.dxf"), joined(types));
}
