#pragma once
// A paper layout: its page setup and the entities of its paper space.
#include <cstdint>
#include <optional>
#include <string>

#include "doc/page_setup.hpp"
#include "doc/store.hpp"
#include "doc/view_records.hpp"

namespace doc {

struct PaperLayout {
  PageSetup page_setup;
  std::string name;
  EntityStore entities;
  std::optional<std::string> ucs_name;
  std::uint32_t tab_order = 0;
  std::optional<LayoutLimits> limits;

  // The default page setup, an empty paper space and no UCS.
  static PaperLayout new_(std::string name, std::uint32_t tab_order);
};

}  // namespace doc
