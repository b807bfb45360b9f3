#include "engine/cmd/transform/draworder.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "engine/transform_apply.hpp"

namespace engine::draworder {

namespace {

std::optional<std::string_view> space_key(const transform::WorkSpace& w) {
  return w.layout ? std::optional<std::string_view>(*w.layout) : std::nullopt;
}

bool in_category(const doc::EntityKind& k, Annotations which) {
  const bool text = std::holds_alternative<doc::Text>(k) || std::holds_alternative<doc::MText>(k);
  const bool dim = std::holds_alternative<doc::Dimension>(k);
  const bool leader = std::holds_alternative<doc::Leader>(k) || std::holds_alternative<doc::MLeader>(k);
  switch (which) {
    case Annotations::Text: return text;
    case Annotations::Dimensions: return dim;
    case Annotations::Leaders: return leader;
    case Annotations::All: return text || dim || leader;
  }
  return false;
}

template <class Keep>
std::vector<doc::Handle> collect(const Session& s, Keep keep) {
  std::vector<doc::Handle> out;
  const OpenDocument* d = s.current();
  if (d == nullptr) return out;
  const doc::EntityStore* store = d->drawing->space(space_key(transform::work_space(s)));
  if (store == nullptr) return out;
  for (const auto& e : *store)
    if (keep(e->kind)) out.push_back(e->handle);
  return out;
}

}  // namespace

CmdResult<std::uint64_t> apply(Session& s, const std::vector<doc::Handle>& targets, Order order,
                               const std::vector<doc::Handle>& references) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::EntityStore* store = (*dr)->space_mut(space_key(transform::work_space(s)));
  if (store == nullptr) return 0;
  std::unordered_map<doc::Handle, std::size_t> position;
  std::size_t i = 0;
  for (const auto& e : *store) position.emplace(e->handle, i++);
  using Placed = std::pair<std::size_t, std::uint64_t>;
  std::vector<Placed> t;
  for (const doc::Handle h : targets)
    if (auto it = position.find(h); it != position.end()) t.emplace_back(it->second, h.value);
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  std::unordered_set<std::uint64_t> is_target;
  for (const auto& p : t) is_target.insert(p.second);
  std::vector<Placed> refs;
  for (const doc::Handle h : references)
    if (auto it = position.find(h); it != position.end() && !is_target.contains(h.value)) refs.emplace_back(it->second, h.value);
  if ((order == Order::Above || order == Order::Under) && refs.empty())
    return std::unexpected(CommandError::message("no reference objects"));
  switch (order) {
    case Order::Front:
      for (const auto& p : t) store->move_to_back(doc::Handle(p.second));
      break;
    case Order::Back:
      for (auto it = t.rbegin(); it != t.rend(); ++it) store->move_to_front(doc::Handle(it->second));
      break;
    case Order::Above: {
      doc::Handle anchor(std::max_element(refs.begin(), refs.end())->second);
      for (const auto& p : t) {
        store->move_next_to(doc::Handle(p.second), anchor, true);
        anchor = doc::Handle(p.second);
      }
      break;
    }
    case Order::Under: {
      const doc::Handle anchor(std::min_element(refs.begin(), refs.end())->second);
      for (const auto& p : t) store->move_next_to(doc::Handle(p.second), anchor, false);
      break;
    }
  }
  return t.size();
}

CmdResult<nlohmann::ordered_json> bring_annotations_to_front(Session& s, Annotations which) {
  if (s.current() == nullptr) return std::unexpected(CommandError::no_document());
  const auto hs = collect(s, [&](const doc::EntityKind& k) { return in_category(k, which); });
  auto n = apply(s, hs, Order::Front, {});
  if (!n) return std::unexpected(n.error());
  return nlohmann::ordered_json{{"moved", *n}, {"message", fmt::format("{} object(s) brought to front.", *n)}};
}

CmdResult<nlohmann::ordered_json> hatches_to_back(Session& s) {
  if (s.current() == nullptr) return std::unexpected(CommandError::no_document());
  const auto hs = collect(s, [](const doc::EntityKind& k) { return std::holds_alternative<doc::Hatch>(k); });
  auto n = apply(s, hs, Order::Back, {});
  if (!n) return std::unexpected(n.error());
  return nlohmann::ordered_json{{"moved", *n}, {"message", fmt::format("{} hatch object(s) sent to back.", *n)}};
}

}  // namespace engine::draworder
