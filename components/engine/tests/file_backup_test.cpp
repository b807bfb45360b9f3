// Backup copies before a save replaces a drawing file, and the export operation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "engine/base64.hpp"
#include "engine/cmd/file_backup.hpp"
#include "engine/cmd/file_commands.hpp"
#include "engine/session.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using ::testing::HasSubstr;

constexpr std::string_view kWholeDxf = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";

struct Folder {
  fs::path path;
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "vellmore-bak-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hooks whose save writes a whole DXF text.
void saving_hooks() {
  FileHooks h;
  h.load = [](std::string_view, std::string_view) -> std::expected<doc::Drawing, std::string> {
    return doc::Drawing::new_();
  };
  h.save = [](const doc::Drawing&, std::string_view, const SaveRequest&) -> std::expected<std::string, std::string> {
    return std::string(kWholeDxf);
  };
  install_file_hooks(std::move(h));
}

TEST(Backups, Names) {
  EXPECT_EQ(backup_path("d/PLAN.DWG"), fs::path("d/PLAN.BAK"));
  EXPECT_EQ(backup_path("plan.Dwg"), fs::path("plan.Bak"));
  EXPECT_EQ(backup_path("plan.dxf"), fs::path("plan.dxf.bak"));
  EXPECT_EQ(backup_path("plan.dwt"), fs::path("plan.dwt.bak"));
  EXPECT_EQ(backup_path("plan"), fs::path("plan.bak"));
}

TEST(Backups, WhatLooksLikeAWholeDrawing) {
  EXPECT_TRUE(looks_like_drawing(kWholeDxf));
  EXPECT_TRUE(looks_like_drawing("999\ncomment\n0\nsection\n"));
  EXPECT_FALSE(looks_like_drawing("hello\n"));
  EXPECT_TRUE(looks_whole(kWholeDxf, kWholeDxf.size(), kWholeDxf));
  EXPECT_TRUE(looks_whole(kWholeDxf, 0, "  0\nEOF\n\n"));
  EXPECT_FALSE(looks_whole(kWholeDxf, 0, "  0\nENDSEC\n"));
  const std::string short_dwg = "AC1032" + std::string(194, '\0');
  EXPECT_TRUE(looks_like_drawing(short_dwg));
  EXPECT_FALSE(looks_whole(short_dwg, short_dwg.size(), short_dwg));
  EXPECT_TRUE(looks_whole("AC1021", 4096, ""));  // cannot be checked: counts as whole
}

TEST(Backups, SavingOverADrawingKeepsTheOldOne) {
  saving_hooks();
  Folder f;
  std::ofstream(f.path / "a.dxf", std::ios::binary) << "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n";
  Session s;
  ASSERT_TRUE(s.run_command("open", json{{"path", (f.path / "a.dxf").string()}}));
  ASSERT_TRUE(s.run_command("qsave", json::object()));
  EXPECT_THAT(read(f.path / "a.dxf.bak"), HasSubstr("HEADER"));
  EXPECT_EQ(read(f.path / "a.dxf"), kWholeDxf);
  // A cut-short file never replaces a good backup.
  std::ofstream(f.path / "a.dxf", std::ios::binary) << "  0\nSECTION\n  2\nBROKEN\n";
  ASSERT_TRUE(s.run_command("qsave", json::object()));
  EXPECT_THAT(read(f.path / "a.dxf.bak"), HasSubstr("HEADER"));
  set_backups_enabled(false);
  ASSERT_TRUE(s.run_command("saveas", json{{"path", (f.path / "b.dxf").string()}}));
  ASSERT_TRUE(s.run_command("qsave", json::object()));
  EXPECT_FALSE(fs::exists(f.path / "b.dxf.bak"));
  set_backups_enabled(true);
}

// A save closes an open undo group: the steps before it undo as one.
TEST(Backups, SaveClosesAnOpenUndoGroup) {
  saving_hooks();
  Folder f;
  Session s;
  new_document(s, false);
  ASSERT_TRUE(s.run_command("undo", json{{"mode", "begin"}}));
  for (double x : {0.0, 5.0})
    ASSERT_TRUE(s.run_command("line", json{{"points", json::array({json::array({x, 0}), json::array({x + 1, 1})})}}));
  ASSERT_TRUE(s.current()->undo_group.has_value());
  ASSERT_TRUE(s.run_command("saveas", json{{"path", (f.path / "g.dxf").string()}}));
  EXPECT_FALSE(s.current()->undo_group.has_value());
  ASSERT_EQ(s.current()->undo.size(), 1u);
  EXPECT_EQ(s.current()->undo.back().label, "Group");
}

TEST(Backups, SaveIntoNewFoldersSaysSo) {
  saving_hooks();
  Folder f;
  Session s;
  new_document(s, false);
  auto r = s.run_command("saveas", json{{"path", (f.path / "x" / "y" / "p.dxf").string()}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["createdFolder"], (f.path / "x").string());
  EXPECT_THAT(s.history.back(), HasSubstr("which did not exist. Check the path if you did not mean to."));
  EXPECT_EQ(s.current()->title, "p.dxf");
  EXPECT_FALSE(s.current()->dirty());
  ASSERT_TRUE(s.run_command("saveas", json{{"path", (f.path / "r2000.dxf").string()}, {"version", 2000}}));
  EXPECT_EQ(s.current()->drawing->header.text_or("ACADVER", ""), "AC1015");
  EXPECT_FALSE(s.current()->dirty());  // the new version is what was saved
}

TEST(Export, FormatPathAndData) {
  saving_hooks();
  Folder f;
  Session s;
  new_document(s, false);
  auto data = s.run_command("export", json{{"format", " ..PNG"}});
  ASSERT_TRUE(data) << data.error().fmt();
  EXPECT_EQ((*data)["format"], "png");
  EXPECT_EQ(b64_decode((*data)["data"].get<std::string>()), std::string(kWholeDxf));
  EXPECT_EQ(s.run_command("export", json{{"path", "noext"}}).error().fmt(),
            "invalid parameters for `export`: `format` must be dxf, dwg, svg, png or pdf (or give a `path` with one "
            "of those extensions)");
  auto written = s.run_command("export", json{{"path", (f.path / "a" / "out.DXF").string()}});
  ASSERT_TRUE(written) << written.error().fmt();
  EXPECT_EQ((*written)["format"], "dxf");
  EXPECT_EQ((*written)["createdFolder"], (f.path / "a").string());
  EXPECT_EQ(read(f.path / "a" / "out.DXF"), kWholeDxf);
  EXPECT_EQ(s.run_command("share", json::object()).error().fmt(),
            "SHARE is not available yet: there is no online service to share through; EXPORT or PUBLISH the drawing "
            "and send the file");
  EXPECT_THAT(s.run_command("3dorbit", json::object()).error().fmt(), HasSubstr("Quenlor draws in 2D"));
  EXPECT_THAT(s.run_command("attach", json{{"path", "u.pdf"}}).error().fmt(), HasSubstr("ATTACH is not available yet"));
}

}  // namespace
}  // namespace engine

#include "../src/cmd/file_notices.hpp"

namespace engine {
namespace {

doc::Entity kept(std::uint64_t handle, const char* type, std::vector<doc::RawTag> tags) {
  return doc::Entity{doc::Handle{handle}, {}, doc::Unknown{type, std::move(tags)}};
}

// A 3DSOLID that carries its ACIS text itself, one that names only a data-store record, proxies and a frame.
doc::Drawing drawing_with_kept_records() {
  doc::Drawing d = doc::Drawing::new_();
  d.model.insert(kept(0x31, "3DSOLID", {{100, "AcDbEntity"}, {100, "AcDbModelerGeometry"}, {70, "1"}, {1, "abc"}}));
  d.model.insert(kept(0x32, "3DSOLID", {{100, "AcDbEntity"}, {100, "AcDbModelerGeometry"}, {70, "1"}}));
  d.model.insert(kept(0x33, "Region", {{1, "acis before any marker"}}));
  d.model.insert(kept(0x40, "ACAD_PROXY_ENTITY", {{100, "AcDbEntity"}}));
  d.model.insert(kept(0x41, "ACAD_PROXY_ENTITY", {{100, "AcDbEntity"}}));
  d.model.insert(kept(0x50, "OLE2FRAME", {{100, "AcDbEntity"}}));
  auto raw = std::make_shared<doc::RawDxf>(*d.raw);
  raw->acds_data = {{0, "ACDSRECORD"}, {2, "ASM_Data"}, {320, "32"}, {310, "0A0B"}};
  raw->objects.push_back(doc::KeptObject{"acad_proxy_object", {}, doc::Handle{0x60}});
  d.raw = raw;
  return d;
}

TEST(SaveNotices, WhatEachFileKindCannotKeep) {
  using cmd_detail::NotSavedCounts;
  const doc::Drawing d = drawing_with_kept_records();
  // 2010: solids holding their own ACIS text go into the DWG file; the one without does not.
  EXPECT_EQ(cmd_detail::not_saved_in_dwg(d, 3),
            (NotSavedCounts{{"3DSOLID", 1}, {"ACAD_PROXY_ENTITY", 2}, {"ACAD_PROXY_OBJECT", 1}}));
  // 2018: only the solid with a data-store record is kept.
  EXPECT_EQ(cmd_detail::not_saved_in_dwg(d, 5),
            (NotSavedCounts{{"3DSOLID", 1}, {"ACAD_PROXY_ENTITY", 2}, {"ACAD_PROXY_OBJECT", 1}, {"Region", 1}}));
  EXPECT_EQ(cmd_detail::not_kept_by_dxf2013(d), (NotSavedCounts{{"3DSOLID", 1}, {"Region", 1}}));
  EXPECT_EQ(cmd_detail::not_saved_in_dwg_text({{"ACAD_PROXY_ENTITY", 2}, {"ACAD_PROXY_OBJECT", 1}}),
            "Not saved in the DWG file (its writer can't write these object types yet; DXF keeps them, solids only "
            "when saved as 2010 or earlier): 2 ACAD_PROXY_ENTITY, 1 ACAD_PROXY_OBJECT");
  EXPECT_EQ(cmd_detail::not_saved_in_dwg_text({}), "");
}

// The question before a save, and the counts for blocks and layouts written to files, at each version.
TEST(SaveNotices, WhatASaveWouldLoseBeforeItIsMade) {
  using cmd_detail::NotSavedCounts;
  Session none;
  EXPECT_FALSE(cmd_detail::export_not_saved(none, "a.dwg")) << "no drawing";
  Session s;
  new_document(s, false);
  doc::Drawing d = drawing_with_kept_records();
  const NotSavedCounts dwg2018{{"3DSOLID", 1}, {"ACAD_PROXY_ENTITY", 2}, {"ACAD_PROXY_OBJECT", 1}, {"Region", 1}};
  const NotSavedCounts dwg2010{{"3DSOLID", 1}, {"ACAD_PROXY_ENTITY", 2}, {"ACAD_PROXY_OBJECT", 1}};
  const NotSavedCounts dxf2013{{"3DSOLID", 1}, {"Region", 1}};
  struct Case {
    const char* acadver;  // nullptr: none in the header
    const char* target;
    std::optional<NotSavedCounts> want;
  };
  const Case cases[] = {
      {nullptr, "a.dwg", dwg2018},   {"AC1024", "a.DWT", dwg2010}, {"AC1015", "a.dwg", dwg2010},
      {nullptr, "a.dxf", dxf2013},   {"AC1027", "a.dxf", dxf2013}, {"AC1024", "a.dxf", std::nullopt},
      {nullptr, "a.pdf", std::nullopt}, {nullptr, "a.png", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.acadver ? c.acadver : "-") + " " + c.target);
    if (c.acadver) d.header.set_text("ACADVER", c.acadver);
    else d.header.remove("ACADVER");
    **s.active_document_mut() = d;
    EXPECT_EQ(cmd_detail::export_not_saved(s, c.target), c.want);
  }
  // A drawing's own version, 2018 when it names none; 2000 is not raised here.
  d.header.remove("ACADVER");
  EXPECT_EQ(cmd_detail::not_saved_for_drawing(d), dwg2018);
  d.header.set_text("ACADVER", "AC1015");
  EXPECT_EQ(cmd_detail::not_saved_for_drawing(d), cmd_detail::not_saved_in_dwg(d, 0));
}

TEST(QuickSave, KeepsTheBinaryFormOfTheDrawingsFile) {
  std::vector<bool> asked;
  FileHooks h;
  h.load = [](std::string_view, std::string_view) -> std::expected<doc::Drawing, std::string> {
    return doc::Drawing::new_();
  };
  h.save = [&asked](const doc::Drawing&, std::string_view, const SaveRequest& r) -> std::expected<std::string, std::string> {
    asked.push_back(r.binary);
    return std::string(kWholeDxf);
  };
  install_file_hooks(std::move(h));
  Folder f;
  std::ofstream(f.path / "bin.dxf", std::ios::binary) << std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) << "rest";
  Session s;
  ASSERT_TRUE(s.run_command("open", json{{"path", (f.path / "bin.dxf").string()}}));
  ASSERT_TRUE(s.run_command("qsave", json::object()));
  ASSERT_TRUE(s.run_command("saveas", json{{"path", (f.path / "text.dxf").string()}}));
  ASSERT_TRUE(s.run_command("qsave", json::object()));
  EXPECT_EQ(asked, (std::vector<bool>{true, false, false}));
  saving_hooks();
}

TEST(SaveNotices, ADwgConversionNamesItsLossesOrNothing) {
  doc::Drawing d = drawing_with_kept_records();
  d.header.set_text("ACADVER", "AC1024");
  d.text_styles.push_back(doc::TextStyle{.name = "Narrow", .font = "LiberationSansNarrow.ttf"});
  d.text_styles.push_back(doc::TextStyle{.name = "Sans", .font = "LiberationSans.ttf"});  // has a Windows font
  EXPECT_EQ(dwg_save_losses_notice(d),
            "Not saved in the DWG file (its writer can't write these object types yet; DXF keeps them, solids only "
            "when saved as 2010 or earlier): 1 3DSOLID, 2 ACAD_PROXY_ENTITY, 1 ACAD_PROXY_OBJECT\n"
            "Fonts missing from standard Windows installations, with no Windows replacement: Narrow "
            "(LiberationSansNarrow.ttf).");
  EXPECT_EQ(dwg_save_losses_notice(doc::Drawing::new_()), std::nullopt);
}

TEST(SaveNotices, DxfSavesNameTheSolidsThatNeedAnOlderVersion) {
  saving_hooks();
  Folder f;
  Session s;
  new_document(s, false);
  **s.active_document_mut() = drawing_with_kept_records();
  auto r2018 = s.run_command("saveas", json{{"path", (f.path / "a.dxf").string()}, {"version", 2018}});
  ASSERT_TRUE(r2018) << r2018.error().fmt();
  EXPECT_EQ((*r2018)["notSaved"], (json{{"3DSOLID", 1}, {"Region", 1}}));
  EXPECT_THAT(s.history.back(), HasSubstr("Not saved in the DXF file (2013 and later keep ACIS geometry"));
  auto r2010 = s.run_command("saveas", json{{"path", (f.path / "b.dxf").string()}, {"version", 2010}});
  ASSERT_TRUE(r2010);
  EXPECT_EQ((*r2010)["version"], "2010");
  EXPECT_EQ((*r2010)["binary"], false);
  EXPECT_EQ((*r2010)["portableFonts"], false);
  // Without a version the drawing's own is written and told.
  auto own = s.run_command("saveas", json{{"path", (f.path / "c.dxf").string()}});
  ASSERT_TRUE(own);
  EXPECT_EQ((*own)["version"], "2010");
  EXPECT_FALSE(r2010->contains("notSaved"));
  // Pictures lose nothing of this kind.
  auto png = s.run_command("export", json{{"path", (f.path / "p.png").string()}});
  ASSERT_TRUE(png) << png.error().fmt();
  EXPECT_FALSE(png->contains("notSaved"));
  // The drawing is now a 2010 one: its DXF export keeps the solids.
  auto dxf = s.run_command("export", json{{"path", (f.path / "e.dxf").string()}});
  ASSERT_TRUE(dxf);
  EXPECT_FALSE(dxf->contains("notSaved"));
}

TEST(SaveNotices, FontsMissingFromWindowsAreToldOnceAndListedEachTime) {
  saving_hooks();
  Folder f;
  Session s;
  new_document(s, false);
  auto d = *s.active_document_mut();
  d->text_styles.push_back(doc::TextStyle{.name = "Notes", .font = "LiberationSans-Bold.ttf"});
  d->text_styles.push_back(doc::TextStyle{.name = "XREF1|Notes", .font = "DejaVuSans.ttf"});
  d->text_styles.push_back(doc::TextStyle{.name = "Plain", .font = "arial.ttf"});
  const std::string notice =
      "Fonts missing from standard Windows installations: Notes (LiberationSans-Bold.ttf). SAVEAS with "
      "portableFonts writes Windows fonts for those that have one.";
  auto count_notices = [&] { return std::ranges::count(s.history, notice); };
  for (const char* name : {"a.dxf", "b.dxf"}) {
    auto r = s.run_command("saveas", json{{"path", (f.path / name).string()}});
    ASSERT_TRUE(r) << r.error().fmt();
    EXPECT_EQ((*r)["nonPortableFonts"], json::array({json{{"style", "Notes"}, {"font", "LiberationSans-Bold.ttf"}}}));
  }
  EXPECT_EQ(count_notices(), 1);
  // With Windows fonts written, the style drops out of the list; the file gets them, the drawing keeps its own.
  std::vector<std::string> written_fonts;
  FileHooks h;
  h.load = [](std::string_view, std::string_view) -> std::expected<doc::Drawing, std::string> {
    return doc::Drawing::new_();
  };
  h.save = [&written_fonts](const doc::Drawing& d, std::string_view,
                            const SaveRequest&) -> std::expected<std::string, std::string> {
    for (const auto& st : d.text_styles) written_fonts.push_back(st.font);
    return std::string(kWholeDxf);
  };
  install_file_hooks(std::move(h));
  auto portable = s.run_command("saveas", json{{"path", (f.path / "c.dxf").string()}, {"portableFonts", true}});
  ASSERT_TRUE(portable);
  EXPECT_FALSE(portable->contains("nonPortableFonts"));
  EXPECT_THAT(written_fonts, ::testing::Contains("arialbd.ttf"));
  EXPECT_THAT(written_fonts, ::testing::Not(::testing::Contains("LiberationSans-Bold.ttf")));
  EXPECT_EQ(s.current()->drawing->text_styles[1].font, "LiberationSans-Bold.ttf");
  saving_hooks();
  // A quick save to the drawing's own file says nothing.
  const auto before = s.history.size();
  ASSERT_TRUE(s.run_command("qsave", json::object()));
  EXPECT_EQ(s.history.size(), before);
}

}  // namespace
}  // namespace engine

#include "engine/sysvars.hpp"

namespace engine {
namespace {

TEST(ScriptCommand, TypedItAsksForTheFileAndRunsIt) {
  saving_hooks();
  Folder f;
  Session s;
  new_document(s, false);
  std::ofstream(f.path / "two.scr") << "line\n0,0\n10,0\n\n";
  ASSERT_TRUE(s.submit_typed_line("script"));
  EXPECT_EQ(s.current_prompt()->message, "Enter name of script file");
  ASSERT_TRUE(s.submit_typed_line("  " + (f.path / "two.scr").string() + "  "));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->drawing->model.count(), 1u) << fmt::format("{}", fmt::join(s.history, "\n"));
  // A file that cannot be read: its reason alone, and the command ends.
  ASSERT_TRUE(s.submit_typed_line("script"));
  ASSERT_TRUE(s.submit_typed_line((f.path / "none.scr").string()));
  EXPECT_FALSE(s.active_command);
  EXPECT_THAT(s.history.back(), HasSubstr("none.scr"));
  EXPECT_THAT(s.history.back(), ::testing::Not(HasSubstr("invalid parameters")));
  // An empty answer runs nothing.
  ASSERT_TRUE(s.submit_typed_line("script"));
  ASSERT_TRUE(s.submit_typed_line(""));
  EXPECT_FALSE(s.active_command);
  EXPECT_EQ(s.current()->drawing->model.count(), 1u);
}

TEST(NewDrawing, TheTemplateSettingIsUsedUnlessAMeasurementOrNoTemplateIsAsked) {
  saving_hooks();
  Folder f;
  std::ofstream(f.path / "t.dwt", std::ios::binary) << kWholeDxf;
  Session s;
  ASSERT_TRUE(sysvars::setvar(s, "QNEWTEMPLATE", json((f.path / "t.dwt").string())));
  auto from_setting = s.run_command("new", json::object());
  ASSERT_TRUE(from_setting) << from_setting.error().fmt();
  EXPECT_EQ((*from_setting)["template"], (f.path / "t.dwt").string());
  for (const json& args : {json{{"metric", true}}, json{{"template", "."}}}) {
    auto plain = s.run_command("new", args);
    ASSERT_TRUE(plain) << plain.error().fmt();
    EXPECT_FALSE(plain->contains("template")) << args.dump();
  }
  // A template without a saved view shows its limits.
  FileHooks limits;
  limits.load = [](std::string_view, std::string_view) -> std::expected<doc::Drawing, std::string> {
    doc::Drawing d = doc::Drawing::new_();
    d.header.remove("VIEWCTR");
    d.header.remove("VIEWSIZE");
    d.header.set("LIMMIN", doc::HeaderValue(geom::Vec3{0, 0, 0}));
    d.header.set("LIMMAX", doc::HeaderValue(geom::Vec3{420, 297, 0}));
    return d;
  };
  install_file_hooks(std::move(limits));
  ASSERT_TRUE(s.run_command("new", json::object()));
  const View framed = s.current()->current_view();
  EXPECT_EQ(framed.center.x, 210.0);
  EXPECT_EQ(framed.center.y, 148.5);
  EXPECT_GE(framed.height, 297.0);
  saving_hooks();
  ASSERT_TRUE(sysvars::setvar(s, "QNEWTEMPLATE", json((f.path / "missing.dwt").string())));
  EXPECT_FALSE(s.run_command("new", json::object()));
  ASSERT_TRUE(sysvars::setvar(s, "QNEWTEMPLATE", json("")));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(OpenDrawing, EachExternalReferenceAndImageSaysItWasNotLoaded) {
  FileHooks h;
  h.load = [](std::string_view, std::string_view) -> std::expected<doc::Drawing, std::string> {
    doc::Drawing d = doc::Drawing::new_();
    auto site = doc::Block::new_("Site");
    site.xref_path = "site.dxf";
    d.blocks["Site"] = std::make_shared<doc::Block>(site);
    auto nested = doc::Block::new_("Site|Trees");
    nested.xref_path = "trees.dxf";
    d.blocks["Site|Trees"] = std::make_shared<doc::Block>(nested);
    d.blocks["Door"] = std::make_shared<doc::Block>(doc::Block::new_("Door"));
    doc::Image photo;
    photo.name = "photo";
    photo.path = "photo.png";
    (void)d.add_entity(std::nullopt, {}, photo);
    (void)d.add_entity(std::nullopt, {}, photo);
    return d;
  };
  h.save = [](const doc::Drawing&, std::string_view, const SaveRequest&) -> std::expected<std::string, std::string> {
    return std::string(kWholeDxf);
  };
  install_file_hooks(std::move(h));
  Folder f;
  std::ofstream(f.path / "host.dxf", std::ios::binary) << kWholeDxf;
  Session s;
  ASSERT_TRUE(s.run_command("open", json{{"path", (f.path / "host.dxf").string()}}));
  EXPECT_EQ(std::ranges::count_if(s.history, [](const std::string& l) { return l.starts_with("Xref "); }), 1);
  EXPECT_THAT(s.history, ::testing::Contains("Xref \"Site\" not loaded: loading external references is not available "
                                             "in this build."));
  EXPECT_EQ(std::ranges::count(s.history, "Image photo: raster images are not loaded in this build; its frame is shown."), 1);
}

}  // namespace
}  // namespace engine
