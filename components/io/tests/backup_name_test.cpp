// Backup names: ".dwg" becomes ".bak" in the same letter case; everything else gets ".bak" appended.
#include <gtest/gtest.h>

#include "io/backup_name.hpp"

TEST(BackupName, ExtensionKeepsItsLetterCase) {
  struct Case {
    const char* path;
    const char* backup;
  };
  for (Case c : {Case{"/d/plan.dwg", "/d/plan.bak"}, Case{"/d/plan.DWG", "/d/plan.BAK"},
                 Case{"/d/plan.Dwg", "/d/plan.Bak"}, Case{"/d/plan.dWG", "/d/plan.bAK"},
                 Case{"/d/plan.dxf", "/d/plan.dxf.bak"}, Case{"/d/plan", "/d/plan.bak"},
                 Case{"/d/plan.dwgx", "/d/plan.dwgx.bak"}, Case{"/d/.dwg", "/d/.dwg.bak"},
                 Case{"/d/a.b.DwG", "/d/a.b.BaK"}})
    EXPECT_EQ(io::backup_path(c.path).string(), c.backup) << c.path;
  EXPECT_EQ(io::backup_extension_case("DW", "bak"), "BA");
  EXPECT_EQ(io::backup_extension_case("d1G", "bak"), "baK");
}
