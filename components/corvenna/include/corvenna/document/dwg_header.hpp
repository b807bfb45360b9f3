#pragma once
// The header variables of a library document: every variable a file holds, in file order, with its
// groups; the handle seed and the code page are read through typed accessors.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvenna/document/record_data.hpp"

namespace corvenna {

struct DwgSummaryInfo {
  std::string title, subject, author, keywords, comments, last_saved_by, revision_number, hyperlink_base;
  std::vector<std::pair<std::string, std::string>> custom_properties;
};

class DwgHeader {
 public:
  struct Variable {
    std::string name;  // with its "$"
    DxfTags values;
  };

  // A new header: code page "ANSI_1252", HANDSEED 1.
  DwgHeader();

  Handle handseed = 1;
  DwgSummaryInfo summary;

  const Variable* find(std::string_view name) const;
  // Replaces the variable's groups, or appends the variable.
  void set(std::string_view name, DxfTags values);
  std::optional<std::string> text(std::string_view name) const;
  std::optional<Handle> handle(std::string_view name) const;
  std::string code_page() const;
  const std::vector<Variable>& variables() const { return vars_; }

 private:
  std::vector<Variable> vars_;
};

}  // namespace corvenna
