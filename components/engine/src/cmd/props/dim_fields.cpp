// The fields of a dimension style as the property sheet names, groups and types them.
#include <array>

#include "engine/cmd/props/display.hpp"

namespace engine::props {

namespace {

using T = DimFieldType;

constexpr DimChoice kArcSymbol[] = {{0, "Before text"}, {1, "Above text"}, {2, "None"}};
constexpr DimChoice kTextFill[] = {{0, "None"}, {1, "Background"}, {2, "Color"}};
constexpr DimChoice kTextJust[] = {
    {0, "Centered"}, {1, "At Ext Line 1"}, {2, "At Ext Line 2"}, {3, "Over Ext Line 1"}, {4, "Over Ext Line 2"}};
constexpr DimChoice kTextAbove[] = {{0, "Centered"}, {1, "Above"}, {2, "Outside"}, {3, "JIS"}, {4, "Below"}};
constexpr DimChoice kFit[] = {{0, "Text and arrows"}, {1, "Arrows"}, {2, "Text"}, {3, "Best fit"}};
constexpr DimChoice kTextMove[] = {
    {0, "Keep dim line with text"}, {1, "Move text, add leader"}, {2, "Move text, no leader"}};
constexpr DimChoice kLinearUnit[] = {{1, "Scientific"},    {2, "Decimal"},    {3, "Engineering"},
                                     {4, "Architectural"}, {5, "Fractional"}, {6, "Windows desktop"}};
constexpr DimChoice kFractionFormat[] = {{0, "Horizontal stacking"}, {1, "Diagonal stacking"}, {2, "Not stacked"}};
constexpr DimChoice kAngularUnit[] = {
    {0, "Decimal degrees"}, {1, "Degrees Minutes Seconds"}, {2, "Gradians"}, {3, "Radians"}};
constexpr DimChoice kAltUnit[] = {{1, "Scientific"},    {2, "Decimal"},           {3, "Engineering"},
                                  {4, "Architectural stacked"}, {5, "Fractional stacked"}, {6, "Architectural"},
                                  {7, "Fractional"},    {8, "Windows desktop"}};
constexpr DimChoice kTolJust[] = {{0, "Bottom"}, {1, "Middle"}, {2, "Top"}};

constexpr std::string_view kLines = "Lines & Arrows";
constexpr std::string_view kText = "Text";
constexpr std::string_view kFitG = "Fit";
constexpr std::string_view kPrimary = "Primary Units";
constexpr std::string_view kAlt = "Alternate Units";
constexpr std::string_view kTol = "Tolerances";

constexpr DimStyleField f(T type, std::string_view group, std::string_view key, std::string_view label,
                          bool shown = true) {
  return {type, {}, key, group, label, shown};
}
constexpr DimStyleField c(std::span<const DimChoice> choices, std::string_view group, std::string_view key,
                          std::string_view label) {
  return {T::Choice, choices, key, group, label, true};
}

constexpr std::array<DimStyleField, 69> kFields = {{
    f(T::Arrowhead, kLines, "arrowBlock1", "Arrow 1"),
    f(T::Arrowhead, kLines, "arrowBlock2", "Arrow 2"),
    f(T::Arrowhead, kLines, "arrowBlock", "Arrowheads", false),
    f(T::Distance, kLines, "arrowSize", "Arrow size"),
    f(T::Distance, kLines, "tickSize", "Tick size"),
    f(T::Color, kLines, "dimLineColor", "Dim line color"),
    f(T::Linetype, kLines, "dimLinetype", "Dim line linetype"),
    f(T::Lineweight, kLines, "dimLineweight", "Dim line lineweight"),
    f(T::Distance, kLines, "dimLineExtend", "Dim line ext"),
    f(T::OnOff, kLines, "suppressDim1", "Hide dim line 1"),
    f(T::OnOff, kLines, "suppressDim2", "Hide dim line 2"),
    f(T::Color, kLines, "extLineColor", "Ext line color"),
    f(T::Linetype, kLines, "extLinetype1", "Ext line 1 linetype"),
    f(T::Linetype, kLines, "extLinetype2", "Ext line 2 linetype"),
    f(T::Lineweight, kLines, "extLineweight", "Ext line lineweight"),
    f(T::Distance, kLines, "extExtend", "Ext line ext"),
    f(T::Distance, kLines, "extOffset", "Ext line offset"),
    f(T::OnOff, kLines, "fixedExt", "Ext line fixed"),
    f(T::Distance, kLines, "fixedExtLength", "Ext line length"),
    f(T::OnOff, kLines, "suppressExt1", "Hide ext line 1"),
    f(T::OnOff, kLines, "suppressExt2", "Hide ext line 2"),
    f(T::Distance, kLines, "centerMark", "Center mark size"),
    f(T::Angle, kLines, "jogAngle", "Jog angle"),
    c(kArcSymbol, kLines, "arcSymbol", "Arc length symbol"),
    f(T::Arrowhead, kLines, "leaderArrowBlock", "Leader arrow", false),
    f(T::Distance, kLines, "baselineSpacing", "Baseline spacing", false),
    c(kTextFill, kText, "textFill", "Fill color"),
    f(T::Color, kText, "textFillColor", "Fill color (when Color)"),
    f(T::Color, kText, "textColor", "Text color"),
    f(T::Distance, kText, "textHeight", "Text height"),
    f(T::Distance, kText, "textGap", "Text offset"),
    f(T::OnOff, kText, "textOutsideHorizontal", "Text outside align"),
    c(kTextJust, kText, "textJust", "Text pos hor"),
    c(kTextAbove, kText, "textAbove", "Text pos vert"),
    f(T::TextStyle, kText, "textStyle", "Text style"),
    f(T::OnOff, kText, "textInsideHorizontal", "Text inside align"),
    f(T::Number, kText, "textVerticalPos", "Text vertical position", false),
    f(T::OnOff, kFitG, "forceLineInside", "Dim line forced"),
    f(T::OnOff, kFitG, "suppressOutsideArrows", "Suppress arrows"),
    f(T::Number, kFitG, "scale", "Dim scale overall"),
    c(kFit, kFitG, "fit", "Fit"),
    f(T::OnOff, kFitG, "textInside", "Text inside"),
    c(kTextMove, kFitG, "textMove", "Text movement"),
    f(T::DecimalSeparator, kPrimary, "decimalSeparator", "Decimal separator"),
    f(T::Distance, kPrimary, "round", "Dim roundoff"),
    f(T::Number, kPrimary, "linearFactor", "Dim scale linear"),
    c(kLinearUnit, kPrimary, "linearUnit", "Dim units"),
    f(T::Precision, kPrimary, "decimals", "Precision"),
    c(kFractionFormat, kPrimary, "fractionFormat", "Fraction format"),
    c(kAngularUnit, kPrimary, "angularUnit", "Angle format"),
    f(T::Precision, kPrimary, "angularDecimals", "Angle precision"),
    f(T::Number, kPrimary, "post", "Prefix and suffix", false),
    f(T::Number, kPrimary, "zeroSuppression", "Zero suppression", false),
    f(T::Number, kPrimary, "angularZeroSuppression", "Angular zero suppression", false),
    f(T::OnOff, kAlt, "alt", "Alt enabled"),
    c(kAltUnit, kAlt, "altUnit", "Alt format"),
    f(T::Precision, kAlt, "altDecimals", "Alt precision"),
    f(T::Number, kAlt, "altFactor", "Alt scale factor"),
    f(T::Number, kAlt, "altRound", "Alt round"),
    f(T::Number, kAlt, "altPost", "Alt prefix and suffix", false),
    f(T::Number, kAlt, "altZeroSuppression", "Alt zero suppression", false),
    f(T::OnOff, kTol, "tolerance", "Tolerances"),
    f(T::OnOff, kTol, "limits", "Limits"),
    f(T::Number, kTol, "tolPlus", "Upper tolerance"),
    f(T::Number, kTol, "tolMinus", "Lower tolerance"),
    f(T::Precision, kTol, "tolDecimals", "Tolerance precision"),
    f(T::Number, kTol, "tolScale", "Tolerance height"),
    c(kTolJust, kTol, "tolJust", "Tolerance pos vert"),
    f(T::Number, kTol, "tolZeroSuppression", "Tolerance zero suppression", false),
}};

}  // namespace

std::span<const DimStyleField> dim_style_fields() { return kFields; }

const DimStyleField* dim_style_field(std::string_view key) {
  for (const auto& x : kFields)
    if (x.key == key) return &x;
  return nullptr;
}

}  // namespace engine::props
