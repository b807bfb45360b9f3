#pragma once
// The words SAT text shows where SAB stores logicals and enumerations: the reader's naming passes
// and the writer's reverse lookup.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvenna/acis/acis_model.hpp"

namespace corvenna::acis::sab_words {

bool utf8_valid(std::string_view s);
// The text of a value as the word passes see it (braces of Raw 15/16 included).
std::optional<std::string> text_of(const AcisValue& v);

void name_logicals(std::string_view type_name, std::vector<AcisValue>& values);
void name_curve_enums(std::vector<AcisValue>& values);
void name_spline_values(std::string_view type_name, std::vector<AcisValue>& values);

// True side, false side or not a logical word.
std::optional<bool> logical_of_word(std::string_view word);
// The enumeration value of a word ("full" 0, "closed" 1...), none when it is no enumeration word.
std::optional<std::uint32_t> enum_of_word(std::string_view word);

}  // namespace corvenna::acis::sab_words
