// Control-point edits of a spline: moving, adding and deleting control points, weights and order elevation.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/cmd/splinedit/splinedit.hpp"
#include "engine/ops.hpp"

namespace engine::splinedit {

namespace {

using geom::Spline;
using geom::Vec2;

CommandError out_of_range() { return CommandError::invalid_params("splinedit", "control point index out of range"); }

// Control-point edits leave the fitted curve behind.
void drop_fit(Spline& s) {
  s.fit.clear();
  s.fit_opts = geom::FitOptions{};
}

CmdResult<Spline> delete_periodic(Spline s, std::size_t index, std::size_t d) {
  const std::size_t p = s.degree;
  if (d <= p + 1)
    return std::unexpected(CommandError::message(
        fmt::format("A closed spline of degree {} needs more than {} control points.", p, p + 1)));
  if (d + p >= s.knots.size()) return std::unexpected(CommandError::message("The spline is invalid."));
  std::vector<double> base(s.knots.begin() + static_cast<std::ptrdiff_t>(p),
                           s.knots.begin() + static_cast<std::ptrdiff_t>(p + d + 1));
  const double period = base.back() - base.front();
  std::size_t j = (index + (p + 1) / 2) % d;
  if (j == 0) j = 1;
  base.erase(base.begin() + static_cast<std::ptrdiff_t>(j));
  const std::size_t d2 = d - 1;
  std::vector<double> knots(d2 + 2 * p + 1);
  for (std::size_t i = 0; i < knots.size(); ++i) {
    const auto k = static_cast<std::int64_t>(i) - static_cast<std::int64_t>(p);
    const auto dd = static_cast<std::int64_t>(d2);
    const std::int64_t q = k >= 0 ? k / dd : -((-k + dd - 1) / dd);
    knots[i] = static_cast<double>(q) * period + base[static_cast<std::size_t>(k - q * dd)];
  }
  std::vector<Vec2> control(s.control.begin(), s.control.begin() + static_cast<std::ptrdiff_t>(d));
  control.erase(control.begin() + static_cast<std::ptrdiff_t>(index));
  for (std::size_t i = 0; i < p; ++i) control.push_back(control[i]);
  if (!s.weights.empty()) {
    std::vector<double> w(d, 1.0);
    for (std::size_t i = 0; i < d && i < s.weights.size(); ++i) w[i] = s.weights[i];
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = 0; i < p; ++i) w.push_back(w[i]);
    s.weights = std::move(w);
  }
  s.knots = std::move(knots);
  s.control = std::move(control);
  return s;
}

}  // namespace

CmdResult<Spline> move_vertex(const Spline& s, std::size_t index, Vec2 to) {
  const auto copies = control_copies(s, index);
  if (copies.empty()) return std::unexpected(out_of_range());
  Spline out = s;
  for (const std::size_t i : copies) out.control[i] = to;
  drop_fit(out);
  return out;
}

CmdResult<Spline> set_weight(const Spline& s, std::size_t index, double weight) {
  if (!(weight > 0.0 && std::isfinite(weight))) return std::unexpected(CommandError::message("Requires a positive weight."));
  const auto copies = control_copies(s, index);
  if (copies.empty()) return std::unexpected(out_of_range());
  Spline out = s;
  if (out.weights.size() != out.control.size()) out.weights.assign(out.control.size(), 1.0);
  for (const std::size_t i : copies) out.weights[i] = weight;
  // All weights 1 is the plain, non-rational spline.
  if (std::ranges::all_of(out.weights, [](double w) { return w == 1.0; })) out.weights.clear();
  drop_fit(out);
  return out;
}

CmdResult<Spline> insert_vertex(const Spline& s, Vec2 at) {
  const CommandError refused = CommandError::message("Cannot add a control point to this spline.");
  std::optional<Spline> base = s;
  if (is_periodic(s)) base = Spline::clamped(s);
  if (!base) return std::unexpected(refused);
  auto out = Spline::insert_knot(*base, closest_param(*base, at));
  if (!out) return std::unexpected(refused);
  out->closed = s.closed;
  drop_fit(*out);
  return *out;
}

CmdResult<Spline> delete_vertex(const Spline& s, const Json& args) {
  auto index = index_arg(args);
  if (!index) return std::unexpected(index.error());
  const std::size_t d = distinct_control_count(s);
  if (*index >= d) return std::unexpected(out_of_range());
  if (!Spline::is_valid(s)) return std::unexpected(CommandError::message("The spline is invalid."));
  Spline work = s;
  drop_fit(work);
  const std::size_t p = work.degree, n = work.control.size();
  CmdResult<Spline> out = work;
  if (is_periodic(work)) {
    out = delete_periodic(std::move(work), *index, d);
  } else {
    if (n <= p + 1)
      return std::unexpected(CommandError::message(
          fmt::format("A spline of degree {} needs at least {} control points.", p, p + 1)));
    if (*index == 0 && work.closed && n >= 3 && (work.control.front() - work.control.back()).length() <= 1e-12)
      return std::unexpected(CommandError::message("The start point of a closed spline can't be deleted."));
    work.control.erase(work.control.begin() + static_cast<std::ptrdiff_t>(*index));
    if (!work.weights.empty())
      work.weights.erase(work.weights.begin() + static_cast<std::ptrdiff_t>(std::min(*index, work.weights.size() - 1)));
    const std::size_t k = std::clamp(*index + (p + 1) / 2, p + 1, n - 1);
    if (k < work.knots.size()) work.knots.erase(work.knots.begin() + static_cast<std::ptrdiff_t>(k));
    out = std::move(work);
  }
  if (!out) return out;
  if (!Spline::is_valid(*out)) return std::unexpected(CommandError::message("Cannot delete that control point."));
  return out;
}

CmdResult<Spline> elevate_order(const Spline& s, const Json& args) {
  const auto order = args.contains("order") ? ops::whole_value(args["order"]) : std::nullopt;
  if (!order) return std::unexpected(CommandError::invalid_params("splinedit", "`order` is required"));
  if (*order < s.degree + 1 || *order > kMaxOrder)
    return std::unexpected(
        CommandError::message(fmt::format("Requires an order between {} and {}.", s.degree + 1, kMaxOrder)));
  if (*order == s.degree + 1) return s;
  auto out = Spline::elevated_to(s, *order - 1);
  if (!out) return std::unexpected(CommandError::message("Cannot elevate the order of this spline."));
  out->closed = s.closed;
  drop_fit(*out);
  return *out;
}

}  // namespace engine::splinedit
