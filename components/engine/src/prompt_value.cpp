#include "engine/prompt_value.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "doc/text_util.hpp"
#include "engine/prompt_keyword.hpp"
#include "engine/select.hpp"
#include "engine/session.hpp"
#include "engine/units.hpp"

namespace engine {

namespace {

enum Kind : std::uint8_t { Point = 0, Corner, Distance, Angle, Real, Integer, String, Keyword, Entity };
constexpr double kTurn = 2.0 * std::numbers::pi;

RequestAnswer message(const char* text) { return RequestMessage{text}; }

lisp::LispValue point_list(geom::Vec3 p) { return lisp::list_from_vec({p.x, p.y, p.z}); }

bool planar(const Ucs& u) { return u.is_planar_right_handed(); }

geom::Vec3 world_to_ucs(const Session& s, geom::Vec2 w) {
  const Ucs u = s.current_ucs();
  if (!planar(u)) return {w.x, w.y, 0.0};
  const geom::Vec2 d = w - u.origin.xy();
  return {d.dot(u.x_axis.xy()), d.dot(u.y_axis.xy()), 0.0};
}

geom::Vec2 ucs_to_world(const Session& s, geom::Vec3 p) {
  const Ucs u = s.current_ucs();
  if (!planar(u)) return {p.x, p.y};
  return u.to_world(p.x, p.y);
}

double reduce(double a) {
  a = std::fmod(a, kTurn);
  if (a < 0) a += kTurn;
  return a;
}

bool arbitrary(const InputRequest& r) { return r.arbitrary_input || (r.control_bits & 128) != 0; }

std::optional<std::int32_t> int32_text(std::string_view t) {
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty() || t.starts_with('+')) return std::nullopt;
  std::int32_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || t == "-") return std::nullopt;
  return v;
}

// ANGBASE of the current drawing, 0 when missing or unreadable.
double angbase(const Session& s) { return s.current() ? s.angle_settings().angbase : 0.0; }

RequestAnswer typed(const Session& s, const InputRequest& r, const std::string& text) {
  auto kw = match_prompt_keyword(r.keywords, text);
  if (!kw && text.starts_with('_')) kw = match_prompt_keyword(r.keywords, std::string_view(text).substr(1));
  if (kw) return RequestValue{*kw};
  const std::string_view t = doc::trim(text);
  auto or_string = [&](const char* refusal) -> RequestAnswer {
    if (arbitrary(r)) return RequestValue{text};
    return message(refusal);
  };
  switch (r.kind) {
    case Point:
    case Corner:
    case Entity:
      return or_string("Invalid point.");
    case Distance:
      if (auto d = units::parse_distance(text)) return request_number(r.control_bits, *d, false);
      return or_string("Requires numeric distance or two points.");
    case Angle: {
      const AngleSettings a = s.angle_settings();
      if (auto w = units::parse_angle_input(a, text)) {
        double v = *w - a.ucs_angle;
        if (!r.kind_flag) v -= angbase(s);
        return request_number(r.control_bits, reduce(v), false);
      }
      return or_string("Requires valid numeric angle or second point.");
    }
    case Real: {
      const auto d = units::read_number(t);
      if (!d || !std::isfinite(*d)) return or_string("Requires numeric value.");
      return request_number(r.control_bits, *d, false);
    }
    case Integer: {
      const auto n = int32_text(t);
      if (!n) return or_string("Requires an integer value.");
      if (*n < -32768 || *n > 32767) return message("Value must be between -32768 and 32767.");
      return request_number(r.control_bits, *n, true);
    }
    case String: {
      if (r.kind_flag) return RequestValue{text};
      return RequestValue{text.substr(0, text.find(' '))};
    }
    default:
      return or_string("Invalid option keyword.");
  }
}

}  // namespace

RequestAnswer request_number(std::uint32_t bits, double number, bool as_integer) {
  if ((bits & 2) && number == 0) return message("Value must be nonzero.");
  if ((bits & 4) && number < 0) return message("Value must be positive.");
  if (as_integer) {
    const double c = std::clamp(number, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return RequestValue{static_cast<std::int32_t>(c)};
  }
  return RequestValue{number};
}

RequestAnswer parse_prompt_value(const Session& s, const InputRequest& r, geom::Vec3 p) {
  switch (r.kind) {
    case Point:
    case Corner:
      return RequestValue{point_list(p)};
    case Distance:
    case Angle: {
      std::optional<geom::Vec3> ref;
      if (r.first_point_taken) ref = r.first_point;
      else if (r.base_point) ref = r.base_point;
      if (!ref) return RequestFirstPoint{p};
      const geom::Vec3 d = p - *ref;
      if (r.kind == Distance) {
        const double dist = (r.control_bits & 64) ? std::hypot(d.x, d.y) : std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return request_number(r.control_bits, dist, false);
      }
      double a = std::atan2(d.y, d.x);
      if (!r.kind_flag) a -= angbase(s);
      return request_number(r.control_bits, reduce(a), false);
    }
    case Integer:
      return message("Requires an integer value.");
    case String:
      return message("Requires a string.");
    case Keyword:
      return message("Invalid option keyword.");
    case Real:
      return message("Requires numeric value.");
    default: {
      const OpenDocument* d = s.current();
      if (!d) return message("Missed, try again.");
      const double half = d->current_view().height / std::max(s.viewport_height_px, 1.0) * std::max(s.settings.pickbox, 1.0);
      if (auto h = s.pick_under_cursor_within(ucs_to_world(s, p), half))
        return RequestValue{lisp::list_from_vec({lisp::EntityName{*h}, point_list(p)})};
      return message("Missed, try again.");
    }
  }
}

RequestAnswer parse_prompt_distance_angle(const Session& s, const InputRequest& r, const PromptInput& in) {
  if (auto* p = std::get_if<input::Point>(&in)) return parse_prompt_value(s, r, world_to_ucs(s, p->p));
  if (auto* sp = std::get_if<input::SnappedPoint>(&in)) return parse_prompt_value(s, r, world_to_ucs(s, sp->snap.point));
  if (auto* k = std::get_if<input::Keyword>(&in)) return RequestValue{k->text};
  if (auto* t = std::get_if<input::Text>(&in)) return typed(s, r, t->text);
  if (auto* h = std::get_if<input::Handles>(&in)) {
    if (r.kind == Entity && !h->handles.empty())
      return RequestValue{lisp::list_from_vec({lisp::EntityName{h->handles.front()}, point_list(world_to_ucs(s, s.last_point))})};
    return message("Invalid point.");
  }
  if (std::holds_alternative<input::Enter>(in)) {
    if (r.kind == String) return RequestValue{std::string()};
    if (r.control_bits & 1) {
      switch (r.kind) {
        case Point:
        case Corner:
        case Entity:
          return message("Invalid point.");
        case Integer:
          return message("Requires an integer value.");
        case Keyword:
          return message("Invalid option keyword.");
        default:
          return message("Requires numeric value.");
      }
    }
    return RequestValue{lisp::Nil{}};
  }
  return message("*Cancel*");
}

}  // namespace engine
