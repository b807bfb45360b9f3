#include "mcp/tools.hpp"

#include <cmath>

#include <fmt/format.h>

namespace mcp_server::tools {

namespace {

Json prop(const char* type) { return Json{{"type", type}}; }
Json prop_min(const char* type, int minimum) { return Json{{"type", type}, {"minimum", minimum}}; }

Json window_schema() {
  Json point = {{"type", "array"}, {"minItems", 2}, {"maxItems", 2}, {"items", prop("number")}};
  return Json{{"type", "array"}, {"minItems", 2}, {"maxItems", 2}, {"items", point}};
}

Json tool(const char* name, const char* description, Json properties, Json required = nullptr) {
  Json schema = {{"type", "object"}, {"properties", std::move(properties)}};
  if (!required.is_null()) schema["required"] = std::move(required);
  return Json{{"name", name}, {"description", description}, {"inputSchema", std::move(schema)}};
}

Json table(bool with_window_tools) {
  Json tools = Json::array();
  tools.push_back(tool(
      "command_line",
      "Type one line at the Vellmore command line, exactly as a user would at the command prompt of a desktop "
      "drafting program. Starts commands by name or alias (LINE, L, CIRCLE, C, PLINE, RECTANG, MOVE, TRIM, OFFSET, "
      "ZOOM\u2026) and answers the active prompt: points `x,y`, relative `@dx,dy`, polar `@dist<angle`, distances, "
      "keywords (e.g. `c` for Close), empty text = Enter. Spaces act as Enter, so `circle 0,0 5` works in one call. "
      "Returns the new prompt and command-line output, and `error` when the line was refused.",
      Json{{"text", prop("string")}}, Json::array({"text"})));
  tools.push_back(tool("script",
                       "Run a multi-line script (like a .scr script file of desktop drafting programs): one or more "
                       "inputs per line, blank line = Enter.",
                       Json{{"text", prop("string")}}, Json::array({"text"})));
  tools.push_back(tool(
      "execute",
      "Run any command with JSON parameters (no prompts or dialogs). Use list_commands to find ids and parameter "
      "docs. Examples: line {points:[[0,0],[10,0]]}, circle {center:[0,0], radius:5}, layer.new {name:\"Walls\", "
      "color:\"red\", current:true}, move {handles:[\"10A\"], delta:[5,0]}, zoom {mode:\"extents\"}.",
      Json{{"command", prop("string")}, {"params", prop("object")}}, Json::array({"command"})));
  tools.push_back(tool("list_commands",
                       "List commands with ids, labels, menu paths, aliases and parameter docs. Optional filter: a "
                       "substring of the command id, label or an alias.",
                       Json{{"filter", prop("string")}}));
  tools.push_back(tool("inspect_drawing",
                       "Summary of the active drawing: entity counts, extents, layers, styles, blocks, layouts, "
                       "selection, undo history and (optionally) entities with handles and geometry.",
                       Json{{"entities", prop("boolean")}, {"limit", prop("integer")}}));
  tools.push_back(tool(
      "query_entities",
      "Entities filtered by type (Line, Circle, Polyline\u2026), layer, current selection (selected:true; active "
      "space only) and/or a window [[x0,y0],[x1,y1]] (objects whose geometry is inside or crosses it; crossing:false "
      "= entirely inside). Returns count (all matches), returned (this page) and entities; page with offset and limit "
      "(default 500).",
      Json{{"type", prop("string")},
           {"layer", prop("string")},
           {"selected", prop("boolean")},
           {"window", window_schema()},
           {"crossing", prop("boolean")},
           {"limit", prop_min("integer", 0)},
           {"offset", prop_min("integer", 0)}}));
  tools.push_back(tool(
      "render",
      "Render the active drawing to a PNG and return it as an image content block (content[0].type is \"image\", "
      "not text): fitted to the extents by default, or just the area `window` [[x0,y0],[x1,y1]] (drawing units), "
      "e.g. one sheet or one room of a large drawing. With a window and no size the image is 1600 px wide with the "
      "window's shape. `background`: \"dark\" (the canvas; the default without a plot style), \"white\" (the default "
      "with one, as a plot prints on paper), \"paper\" or \"#rrggbb\"; colour 7 is drawn white on a dark background "
      "and black on a light one, as on a plot. `plot_style`: a plot style table, e.g. \"monochrome.ctb\" (every "
      "colour black, as most plots) or \"grayscale.ctb\", which make light colours readable on white; \"none\" (or "
      "\"\") draws every object with its own properties, also in a layout that shows its own plot styles (without "
      "`plot_style` such a layout draws with its table, as on screen). An unknown background or plot style is "
      "refused.",
      Json{{"width", prop_min("integer", 16)},
           {"height", prop_min("integer", 16)},
           {"fit", prop("boolean")},
           {"window", window_schema()},
           {"background",
            {{"type", "string"},
             {"description",
              "\"dark\" (default without plot_style), \"white\" (default with one), \"paper\" or \"#rrggbb\""}}},
           {"plot_style",
            {{"type", "string"},
             {"description",
              "a plot style table: monochrome.ctb, grayscale.ctb, default.ctb, default.stb, monochrome.stb, or one "
              "the drawing holds; \"none\" or \"\" for the objects' own properties"}}},
           {"path", prop("string")}}));
  tools.push_back(tool(
      "find_text",
      "Read the drawing's texts: TEXT, MTEXT (formatting removed), block attributes and multileaders, each with its "
      "text, insertion point `at`, height, rotation, style, layer and handle. Filter by `contains` (any case; `query` "
      "is the same filter), `layer` and/or `window` [[x0,y0],[x1,y1]] around the insertion points; page with offset "
      "and limit (default 200). Use it to find room names, sheet titles and notes without reading all the geometry.",
      Json{{"contains", prop("string")},
           {"query", prop("string")},
           {"layer", prop("string")},
           {"window", window_schema()},
           {"limit", prop_min("integer", 0)},
           {"offset", prop_min("integer", 0)}}));
  tools.push_back(tool("new_drawing", "Create a new drawing (imperial by default, or metric).",
                       Json{{"metric", prop("boolean")}}));
  tools.push_back(tool("open", "Open a DXF or DWG file.", Json{{"path", prop("string")}}, Json::array({"path"})));
  tools.push_back(tool("save",
                       "Save the drawing (DXF or DWG by extension). A .svg, .png or .pdf path exports instead: the "
                       "drawing keeps its name and unsaved changes.",
                       Json{{"path", prop("string")}}));
  tools.push_back(tool("cancel", "Press Escape: cancel the running command (or clear the selection).", Json::object()));
  if (with_window_tools) {
    tools.push_back(tool("screenshot", "Screenshot the Vellmore window (PNG).", Json{{"path", prop("string")}}));
    tools.push_back(tool("ui_inspect", "UI state: panels, canvas rect, view, cursor and snap, performance.",
                         Json::object()));
    tools.push_back(tool("ui_click",
                         "Click in the drawing area at world coordinates (or screen with space:\"screen\"). Right "
                         "button = Enter.",
                         Json{{"x", prop("number")}, {"y", prop("number")}, {"space", prop("string")},
                              {"button", prop("string")}},
                         Json::array({"x", "y"})));
  }
  return tools;
}

// A schema keyword holding a whole number of zero or more.
std::optional<std::size_t> count_of(const Json& schema, const char* key) {
  auto it = schema.find(key);
  if (it == schema.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<std::size_t>();
  const auto v = it->get<std::int64_t>();
  return v < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(v));
}

bool matches(const Json& value, const Json& schema) {
  if (auto t = schema.find("type"); t != schema.end() && t->is_string()) {
    const std::string& type = t->get_ref<const std::string&>();
    if (type == "array" && !value.is_array()) return false;
    if (type == "integer") {
      if (!value.is_number()) return false;
      const double d = value.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d) return false;
    }
    if (type == "boolean" && !value.is_boolean()) return false;
    if (type == "string" && !value.is_string()) return false;
    if (type == "number" && !value.is_number()) return false;
    if (type == "object" && !value.is_object()) return false;
  }
  if (auto m = schema.find("minimum"); m != schema.end() && m->is_number() && value.is_number())
    if (value.get<double>() < m->get<double>()) return false;
  if (value.is_array()) {
    if (auto m = count_of(schema, "minItems"); m && value.size() < *m) return false;
    if (auto m = count_of(schema, "maxItems"); m && value.size() > *m) return false;
    if (auto items = schema.find("items"); items != schema.end() && !items->is_null())
      for (const auto& e : value)
        if (!matches(e, *items)) return false;
  }
  return true;
}

std::string lower_az(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

Json filter_commands(Json answer, const Json& args) {
  auto f = args.find("filter");
  if (f == args.end() || !f->is_string() || !answer.is_array()) return answer;
  const std::string filter = lower_az(f->get<std::string>());
  auto has = [&](const Json& v) { return v.is_string() && lower_az(v.get<std::string>()).find(filter) != std::string::npos; };
  Json kept = Json::array();
  for (auto& e : answer) {
    if (!e.is_object()) continue;
    bool keep = (e.contains("id") && has(e["id"])) || (e.contains("label") && has(e["label"]));
    if (!keep && e.contains("aliases") && e["aliases"].is_array())
      for (const auto& a : e["aliases"]) keep = keep || has(a);
    if (keep) kept.push_back(std::move(e));
  }
  return kept;
}

Json text_block(std::string text, bool error) {
  Json r = {{"content", Json::array({Json{{"text", std::move(text)}, {"type", "text"}}})}};
  if (error) r["isError"] = true;
  return r;
}

}  // namespace

Json list(bool with_window_tools) { return Json{{"tools", table(with_window_tools)}}; }

std::expected<Json, std::string> call(Backend& backend, const std::string& name, const Json& arguments) {
  const Json all = table(true);
  const Json* found = nullptr;
  for (const auto& t : all)
    if (t["name"] == name) found = &t;
  if (!found) return std::unexpected(fmt::format("unknown tool `{}`", name));
  if (!arguments.is_null() && !arguments.is_object())
    return std::unexpected(fmt::format("`arguments` of `{}` must be an object", name));
  const Json args = arguments.is_null() ? Json::object() : arguments;
  const Json& schema = (*found)["inputSchema"];
  if (auto req = schema.find("required"); req != schema.end()) {
    for (const auto& key : *req) {
      const std::string k = key.get<std::string>();
      if (!args.contains(k) || args[k].is_null()) return std::unexpected(fmt::format("`{}` needs `{}`", name, k));
    }
  }
  for (const auto& [key, prop_schema] : schema["properties"].items()) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) continue;
    if (!matches(*it, prop_schema))
      return std::unexpected(fmt::format("`{}` of `{}` must match {}", key, name, prop_schema.dump()));
  }
  std::string method;
  Json params = args;
  if (name == "command_line") {
    method = "cmdline.input";
  } else if (name == "script") {
    method = "cmdline.script";
  } else if (name == "inspect_drawing") {
    method = "drawing.inspect";
  } else if (name == "render") {
    method = "ui.render";
  } else if (name == "open") {
    method = "app.open";
  } else if (name == "save") {
    method = "app.save";
  } else if (name == "screenshot") {
    method = "ui.screenshot";
  } else if (name == "ui_click") {
    method = "ui.pointer";
  } else if (name == "execute") {
    method = "engine.execute";
    params = Json{{"command", args["command"]}, {"params", args.contains("params") ? args["params"] : Json::object()}};
  } else if (name == "query_entities" || name == "find_text" || name == "new_drawing") {
    method = "engine.execute";
    const char* command = name == "query_entities" ? "entities" : name == "find_text" ? "texts" : "new";
    params = Json{{"command", command}, {"params", args}};
  } else if (name == "list_commands") {
    method = "engine.commands";
    params = Json::object();
  } else if (name == "ui_inspect") {
    method = "ui.inspect";
    params = Json::object();
  } else {  // cancel
    method = "cmdline.key";
    params = Json{{"key", "escape"}};
  }
  auto answer = backend.call(method, std::move(params));
  if (!answer) return text_block(std::move(answer.error()), true);
  if (name == "render" && answer->is_object() && answer->contains("pngBase64") && (*answer)["pngBase64"].is_string())
    return Json{{"content", Json::array({Json{{"data", (*answer)["pngBase64"]}, {"mimeType", "image/png"},
                                              {"type", "image"}}})}};
  if (name == "list_commands") *answer = filter_commands(std::move(*answer), args);
  return text_block(answer->dump(2, ' ', false, Json::error_handler_t::replace), false);
}

}  // namespace mcp_server::tools
