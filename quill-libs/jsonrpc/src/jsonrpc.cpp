#include "jsonrpc/jsonrpc.hpp"

#include <random>
#include <vector>

#include <fmt/format.h>

namespace jsonrpc {

namespace {

// Unicode White_Space characters, as UTF-8.
std::size_t white_space_length(std::string_view s, std::size_t i, bool from_end) {
  static constexpr std::string_view kMulti[] = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
      "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
      "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
      "\xE3\x80\x80"};
  const char c = from_end ? s[i - 1] : s[i];
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (auto w : kMulti) {
    if (from_end ? (i >= w.size() && s.substr(i - w.size(), w.size()) == w) : s.substr(i, w.size()) == w)
      return w.size();
  }
  return 0;
}

std::string_view trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e) {
    std::size_t n = white_space_length(s, b, false);
    if (n == 0) break;
    b += n;
  }
  while (e > b) {
    std::size_t n = white_space_length(s, e, true);
    if (n == 0) break;
    e -= n;
  }
  return s.substr(b, e - b);
}

std::size_t skip_ws(std::string_view s, std::size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return i;
}

std::size_t skip_string(std::string_view s, std::size_t i) {
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      return i + 1;
    }
  }
  return s.size();
}

// The end of the value that starts at i, in text already known to be valid JSON.
std::size_t skip_value(std::string_view s, std::size_t i) {
  if (i >= s.size()) return i;
  if (s[i] == '"') return skip_string(s, i);
  if (s[i] == '{' || s[i] == '[') {
    std::size_t depth = 0;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '"') {
        i = skip_string(s, i) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return i + 1;
      }
    }
    return s.size();
  }
  while (i < s.size() && s[i] != ',' && s[i] != ']' && s[i] != '}' && s[i] != ' ' && s[i] != '\t' && s[i] != '\n' &&
         s[i] != '\r')
    ++i;
  return i;
}

// The raw text of the last "id" member of the object that starts at i, or empty.
std::string_view raw_id(std::string_view s, std::size_t i) {
  std::string_view found;
  if (i >= s.size() || s[i] != '{') return found;
  i = skip_ws(s, i + 1);
  while (i < s.size() && s[i] == '"') {
    const std::size_t key_end = skip_string(s, i);
    const std::string_view key = s.substr(i, key_end - i);
    i = skip_ws(s, key_end);
    if (i < s.size() && s[i] == ':') i = skip_ws(s, i + 1);
    const std::size_t value_end = skip_value(s, i);
    bool is_id = key == "\"id\"";
    if (!is_id && key.find('\\') != std::string_view::npos) {
      auto decoded = Json::parse(key, nullptr, false);
      is_id = decoded.is_string() && decoded.get_ref<const std::string&>() == "id";
    }
    if (is_id) found = s.substr(i, value_end - i);
    i = skip_ws(s, value_end);
    if (i < s.size() && s[i] == ',') i = skip_ws(s, i + 1);
  }
  return found;
}

// The raw id texts of the message objects of a line: one for a single object, one per element of
// a batch (empty where there is none).
std::vector<std::string_view> raw_ids(std::string_view s, const Json& value) {
  std::vector<std::string_view> out;
  if (value.is_object()) {
    out.push_back(raw_id(s, 0));
  } else if (value.is_array()) {
    std::size_t i = skip_ws(s, 1);
    for (std::size_t k = 0; k < value.size() && i < s.size(); ++k) {
      out.push_back(value[k].is_object() ? raw_id(s, i) : std::string_view());
      i = skip_ws(s, skip_value(s, i));
      if (i < s.size() && s[i] == ',') i = skip_ws(s, i + 1);
    }
  }
  return out;
}

const std::string& placeholder_nonce() {
  static const std::string nonce = [] {
    std::random_device rd;
    return fmt::format("{:08x}{:08x}", rd(), rd());
  }();
  return nonce;
}

std::string placeholder(std::size_t k) { return fmt::format("@rpc-id:{}:{}@", placeholder_nonce(), k); }

void rewrite_texts(Json& v, const std::function<void(std::string&)>& rewrite) {
  if (v.is_string()) {
    rewrite(v.get_ref<std::string&>());
  } else if (v.is_array() || v.is_object()) {
    for (auto& e : v) rewrite_texts(e, rewrite);
  }
}

void rewrite_response(Json& r, const std::function<void(std::string&)>& rewrite) {
  if (!r.is_object()) return;
  if (auto it = r.find("result"); it != r.end()) rewrite_texts(*it, rewrite);
  if (auto it = r.find("error"); it != r.end()) rewrite_texts(*it, rewrite);
}

std::optional<Json> handle_message(const Handler& handler, const Json& message, bool in_batch) {
  if (!message.is_object()) return error_response(nullptr, {kInvalidRequest, "message must be an object", {}});
  const auto id = message.find("id");
  const auto method = message.find("method");
  if (method != message.end() && method->is_string()) {
    const auto p = message.find("params");
    const Json params = p == message.end() ? Json(nullptr) : *p;
    const std::string& name = method->get_ref<const std::string&>();
    if (id == message.end()) {
      if (handler.notification) handler.notification(name);
      return std::nullopt;
    }
    std::expected<Json, RpcError> result;
    try {
      result = handler.request(name, params, in_batch);
    } catch (const std::exception& e) {
      // A fault while serving ends this request only; the server goes on.
      result = std::unexpected(RpcError{kInternalError, std::string("internal error: ") + e.what(), {}});
    }
    if (!result) return error_response(*id, result.error());
    return success_response(*id, std::move(*result));
  }
  if (message.contains("result") || message.contains("error")) return std::nullopt;
  return error_response(id == message.end() ? Json(nullptr) : *id, {kInvalidRequest, "missing `method`", {}});
}

}  // namespace

Json error_response(const Json& id, const RpcError& error) {
  Json e = Json::object();
  e["code"] = error.code;
  e["message"] = error.message;
  if (error.data) e["data"] = *error.data;
  return Json{{"error", std::move(e)}, {"id", id}, {"jsonrpc", "2.0"}};
}

Json success_response(const Json& id, Json result) {
  return Json{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

std::size_t nesting_depth(std::string_view s, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      i = skip_string(s, i) - 1;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
      if (deepest >= limit) return deepest;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<Json> handle_value(const Handler& handler, const Json& value) {
  if (value.is_array()) {
    if (value.empty()) return error_response(nullptr, {kInvalidRequest, "empty batch", {}});
    Json replies = Json::array();
    for (const auto& m : value)
      if (auto r = handle_message(handler, m, true)) replies.push_back(std::move(*r));
    if (replies.empty()) return std::nullopt;
    return replies;
  }
  return handle_message(handler, value, false);
}

std::optional<std::string> handle_line(const Handler& handler, std::string_view line,
                                       const std::function<void(std::string&)>& rewrite) {
  const std::string_view text = trim(line);
  if (text.empty()) return std::nullopt;
  auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
  auto parse_fault = [&](std::string what) {
    Json r = error_response(nullptr, {kParseError, "parse error: " + what, {}});
    if (rewrite) rewrite_response(r, rewrite);
    return dump(r);
  };
  if (nesting_depth(text, kMaxDepth) >= kMaxDepth)
    return parse_fault(fmt::format("arrays and objects are nested {} or more levels deep", kMaxDepth));
  Json value;
  try {
    value = Json::parse(text);
  } catch (const Json::exception& e) {
    std::string what = e.what();
    if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
      what.erase(0, close + 2);
    if (what.starts_with("parse error ")) what.erase(0, 12);
    return parse_fault(std::move(what));
  }
  // Number ids travel as placeholders so that they come back in the digits they were sent with.
  std::vector<std::pair<std::string, std::string>> swaps;
  const auto ids = raw_ids(text, value);
  auto mark = [&](Json& message, std::size_t k) {
    if (!message.is_object() || k >= ids.size()) return;
    auto it = message.find("id");
    if (it == message.end() || !it->is_number() || ids[k].empty()) return;
    std::string ph = placeholder(k);
    swaps.emplace_back("\"" + ph + "\"", std::string(ids[k]));
    *it = std::move(ph);
  };
  if (value.is_object()) {
    mark(value, 0);
  } else if (value.is_array()) {
    for (std::size_t k = 0; k < value.size(); ++k) mark(value[k], k);
  }
  auto reply = handle_value(handler, value);
  if (!reply) return std::nullopt;
  if (rewrite) {
    if (reply->is_array()) {
      for (auto& r : *reply) rewrite_response(r, rewrite);
    } else {
      rewrite_response(*reply, rewrite);
    }
  }
  std::string out = dump(*reply);
  for (const auto& [ph, raw] : swaps) {
    for (std::size_t pos = out.find(ph); pos != std::string::npos; pos = out.find(ph, pos + raw.size()))
      out.replace(pos, ph.size(), raw);
  }
  return out;
}

}  // namespace jsonrpc
