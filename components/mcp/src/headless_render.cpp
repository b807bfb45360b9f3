// ui.render in the console's tool server: the current drawing drawn into a PNG image.
#include "headless_render.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/plotstyle.hpp"
#include "doc/text_util.hpp"
#include "engine/base64.hpp"
#include "engine/file_access.hpp"
#include "render/raster.hpp"
#include "render/scene.hpp"

namespace mcp_server {

namespace {

constexpr std::uint32_t kMinSide = 16;
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::array<std::uint8_t, 3> kDark{33, 40, 48};
constexpr std::array<std::uint8_t, 3> kWhite{255, 255, 255};
constexpr const char* kBuiltinTables[] = {"default.ctb", "monochrome.ctb", "grayscale.ctb", "default.stb",
                                          "monochrome.stb"};

struct RenderStyle {
  std::optional<std::string> table;
  std::array<std::uint8_t, 3> background = kDark;
};

std::expected<RenderStyle, std::string> render_style(const doc::Drawing& d, const Json& params) {
  RenderStyle style;
  for (const char* key : {"plot_style", "background"})
    if (params.contains(key) && !params[key].is_null() && !params[key].is_string())
      return std::unexpected(fmt::format("`{}` must be a string", key));
  if (params.contains("plot_style") && params["plot_style"].is_string()) {
    const std::string name(doc::trim(params["plot_style"].get_ref<const std::string&>()));
    if (!name.empty() && !doc::iequals(name, "none")) {
      if (!doc::find_plot_style_table(d.plot_style_tables, name)) {
        std::string list;
        for (const char* b : kBuiltinTables) list += fmt::format("{}{}", list.empty() ? "" : ", ", b);
        const std::size_t own = d.plot_style_tables.size();
        for (std::size_t i = 0; i < own && i < 10; ++i) list += ", " + d.plot_style_tables[i].name;
        if (own > 10) list += fmt::format(", and {} more of the drawing's", own - 10);
        return std::unexpected(fmt::format("unknown plot style table `{}`: use none or one of {}", name, list));
      }
      style.table = name;
      style.background = kWhite;
    }
  }
  if (params.contains("background") && params["background"].is_string()) {
    const std::string& value = params["background"].get_ref<const std::string&>();
    const std::string lower = doc::ascii_lower(doc::trim(value));
    if (lower == "dark") {
      style.background = kDark;
    } else if (lower == "white" || lower == "paper") {
      style.background = kWhite;
    } else if (auto rgb = lower.starts_with('#') ? doc::parse_hex_color(lower) : std::nullopt) {
      style.background = {rgb->r, rgb->g, rgb->b};
    } else {
      return std::unexpected(fmt::format("unknown background `{}`: use dark, white, paper or #rrggbb", value));
    }
  }
  return style;
}

// A size in pixels as given: a number cut to a whole one, negatives as 0; none when absent.
std::optional<double> pixels(const Json& params, const char* key) {
  if (!params.contains(key) || !params[key].is_number()) return std::nullopt;
  const double v = params[key].get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return std::max(0.0, std::trunc(v));
}

std::uint32_t side(double v) { return static_cast<std::uint32_t>(std::clamp(v, double(kMinSide), double(kMaxSide))); }

}  // namespace

std::optional<geom::Extents> read_window_param(const Json& params) {
  if (!params.is_object() || !params.contains("window")) return std::nullopt;
  const Json& w = params["window"];
  if (!w.is_array() || w.size() != 2) return std::nullopt;
  double v[4];
  for (std::size_t i = 0; i < 2; ++i) {
    if (!w[i].is_array() || w[i].size() != 2 || !w[i][0].is_number() || !w[i][1].is_number()) return std::nullopt;
    v[2 * i] = w[i][0].get<double>();
    v[2 * i + 1] = w[i][1].get<double>();
  }
  if (!std::all_of(v, v + 4, [](double x) { return std::isfinite(x); })) return std::nullopt;
  geom::Extents box;
  box.min = {std::min(v[0], v[2]), std::min(v[1], v[3])};
  box.max = {std::max(v[0], v[2]), std::max(v[1], v[3])};
  if (!(box.max.x - box.min.x != 0.0) || !(box.max.y - box.min.y != 0.0)) return std::nullopt;
  return box;
}

std::expected<Json, std::string> render_method(const engine::Session& session, const Json& given) {
  const Json params = given.is_object() ? given : Json::object();
  const std::optional<double> want_w = pixels(params, "width"), want_h = pixels(params, "height");
  const engine::OpenDocument* d = session.current();
  if (!d) return std::unexpected(std::string("no drawing"));
  const std::optional<geom::Extents> window = read_window_param(params);
  auto style = render_style(*d->drawing, params);
  if (!style) return std::unexpected(style.error());

  render::scene::SceneSettings settings;
  if (window) settings.view_window = std::array<double, 4>{window->min.x, window->min.y, window->max.x, window->max.y};
  settings.plot_style_table = style->table;
  auto scene = render::scene::build(*d->drawing, d->layout, settings, false);
  if (!scene) return std::unexpected(scene.error());

  render::scene::RasterView view;
  if (window) {
    const double ww = window->max.x - window->min.x, wh = window->max.y - window->min.y;
    const double ratio = ww / wh;
    double w = want_w ? std::max(*want_w, double(kMinSide)) : 0.0, h = want_h.value_or(0.0);
    if (want_w && !want_h) h = std::round(w / ratio);
    else if (!want_w && want_h) w = std::round(*want_h * ratio);
    else if (!want_w) w = 1600.0, h = std::round(1600.0 / ratio);
    view.width = side(w);
    view.height = side(h);
    view.centre = {window->min.x + ww * 0.5, window->min.y + wh * 0.5};
    view.scale = std::min(view.width / ww, view.height / wh);
  } else {
    view.width = side(want_w.value_or(1600.0));
    view.height = side(want_h.value_or(1000.0));
    const bool fit = !(params.contains("fit") && params["fit"].is_boolean() && !params["fit"].get<bool>());
    if (fit) {
      const geom::Extents& b = scene->bounds;
      const double bw = b.max.x - b.min.x, bh = b.max.y - b.min.y;
      if (bw >= 0 && bh >= 0 && std::isfinite(bw) && std::isfinite(bh) && (bw > 0 || bh > 0)) {
        view.scale = 0.95 * std::min(bw > 0 ? view.width / bw : INFINITY, bh > 0 ? view.height / bh : INFINITY);
        view.centre = {b.min.x + bw * 0.5, b.min.y + bh * 0.5};
      } else {
        view.scale = 1.0;
        view.centre = {0.0, 0.0};
      }
    } else {
      const engine::View current = d->current_view();
      view.centre = current.center;
      view.scale = view.height / std::max(current.height, 1e-12);
    }
  }

  render::scene::RasterOptions options;
  std::copy(style->background.begin(), style->background.end(), options.background);
  options.opaque = 1;
  auto pixmap = render::scene::rasterize(*scene, view, options);
  if (!pixmap) return std::unexpected(std::string("render failed"));
  auto png = render::scene::encode_png(*pixmap);
  if (!png) return std::unexpected(std::string("render failed"));
  const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());

  Json reply{{"pngBase64", engine::b64_encode(bytes)},
             {"width", view.width},
             {"height", view.height},
             {"bytes", png->size()},
             {"truncated", scene->truncated}};
  if (params.contains("path") && params["path"].is_string()) {
    const std::string path = params["path"].get<std::string>();
    if (auto refusal = engine::file_access::check_write(path)) return std::unexpected(*refusal);
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    const auto missing = engine::file_access::first_missing_ancestor(ec ? std::filesystem::path(path) : absolute);
    if (auto w = engine::file_access::prepare_output_path(path, bytes); !w) return std::unexpected(w.error());
    reply["path"] = path;
    if (missing) reply["createdFolder"] = missing->string();
  }
  return reply;
}

}  // namespace mcp_server
