// The OBJECTS section: the named object dictionary, groups and layouts.
#include "io/dxf_write_doc.hpp"

namespace io::dxf_write {

namespace {

void dictionary(TagWriter& w, std::string_view handle, std::string_view owner,
                const std::vector<std::pair<std::string, std::string>>& entries) {
  w.push_text(0, "DICTIONARY");
  w.push_text(5, handle);
  if (owner != "0") w.push_brace_group("ACAD_REACTORS", 330, {std::string(owner)});
  w.push_text(330, owner);
  w.push_text(100, "AcDbDictionary");
  // Every dictionary keeps its entries when cloned (the cloning flag as the CAD files write it).
  w.push_int(281, 1);
  for (const auto& [name, h] : entries) {
    w.push_text(3, name);
    w.push_text(350, h);
  }
}

const char* const kAreas[] = {"display", "extents", "limits", "layout", "window"};

void plot_settings(TagWriter& w, const doc::PageSetup& p) {
  w.push_text(100, "AcDbPlotSettings");
  w.push_text(1, "");
  w.push_text(2, p.device);
  w.push_text(4, p.paper);
  w.push_text(6, "");
  for (int i = 0; i < 4; ++i) w.push_real(40 + i, p.margins_mm[static_cast<std::size_t>(i)]);
  double a = p.width_mm, b = p.height_mm;
  std::int64_t rotation = p.landscape ? 1 : 0;
  // A setup that never had a paper size keeps none: the default size is not written as if chosen.
  doc::PageSetup defaults = doc::PageSetup::default_();
  if (!p.paper_as_written && a == defaults.width_mm && b == defaults.height_mm) a = b = 0.0;
  if (p.paper_as_written) {
    a = p.paper_as_written->width;
    b = p.paper_as_written->height;
    rotation = p.paper_as_written->rotation;
  }
  w.push_real(44, a);
  w.push_real(45, b);
  w.push_real(46, 0.0);
  w.push_real(47, 0.0);
  w.push_real(48, p.plot_window[0]);
  w.push_real(49, p.plot_window[1]);
  w.push_real(140, p.plot_window[2]);
  w.push_real(141, p.plot_window[3]);
  w.push_real(142, p.scale);
  w.push_real(143, 1.0);
  std::int64_t flags = (p.show_plot_styles ? 2 : 0) | (p.center ? 4 : 0) | (p.scale_to_fit ? 16 : 0) |
                       (p.lineweights ? 128 : 0);
  w.push_int(70, flags);
  w.push_int(72, p.paper_mm.value_or(true) ? 1 : 0);
  w.push_int(73, rotation);
  std::int64_t area = 3;
  for (int i = 0; i < 5; ++i)
    if (p.plot_area == kAreas[i]) area = i;
  w.push_int(74, area);
  w.push_text(7, p.plot_style_table);
  w.push_int(75, p.scale_to_fit ? 0 : 16);
  w.push_real(147, p.scale);
  if (p.image_origin) {
    w.push_real(148, p.image_origin->x);
    w.push_real(149, p.image_origin->y);
  }
}

void layout_object(TagWriter& w, std::string_view handle, std::string_view dict, const std::string& name,
                   std::uint32_t tab, const doc::PaperLayout* paper, std::string_view record) {
  w.push_text(0, "LAYOUT");
  w.push_text(5, handle);
  w.push_brace_group("ACAD_REACTORS", 330, {std::string(dict)});
  w.push_text(330, dict);
  plot_settings(w, paper ? paper->page_setup : doc::PageSetup::default_());
  w.push_text(100, "AcDbLayout");
  w.push_text(1, name);
  w.push_int(70, 1);
  w.push_int(71, tab);
  doc::LayoutLimits lim{{0.0, 0.0}, {12.0, 9.0}};
  if (paper && paper->limits) lim = *paper->limits;
  w.push_point2(10, lim.min.x, lim.min.y);
  w.push_point2(11, lim.max.x, lim.max.y);
  w.push_point3(12, {});
  w.push_point3(14, {});
  w.push_point3(15, {});
  w.push_real(146, 0.0);
  w.push_point3(13, {});
  w.push_point3(16, {1.0, 0.0, 0.0});
  w.push_point3(17, {0.0, 1.0, 0.0});
  w.push_int(76, 0);
  // The reader takes the last 330 of the record as the layout's block record.
  w.push_text(330, record);
  if (paper && !paper->page_setup.paper_mm) {
    // "Not given" paper units have no plot-settings value of their own.
    w.push_text(1001, "VELLMORE");
    w.push_text(1000, "PSUNITS");
    w.push_text(1002, "{");
    w.push_int(1070, 0);
    w.push_text(1002, "}");
  }
}

}  // namespace

void write_objects(TagWriter& w, const doc::Drawing& d, const WriteContext& ctx, const BlockPlan& plan) {
  w.push_text(0, "SECTION");
  w.push_text(2, "OBJECTS");
  std::vector<PrivateRecord> records = private_records(w, d);
  std::vector<std::pair<std::string, std::string>> root{{"ACAD_GROUP", plan.group_dictionary}};
  const ImageObjects& images = ctx.images;
  if (!images.definitions.empty()) root.emplace_back("ACAD_IMAGE_DICT", images.dictionary);
  if (!images.definitions.empty()) root.emplace_back("ACAD_IMAGE_VARS", images.variables);
  root.emplace_back("ACAD_LAYOUT", plan.layout_dictionary);
  root.emplace_back("ACAD_MLINESTYLE", ctx.mline_styles.dictionary);
  if (!ctx.scales.dictionary.empty()) root.emplace_back("ACAD_SCALELIST", ctx.scales.dictionary);
  for (const PrivateRecord& r : records) root.emplace_back(r.name, r.handle);
  dictionary(w, plan.root_dictionary, "0", root);
  for (DxfTags more : {write_image_objects(images, plan.root_dictionary),
                       write_mline_style_objects(d.mline_styles, ctx.mline_styles, plan.root_dictionary),
                       ctx.scales.dictionary.empty()
                           ? DxfTags{}
                           : write_scale_objects(d.anno_scales, ctx.scales, plan.root_dictionary)})
    w.tags.insert(w.tags.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  std::vector<std::pair<std::string, std::string>> groups;
  for (const doc::ObjectGroup& g : d.groups) groups.emplace_back(g.name, w.alloc_handle());
  dictionary(w, plan.group_dictionary, plan.root_dictionary, groups);
  for (std::size_t i = 0; i < d.groups.size(); ++i) {
    const doc::ObjectGroup& g = d.groups[i];
    w.push_text(0, "GROUP");
    w.push_text(5, groups[i].second);
    w.push_brace_group("ACAD_REACTORS", 330, {plan.group_dictionary});
    w.push_text(330, plan.group_dictionary);
    w.push_text(100, "AcDbGroup");
    w.push_text(300, g.description);
    w.push_int(70, g.name.starts_with('*') ? 1 : 0);
    w.push_int(71, g.selectable ? 1 : 0);
    // Every member stays a member, whatever its kind: the handles are written as the drawing holds them.
    for (doc::Handle h : g.members) w.push_handle(340, h);
  }
  std::vector<std::pair<std::string, std::string>> layouts{{"Model", plan.blocks[0].layout}};
  for (const PlannedBlock& b : plan.blocks)
    if (b.paper) layouts.emplace_back(b.paper->name, b.layout);
  dictionary(w, plan.layout_dictionary, plan.root_dictionary, layouts);
  layout_object(w, plan.blocks[0].layout, plan.layout_dictionary, "Model", 0, nullptr, plan.blocks[0].record);
  for (const PlannedBlock& b : plan.blocks)
    if (b.paper) layout_object(w, b.layout, plan.layout_dictionary, b.paper->name, b.paper->tab_order, b.paper, b.record);
  for (const PlannedBlock& b : plan.blocks) {
    if (b.sort_table.empty()) continue;
    dictionary(w, b.sort_dictionary, b.record, {{"ACAD_SORTENTS", b.sort_table}});
    w.push_text(0, "SORTENTSTABLE");
    w.push_text(5, b.sort_table);
    w.push_brace_group("ACAD_REACTORS", 330, {b.sort_dictionary});
    w.push_text(330, b.sort_dictionary);
    w.push_text(100, "AcDbSortentsTable");
    w.push_text(330, b.record);
    for (const auto& [entity, sort] : b.sort) {
      w.push_handle(331, entity);
      w.push_handle(5, sort);
    }
  }
  for (const PrivateRecord& r : records) write_private_record(w, r, plan.root_dictionary);
  w.push_text(0, "ENDSEC");
}

}  // namespace io::dxf_write
