#pragma once
// A drawing with the dynamic block "Door" kept as a DXF reader keeps it, and one reference to it.
//
// Door: line 1000 (0,0)-(10,0), circle 1001 at (2,3) r 1, text 1002.
// Nodes: 1 linear "Width" (0,0)-(10,0), grips 5 and 6; 2 stretch on node 1, frame (5,-1)-(15,1),
// selecting the line; 3 visibility "Visibility1" with states Open (line, circle) and Closed (line);
// 4 point "Position1" at (2,3), grip 8; 5 move on node 4 selecting the circle; 6 lookup "Size";
// 7 lookup action: Width 10 -> Small, 20 -> Large; a linear grip node.
#include <string>
#include <vector>

#include "doc/drawing.hpp"

namespace doc::fixtures {

inline RawObject kept(std::string type, std::uint64_t h, std::vector<RawTag> tags) {
  return RawObject{std::move(type), std::move(tags), Handle{h}};
}

inline Drawing dynamic_door(Handle* reference = nullptr) {
  Drawing d = Drawing::new_();
  auto block = std::make_shared<Block>(Block::new_("Door"));
  block->entities.insert(Entity{Handle{0x1000}, {}, Line{{0, 0, 0}, {10, 0, 0}}});
  block->entities.insert(Entity{Handle{0x1001}, {}, Circle{{2, 3, 0}, 1}});
  Text t;
  t.value = "door";
  t.height = 1;
  block->entities.insert(Entity{Handle{0x1002}, {}, t});
  d.blocks["Door"] = block;

  RawDxf& raw = d.raw_mut();
  raw.entry_extras[{"BLOCK_RECORD", "DOOR"}].has_xdictionary = true;
  raw.entry_extras[{"BLOCK_RECORD", "DOOR"}].xdictionary = Handle{0x2000};
  raw.referenced_entries[Handle{0x1F0}] = {"BLOCK_RECORD", "DOOR"};
  raw.objects = {
      kept("DICTIONARY", 0x2000, {{100, "AcDbDictionary"}, {3, "ACAD_ENHANCEDBLOCK"}, {360, "2001"}}),
      kept("ACAD_EVALUATION_GRAPH", 0x2001,
           {{100, "AcDbEvalGraph"}, {360, "3001"}, {360, "3002"}, {360, "3003"}, {360, "3004"}, {360, "3005"},
            {360, "3006"}, {360, "3007"}, {360, "3008"}}),
      kept("BLOCKLINEARPARAMETER", 0x3001,
           {{100, "AcDbEvalExpr"}, {90, "1"}, {100, "AcDbBlockElement"}, {300, "Linear"},
            {100, "AcDbBlockParameter"}, {280, "1"}, {100, "AcDbBlock2PtParameter"}, {1010, "0"}, {1020, "0"},
            {1030, "0"}, {1011, "10"}, {1021, "0"}, {1031, "0"}, {170, "2"}, {91, "5"}, {91, "6"}, {177, "0"},
            {100, "AcDbBlockLinearParameter"}, {305, "Width"}, {306, ""}, {307, ""}, {96, "0"}, {141, "0"},
            {142, "0"}, {143, "0"}, {175, "0"}}),
      kept("BLOCKSTRETCHACTION", 0x3002,
           {{100, "AcDbEvalExpr"}, {90, "2"}, {100, "AcDbBlockElement"}, {300, "Stretch"},
            {100, "AcDbBlockAction"}, {70, "0"}, {71, "1"}, {330, "1000"}, {1010, "0"}, {1020, "0"}, {1030, "0"},
            {100, "AcDbBlockStretchAction"}, {92, "1"}, {301, "UpdatedDeltaX"}, {93, "1"}, {302, "UpdatedDeltaY"},
            {72, "2"}, {1011, "5"}, {1021, "-1"}, {1011, "15"}, {1021, "1"}, {73, "0"}, {75, "0"}, {140, "0"},
            {141, "0"}}),
      kept("BLOCKVISIBILITYPARAMETER", 0x3003,
           {{100, "AcDbEvalExpr"}, {90, "3"}, {100, "AcDbBlockParameter"}, {280, "1"},
            {100, "AcDbBlock1PtParameter"}, {1010, "0"}, {1020, "0"}, {1030, "0"}, {93, "7"},
            {100, "AcDbBlockVisibilityParameter"}, {301, "Visibility1"}, {302, ""}, {93, "2"}, {331, "1000"},
            {331, "1001"}, {92, "2"}, {303, "Open"}, {94, "2"}, {332, "1000"}, {332, "1001"}, {95, "0"},
            {303, "Closed"}, {94, "1"}, {332, "1000"}, {95, "0"}}),
      kept("BLOCKPOINTPARAMETER", 0x3004,
           {{100, "AcDbEvalExpr"}, {90, "4"}, {100, "AcDbBlockParameter"}, {280, "1"},
            {100, "AcDbBlock1PtParameter"}, {1010, "2"}, {1020, "3"}, {1030, "0"}, {93, "8"},
            {100, "AcDbBlockPointParameter"}, {303, "Position1"}, {304, ""}}),
      kept("BLOCKMOVEACTION", 0x3005,
           {{100, "AcDbEvalExpr"}, {90, "5"}, {100, "AcDbBlockAction"}, {70, "0"}, {71, "1"}, {330, "1001"},
            {1010, "0"}, {1020, "0"}, {100, "AcDbBlockMoveAction"}, {92, "4"}, {301, "UpdatedX"}, {93, "4"},
            {302, "UpdatedY"}, {140, "1"}, {141, "0"}}),
      kept("BLOCKLOOKUPPARAMETER", 0x3006,
           {{100, "AcDbEvalExpr"}, {90, "6"}, {100, "AcDbBlockParameter"}, {280, "1"},
            {100, "AcDbBlock1PtParameter"}, {1010, "0"}, {1020, "0"}, {1030, "0"},
            {100, "AcDbBlockLookupParameter"}, {303, "Size"}, {304, ""}}),
      kept("BLOCKLOOKUPACTION", 0x3007,
           {{100, "AcDbEvalExpr"}, {90, "7"}, {100, "AcDbBlockAction"}, {70, "0"}, {71, "0"},
            {100, "AcDbBlockLookupAction"}, {92, "2"}, {93, "2"}, {301, ""}, {302, "10"}, {302, "Small"},
            {302, "20"}, {302, "Large"}, {303, ""}, {94, "1"}, {282, "0"}, {305, ""}, {304, "UpdatedDistance"},
            {303, ""}, {94, "6"}, {282, "1"}, {305, "Custom"}, {304, "LookupString"}}),
      kept("BLOCKLINEARGRIP", 0x3008, {{100, "AcDbEvalExpr"}, {90, "9"}}),
  };
  Insert ins;
  ins.block = "Door";
  ins.insert = {100, 0, 0};
  d.model.insert(Entity{Handle{0x500}, {}, ins});
  if (reference) *reference = Handle{0x500};
  d.handle_seed = 0x4000;
  return d;
}

}  // namespace doc::fixtures
