// A drawing made by a script of draw commands through `vellmore-cli run --script`, saved as DXF: it
// reopens with the geometry the same script gives in a session, and python3-ezdxf reads the same entities.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

}  // namespace

TEST(DrawScript, SavedAsDxfReopensWithTheSameGeometry) {
  engine::Session s;
  s.add_document("Drawing1", doc::Drawing::new_());
  ASSERT_TRUE(s.run_script(kScript));
  const auto want = kinds(*s.current()->drawing);
  ASSERT_EQ(want.size(), std::size(kTypes));

  cli_test::TempDir dir;
  auto r = cli_test::run_cli({"run", "--script", kScript, "--save", "out.dxf"}, {}, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(dir.path / "out.dxf", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto loaded = io::load(bytes.str(), "out.dxf");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(kinds(loaded->drawing), want);

  if (!ezdxf_available()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string cmd = "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                          "print(' '.join(e.dxftype() for e in d.modelspace()))\" " +
                          (dir.path / "out.dxf").string();
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  ASSERT_EQ(::pclose(pipe), 0);
  std::string expected;
  for (const char* t : kTypes) expected += std::string(expected.empty() ? "" : " ") + t;
  EXPECT_EQ(out, expected + "\n");
}
