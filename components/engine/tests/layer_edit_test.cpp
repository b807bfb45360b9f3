#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/cmd/layer_edit.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
std::string error_of(Session& s, const char* op, const char* args) {
  auto r = s.run_command(op, Json::parse(args));
  return r ? std::string("ok") : r.error().fmt();
}
const doc::Drawing& dwg(const Session& s) { return test::drawing(s); }
}  // namespace

TEST(LayerNames, RuleCoversLengthBlanksControlsAndForbiddenCharacters) {
  struct Case {
    std::string name;
    bool valid;
  };
  const std::vector<Case> cases = {
      {std::string(255, 'a'), true}, {std::string(256, 'a'), false}, {"   ", false},     {"", false},
      {" A ", true},                 {"a\tb", false},                 {"a`b", false},     {"Walls-1_x y", true},
      {"a*b", false},                {"a|b", false},                  {"\xC2\x85x", false}, {"Mauer\xC3\xA4", true}};
  for (const auto& c : cases) EXPECT_EQ(layers::valid_layer_name(c.name), c.valid) << c.name;
}

TEST(LayerNames, LineweightValues) {
  struct Case {
    Json v;
    std::optional<doc::Lineweight> want;
  };
  const std::vector<Case> cases = {
      {0.33, doc::Lineweight::hundredths(33)},      {"0.25MM", doc::Lineweight::hundredths(25)},
      {"0.25mmmm", doc::Lineweight::hundredths(25)}, {"ByLayer", doc::Lineweight::by_layer()},
      {" ByLayer", std::nullopt},                    {"thick", std::nullopt},
      {nullptr, std::nullopt},                       {2.5, doc::Lineweight::hundredths(211)},
      {-1, doc::Lineweight::hundredths(0)},          {0.125, doc::Lineweight::hundredths(13)}};
  for (const auto& c : cases) EXPECT_EQ(layers::lineweight_from_json(c.v), c.want) << c.v.dump();
}

TEST(LayerEdit, NewSetsPropertiesAndRefusesDuplicatesAndBadValues) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "Walls", "color": 1, "lineweight": "0.5",
                                                         "current": true, "frozen": true})")));
  const doc::Layer* l = dwg(s).layer("walls");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->color, doc::Color::from_index(1));
  EXPECT_EQ(l->lineweight, doc::Lineweight::hundredths(50));
  EXPECT_TRUE(l->frozen);
  EXPECT_EQ(layers::current_layer(dwg(s)), "Walls");
  EXPECT_EQ(s.current()->undo.back().label, "New Layer");

  const std::size_t layers_before = dwg(s).layers.size();
  struct Case {
    const char* op;
    const char* args;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"layer.new", R"({"name": "WALLS"})", "invalid parameters for `layer.new`: layer `WALLS` already exists"},
      {"layer.new", R"({"name": "a<b"})", "invalid parameters for `layer.new`: invalid layer name"},
      {"layer.new", R"({})", "invalid parameters for `layer.new`: `name` is required"},
      {"layer.new", R"({"name": "x", "color": 0})", "invalid parameters for `layer`: bad colour"},
      {"layer.new", R"({"name": "x", "color": 5.0})", "invalid parameters for `layer`: bad colour"},
      {"layer.new", R"({"name": "x", "color": "bylayer"})",
       "invalid parameters for `layer`: a layer colour must be an index or true colour"},
      {"layer.new", R"({"name": "x", "linetype": "ByBlock"})",
       "invalid parameters for `layer.new`: a layer linetype cannot be ByLayer or ByBlock"},
      {"layer.new", R"({"name": "x", "linetype": "Dashy"})",
       "invalid parameters for `layer.new`: linetype `Dashy` is not loaded (load it with LINETYPE)"},
      {"layer.new", R"({"name": "x", "plotStyle": " bylayer "})",
       "invalid parameters for `layer`: a layer's plot style is a style name (such as Normal)"},
      {"layer.set", R"({"name": "nope"})", "invalid parameters for `layer.set`: no layer `nope`"},
      {"layer.set", R"({"name": "walls", "frozen": true})", "invalid parameters for `layer.set`: cannot freeze the current layer"},
      {"layer.set", R"({"name": "0", "newName": "Zero"})", "invalid parameters for `layer.set`: cannot rename layer 0 or Defpoints"},
      {"layer.set", R"({"name": "defpoints", "newName": "D"})", "invalid parameters for `layer.set`: cannot rename layer 0 or Defpoints"},
      {"layer.set", R"({"name": "walls", "newName": "Defpoints"})", "invalid parameters for `layer.set`: layer `Defpoints` already exists"},
      {"layer.set", R"({"name": "walls", "newName": "a;b"})", "invalid parameters for `layer.set`: invalid layer name"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(s, c.op, c.args), c.error) << c.op << " " << c.args;
  EXPECT_EQ(dwg(s).layers.size(), layers_before);
}

TEST(LayerEdit, RenameReachesObjectsBlocksAndTheCurrentLayer) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "wall", "current": true})")));
  const auto h = test::add_on_layer(s, "Wall");
  auto block = std::make_shared<doc::Block>(doc::Block::new_("B"));
  doc::Entity inner;
  inner.handle = doc::Handle{0x900};
  inner.common.layer = "wall";
  inner.kind = doc::Line{{0, 0, 0}, {1, 1, 0}};
  block->entities.insert(inner);
  (*s.active_document_mut())->blocks["B"] = block;

  ASSERT_TRUE(s.run_command("layer.set", Json::parse(R"({"name": "wall", "newName": "WALL", "transparency": 95})")));
  EXPECT_EQ(dwg(s).entity(h)->common.layer, "WALL");
  EXPECT_EQ((*dwg(s).block("B")->entities.begin())->common.layer, "WALL");
  EXPECT_EQ(layers::current_layer(dwg(s)), "WALL");
  EXPECT_EQ(dwg(s).layer("wall")->transparency, 90);
  ASSERT_TRUE(s.undo_one());
  EXPECT_EQ(dwg(s).entity(h)->common.layer, "Wall");
}

TEST(LayerEdit, ListingCurrentAndObjectLayer) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "Wall", "frozen": true})")));
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "b"})")));
  ASSERT_TRUE(s.run_command("layer.current", Json::parse(R"({"name": "WALL"})")));
  EXPECT_FALSE(dwg(s).layer("Wall")->frozen);
  EXPECT_EQ(layers::current_layer(dwg(s)), "Wall");
  test::add_on_layer(s, "b");

  auto listing = s.run_command("layer", Json::object());
  ASSERT_TRUE(listing);
  const auto& rows = (*listing)["layers"];
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2]["name"], "Wall");
  EXPECT_TRUE(rows[2]["current"].get<bool>());
  EXPECT_TRUE(rows[3]["used"].get<bool>());
  EXPECT_FALSE(rows[2]["used"].get<bool>());

  const auto a = test::add_on_layer(s, "A");
  const auto b = test::add_on_layer(s, "b");
  auto r = s.run_command("laymcur", Json{{"handles", Json::array({a.to_hex(), b.to_hex()})}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["message"], "A is now the current layer.");
  EXPECT_EQ(error_of(s, "laymcur", R"({"handles": []})"), "invalid parameters for `laymcur`: select an object");
}

TEST(LayerEdit, DeleteAndMergeRefuseProtectedAndCurrentLayers) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "Old"})")));
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "New", "current": true})")));
  test::add_on_layer(s, "old");
  test::add_on_layer(s, "Old");
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {R"({"names": ["0"]})", "invalid parameters for `laydel`: Cannot delete layer \"0\" (layer 0 and Defpoints always stay)."},
      {R"({"name": "new"})", "invalid parameters for `laydel`: Cannot delete the current layer \"New\"."},
      {R"({"names": "ghost"})", "invalid parameters for `laydel`: no layer `ghost`"},
      {R"({})", "invalid parameters for `laydel`: `names` is required"},
  };
  for (const auto& [args, want] : refusals) EXPECT_EQ(error_of(s, "laydel", args.c_str()), want);
  EXPECT_EQ(error_of(s, "laymrg", R"({"from": "new", "to": "New"})"),
            "invalid parameters for `laymrg`: cannot merge layer \"New\" into itself");

  auto merged = s.run_command("laymrg", Json::parse(R"({"from": ["old"], "to": "0"})"));
  ASSERT_TRUE(merged) << merged.error().fmt();
  EXPECT_EQ((*merged)["message"], "Merged layer \"Old\" into \"0\": 2 objects moved.");
  EXPECT_FALSE(dwg(s).layer("Old"));

  test::add_on_layer(s, "New");
  ASSERT_TRUE(s.run_command("layer.current", Json::parse(R"({"name": "0"})")));
  auto deleted = s.run_command("laydel", Json::parse(R"({"names": ["New"]})"));
  ASSERT_TRUE(deleted);
  EXPECT_EQ((*deleted)["message"], "Deleted layer \"New\" and 1 object.");
  EXPECT_EQ(dwg(s).model.size(), 2u);
  ASSERT_TRUE(s.undo_one());
  EXPECT_TRUE(dwg(s).layer("New"));
  EXPECT_EQ(dwg(s).model.size(), 3u);
}

TEST(LayerCommand, TypedOptionsRunTheOperations) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_script("-layer new Walls,Doors\nmake Plans\nfreeze wal*\ncolor 3 doors\nrename Doors Openings\nset 0\noff zz*\n\n"));
  EXPECT_TRUE(dwg(s).layer("Walls")->frozen);
  EXPECT_EQ(dwg(s).layer("Openings")->color, doc::Color::from_index(3));
  EXPECT_FALSE(dwg(s).layer("Doors"));
  EXPECT_TRUE(dwg(s).layer("Plans"));
  EXPECT_EQ(layers::current_layer(dwg(s)), "0");
  const auto& h = s.history;
  EXPECT_NE(std::find(h.begin(), h.end(), "Cannot find layer \"zz*\"."), h.end());
  EXPECT_NE(std::find(h.begin(), h.end(), "Current layer:  \"0\""), h.end());
  // The whole command is one step.
  ASSERT_TRUE(s.undo_one());
  EXPECT_FALSE(dwg(s).layer("Walls"));
}

TEST(LayerCommand, LinetypeLineweightTransparencyPlotAndDescription) {
  Session s = test::session_with_drawing();
  {
    auto d = *s.active_document_mut();
    d->linetypes.push_back(doc::Linetype::new_("Dashed", "__ __", {0.5, -0.25}));
  }
  ASSERT_TRUE(s.run_script("-layer new Walls,Doors\nltype dashed wal*\nltype missing\n\ndoors\nlweight 0.3mm walls\n"
                           "lweight wide\n\ntransparency 45.4 doors\ntransparency\n\nwalls\nplot no walls\n"
                           "description\nOuter walls\nwalls\n\n"));
  const doc::Layer* walls = dwg(s).layer("Walls");
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->linetype, "Dashed");
  EXPECT_EQ(walls->lineweight, doc::Lineweight::hundredths(30));
  EXPECT_EQ(walls->transparency, 0);
  EXPECT_FALSE(walls->plot);
  EXPECT_EQ(walls->description, "Outer walls");
  EXPECT_EQ(dwg(s).layer("Doors")->transparency, 45);
  EXPECT_EQ(dwg(s).layer("Doors")->linetype, "Continuous");
  const auto& h = s.history;
  EXPECT_NE(std::find(h.begin(), h.end(), "Linetype \"missing\" not found. Use LINETYPE command to load it."), h.end());
  EXPECT_NE(std::find(h.begin(), h.end(), "Invalid lineweight."), h.end());
}

TEST(LayerCommand, StateStepsSaveEditRenameAndRestore) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "Walls"})")));
  ASSERT_TRUE(s.run_script("-layer\nstate\nsave\nPlan\non\n\nsave\nTwo\n\nedit\nplan\nlock\n\nname\nplan\ntwo\n"
                           "name\nplan\nBase\n?\nsave\nbase\n\nrestore\nnope\n\n\n\n"));
  const auto& states = dwg(s).layer_states;
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].name, "Base");
  EXPECT_EQ(states[0].mask, 2046 ^ 4);
  EXPECT_EQ(states[1].name, "Two");
  EXPECT_EQ(states[1].mask, 2046);  // the next save starts from the last one
  EXPECT_EQ(s.layer_state_mask, 2046);
  const auto& h = s.history;
  for (const char* line : {"Layer state could not be renamed.", "two already exists.", "Unknown layer state name.",
                           "Layer state \"base\" already exists.", "On                  No", "Lock                Yes",
                           "-----------------------------"})
    EXPECT_NE(std::find(h.begin(), h.end(), line), h.end()) << line;
  EXPECT_FALSE(s.current_prompt());  // the last Enter ended -LAYER
}

TEST(LayerStates, SaveRestoreListRenameDelete) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "Walls", "color": 1})")));
  ASSERT_TRUE(s.run_command("layerstate.save", Json::parse(R"({"name": "Plan", "mask": 32})")));
  EXPECT_EQ(dwg(s).layer_states.back().mask, 32 | 512);
  ASSERT_TRUE(s.run_command("layer.set", Json::parse(R"({"name": "Walls", "color": 5, "on": false})")));
  ASSERT_TRUE(s.run_command("layerstate.restore", Json::parse(R"({"name": "plan"})")));
  EXPECT_EQ(dwg(s).layer("Walls")->color, doc::Color::from_index(1));
  EXPECT_FALSE(dwg(s).layer("Walls")->on);  // the mask restores colour only

  ASSERT_TRUE(s.run_command("layerstate.save", Json::parse(R"({"name": "Other"})")));
  auto list = s.run_command("layerstate.list", nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)["message"], "Plan, Other");
  const std::vector<std::tuple<const char*, const char*, const char*>> refusals = {
      {"layerstate.save", R"({"name": "a*b"})", "invalid name"},
      {"layerstate.save", R"({"name": "x", "mask": 3.0})", "`mask` must be a sum of layer state bits (0 to 2047)"},
      {"layerstate.save", R"({"name": "x", "mask": 2048})", "`mask` must be a sum of layer state bits (0 to 2047)"},
      {"layerstate.rename", R"({"from": "Plan", "to": "PLAN"})", "layer state `PLAN` already exists"},
      {"layerstate.rename", R"({"from": "Nope", "to": "New"})", "no such layer state"},
      {"layerstate.delete", R"({"name": "Nope"})", "no such layer state"},
      {"layerstate.restore", R"({})", "`name` is required"},
  };
  for (const auto& [op, args, want] : refusals) {
    auto r = s.run_command(op, Json::parse(args));
    ASSERT_FALSE(r) << op << args;
    EXPECT_EQ(r.error().text, want);
  }
  ASSERT_TRUE(s.run_command("layerstate.rename", Json::parse(R"({"from": "plan", "to": " Ground "})")));
  ASSERT_TRUE(s.run_command("layerstate.delete", Json::parse(R"({"name": "Other"})")));
  ASSERT_EQ(dwg(s).layer_states.size(), 1u);
  EXPECT_EQ(dwg(s).layer_states[0].name, "Ground");
}

TEST(LayerStates, LayerDeleteRefusesProtectedCurrentAndUsedLayers) {
  Session s = test::session_with_drawing();
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "Used"})")));
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "Empty"})")));
  test::add_on_layer(s, "used");
  for (const char* name : {"0", "DEFPOINTS"})
    EXPECT_EQ(error_of(s, "layer.delete", (std::string(R"({"name": ")") + name + "\"}").c_str()),
              "invalid parameters for `layer.delete`: cannot delete layer 0, Defpoints or the current layer");
  EXPECT_EQ(error_of(s, "layer.delete", R"({"name": "Used"})"), "invalid parameters for `layer.delete`: layer has objects on it");
  EXPECT_EQ(error_of(s, "layer.delete", R"({"name": "empty"})"), "ok");
  EXPECT_FALSE(dwg(s).layer("Empty"));
}

TEST(LayerSnapshots, IsolateUnisolateAndPrevious) {
  Session s = test::session_with_drawing();
  EXPECT_EQ(error_of(s, "layuniso", "{}"), "invalid parameters for `layuniso`: No isolated layers.");
  EXPECT_EQ(error_of(s, "layerp", "{}"), "invalid parameters for `layerp`: No previous layer state.");
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "A", "color": 2})")));
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "B"})")));
  const auto a = test::add_on_layer(s, "A");
  auto iso = s.run_command("layiso", Json{{"handles", Json::array({a.to_hex()})}});
  ASSERT_TRUE(iso);
  EXPECT_EQ((*iso)["message"], "Layer(s) A have been isolated.");
  EXPECT_FALSE(dwg(s).layer("B")->on);
  EXPECT_EQ(layers::current_layer(dwg(s)), "A");
  ASSERT_TRUE(s.run_command("layer.new", Json::parse(R"({"name": "X"})")));
  ASSERT_TRUE(s.run_command("layuniso", nullptr));
  ASSERT_TRUE(s.run_command("layuniso", nullptr));
  EXPECT_TRUE(dwg(s).layer("B")->on);
  EXPECT_FALSE(dwg(s).layer("X"));
  EXPECT_EQ(dwg(s).layer("A")->color, doc::Color::from_index(2));

  ASSERT_TRUE(s.run_command("layfrz", Json{{"handles", Json::array({a.to_hex()})}}));  // current: stays thawed
  ASSERT_TRUE(s.run_command("layoff", Json{{"handles", Json::array({a.to_hex()})}}));
  EXPECT_FALSE(dwg(s).layer("A")->on);
  auto prev = s.run_command("layerp", nullptr);
  ASSERT_TRUE(prev);
  EXPECT_EQ((*prev)["message"], "Restored previous layer states.");
  EXPECT_TRUE(dwg(s).layer("A")->on);
}
