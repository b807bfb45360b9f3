#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/prompt_value.hpp"
#include "engine/session.hpp"
#include "test_support.hpp"

using namespace engine;

namespace {

InputRequest request(std::uint8_t kind, std::uint32_t bits = 0) {
  InputRequest r;
  r.state = InputRequest::State::Pending;
  r.kind = kind;
  r.control_bits = bits;
  return r;
}

std::string message_of(const RequestAnswer& a) {
  auto* m = std::get_if<RequestMessage>(&a);
  return m ? m->text : "<not a message>";
}

lisp::LispValue value_of(const RequestAnswer& a) {
  auto* v = std::get_if<RequestValue>(&a);
  return v ? v->value : lisp::LispValue{lisp::Symbol{"<not a value>"}};
}

double real_of(const RequestAnswer& a) {
  auto v = value_of(a);
  auto* d = std::get_if<double>(&v);
  return d ? *d : std::nan("");
}

}  // namespace

TEST(PromptValues, TypedAnswersByKind) {
  Session s = test::session_with_drawing();
  struct Case {
    std::uint8_t kind;
    std::uint32_t bits;
    const char* text;
    std::variant<std::string, lisp::LispValue> want;  // a message, or the value
  };
  const Case cases[] = {
      {5, 0, "40000", std::string("Value must be between -32768 and 32767.")},
      {5, 0, "+12", lisp::LispValue{std::int32_t{12}}},
      {5, 0, "-", std::string("Requires an integer value.")},
      {5, 0, "12.5", std::string("Requires an integer value.")},
      {5, 128, "12.5", lisp::LispValue{std::string("12.5")}},
      {4, 0, "inf", std::string("Requires numeric value.")},
      {4, 6, "0", std::string("Value must be nonzero.")},
      {4, 6, "-1", std::string("Value must be positive.")},
      {4, 0, "2.5", lisp::LispValue{2.5}},
      {6, 0, "two words", lisp::LispValue{std::string("two")}},
      {2, 0, "1'6", lisp::LispValue{18.0}},
      {2, 0, "far", std::string("Requires numeric distance or two points.")},
      {0, 0, "3,4", std::string("Invalid point.")},
      {7, 0, "maybe", std::string("Invalid option keyword.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RequestAnswer a = parse_prompt_distance_angle(s, request(c.kind, c.bits), input::Text{c.text});
    if (auto* m = std::get_if<std::string>(&c.want))
      EXPECT_EQ(message_of(a), *m);
    else
      EXPECT_EQ(value_of(a), std::get<lisp::LispValue>(c.want));
  }
  InputRequest kw = request(7);
  kw.keywords = {"Yes", "No"};
  EXPECT_EQ(value_of(parse_prompt_distance_angle(s, kw, input::Text{"_no"})), lisp::LispValue{std::string("No")});
  InputRequest spaced = request(6);
  spaced.kind_flag = true;
  EXPECT_EQ(value_of(parse_prompt_distance_angle(s, spaced, input::Text{"two words"})),
            lisp::LispValue{std::string("two words")});
  EXPECT_EQ(value_of(parse_prompt_distance_angle(s, request(6, 1), input::Enter{})), lisp::LispValue{std::string()});
  EXPECT_EQ(message_of(parse_prompt_distance_angle(s, request(5, 1), input::Enter{})), "Requires an integer value.");
  EXPECT_EQ(value_of(parse_prompt_distance_angle(s, request(4), input::Enter{})), lisp::LispValue{lisp::Nil{}});
  EXPECT_EQ(message_of(parse_prompt_distance_angle(s, request(4), input::Cancel{})), "*Cancel*");
}

TEST(PromptValues, PointsGiveDistancesAnglesAndFirstPoints) {
  Session s = test::session_with_drawing();
  InputRequest dist = request(2);
  const RequestAnswer first = parse_prompt_distance_angle(s, dist, input::Point{{1, 1}});
  ASSERT_TRUE(std::holds_alternative<RequestFirstPoint>(first));
  dist.first_point_taken = true;
  dist.first_point = std::get<RequestFirstPoint>(first).point;
  EXPECT_DOUBLE_EQ(real_of(parse_prompt_distance_angle(s, dist, input::Point{{4, 5}})), 5.0);

  InputRequest flat = request(2, 64);
  flat.base_point = geom::Vec3{0, 0, 0};
  EXPECT_DOUBLE_EQ(real_of(parse_prompt_value(s, flat, {3, 4, 12})), 5.0);
  flat.control_bits = 0;
  EXPECT_DOUBLE_EQ(real_of(parse_prompt_value(s, flat, {3, 4, 12})), 13.0);

  (*s.active_document_mut())->header.set("ANGBASE", std::numbers::pi / 2);
  InputRequest angle = request(3);
  angle.base_point = geom::Vec3{0, 0, 0};
  EXPECT_NEAR(real_of(parse_prompt_distance_angle(s, angle, input::Point{{0, 5}})), 0.0, 1e-12);
  angle.kind_flag = true;  // GETORIENT
  EXPECT_NEAR(real_of(parse_prompt_distance_angle(s, angle, input::Point{{0, 5}})), std::numbers::pi / 2, 1e-12);

  EXPECT_EQ(message_of(parse_prompt_distance_angle(s, request(8), input::Point{{50, 50}})), "Missed, try again.");
  const doc::Handle h = *s.add_entity_in_space(std::nullopt, {}, doc::Line{{0, 0, 0}, {10, 0, 0}});
  const auto picked = value_of(parse_prompt_distance_angle(s, request(8), input::Point{{5, 0}}));
  EXPECT_EQ(picked, lisp::list_from_vec({lisp::EntityName{h}, lisp::list_from_vec({5.0, 0.0, 0.0})}));
  EXPECT_EQ(message_of(parse_prompt_distance_angle(s, request(5), input::Point{{0, 0}})), "Requires an integer value.");
}

TEST(PromptValues, APendingRequestShowsRefusalsAndStays) {
  Session s = test::session_with_drawing();
  s.lisp_eval = lisp::LispEvaluation{};
  s.lisp_eval->request = request(5);
  ASSERT_TRUE(s.input_line(input::Text{"x"}));
  EXPECT_EQ(s.history.back(), "Requires an integer value.");
  ASSERT_TRUE(s.lisp_eval);
  EXPECT_EQ(s.lisp_eval->request.state, InputRequest::State::Pending);
  s.lisp_eval->request = request(2);
  ASSERT_TRUE(s.input_line(input::Point{{1, 1}}));
  EXPECT_TRUE(s.lisp_eval->request.first_point_taken);
  EXPECT_EQ(s.prompt_text(), "Specify second point: ");
}
