#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/dynblock_json.hpp"

using namespace doc;

TEST(DynamicBlockJson, ValuesRoundTrip) {
  const ParamValue values[] = {ParamText{"Open"}, ParamPoint{{1, 2, 3}}, ParamPoints{{0, 0, 0}, {2.5, 0, -1}}};
  for (const auto& v : values) {
    const auto j = param_value_to_json(v);
    EXPECT_EQ(param_value_from_json(nlohmann::json::parse(j.dump())), (std::optional<ParamValue>{v})) << j.dump();
  }
  EXPECT_EQ(param_value_to_json(ParamPoint{{1, 2, 3}}).dump(),
            R"({"type":"point","at":{"x":1.0,"y":2.0,"z":3.0}})");
  for (const char* bad : {R"({"type":"pointz"})", R"({"type":"point","at":{"x":1,"y":"2","z":0}})", R"([1])",
                          R"({"type":"text"})"}) {
    EXPECT_FALSE(param_value_from_json(nlohmann::json::parse(bad))) << bad;
  }
}

TEST(DynamicBlockJson, PropertiesAndGrips) {
  EXPECT_EQ(property_to_json({"Width", "10.0000", {}, true}).dump(),
            R"({"name":"Width","value":"10.0000","choices":[],"editable":true})");
  ReferenceGrip g{"Width", {}, {1, 2}, {-1, 0}, 1, GripPart::Base, GripShape::Linear};
  EXPECT_EQ(grip_to_json(g).dump(),
            R"({"node":1,"part":"base","shape":"linear","at":[1.0,2.0],"dir":[-1.0,0.0],"property":"Width"})");
  g.choices = {"A"};
  EXPECT_EQ(grip_to_json(g)["choices"], nlohmann::ordered_json::array({"A"}));
}
