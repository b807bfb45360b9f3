// The file rows of the catalogue: new, open, close, switch, script and the save options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/base64.hpp"
#include "engine/cmd/file_commands.hpp"
#include "engine/session.hpp"

namespace engine {
namespace {

using json = nlohmann::ordered_json;
using ::testing::HasSubstr;

// Hooks that read any bytes as an empty drawing with one note, and refuse to save.
void fake_hooks() {
  FileHooks h;
  h.load = [](std::string_view bytes, std::string_view) -> std::expected<doc::Drawing, std::string> {
    if (bytes == "bad") return std::unexpected(std::string("not a drawing"));
    doc::Drawing d = doc::Drawing::new_();
    d.notes.push_back("read note");
    return d;
  };
  h.save = [](const doc::Drawing&, std::string_view, const SaveRequest&) -> std::expected<std::string, std::string> {
    return std::unexpected(std::string("no writer"));
  };
  install_file_hooks(std::move(h));
}

TEST(FileCommands, OpenFromDataAndItsFailures) {
  fake_hooks();
  Session s;
  auto r = s.run_command("open", json{{"data", b64_encode("drawing")}});
  ASSERT_TRUE(r) << r.error().fmt();
  EXPECT_EQ((*r)["index"], 0);
  EXPECT_FALSE(r->contains("entities"));
  EXPECT_EQ((*r)["warnings"], json::array({"read note"}));
  EXPECT_EQ(s.current()->title, "Drawing.dxf");
  EXPECT_FALSE(s.current()->path.has_value());
  EXPECT_EQ(s.history.back(), "read note");
  EXPECT_EQ(s.run_command("open", json{{"data", "***"}}).error().fmt(), "invalid parameters for `open`: invalid base64");
  EXPECT_EQ(s.run_command("open", json::object()).error().fmt(),
            "invalid parameters for `open`: `path` or `data` (base64) is required");
  EXPECT_EQ(s.run_command("open", json{{"data", b64_encode("bad")}}).error().fmt(),
            "invalid parameters for `open`: not a drawing");
  EXPECT_EQ(s.documents.size(), 1u);
}

TEST(FileCommands, CloseAndSwitchKeepTheCurrentIndexSound) {
  Session s;
  for (int i = 0; i < 3; ++i) new_document(s, false);
  ASSERT_EQ(s.current_document, 2u);
  ASSERT_TRUE(s.run_command("close", json{{"index", 0}}));
  EXPECT_EQ(s.current_document, 1u);  // the former third drawing stays current
  EXPECT_TRUE(s.run_command("close", json{{"index", -1}}));  // not an index: the current one
  EXPECT_EQ(s.documents.size(), 1u);
  EXPECT_EQ(s.current_document, 0u);
  EXPECT_EQ(s.run_command("document.switch", json{{"index", "0"}}).error().fmt(),
            "invalid parameters for `document.switch`: `index` is required");
  EXPECT_EQ(s.run_command("document.switch", json{{"index", 5}}).error().fmt(),
            "invalid parameters for `document.switch`: no such drawing");
  EXPECT_TRUE(s.run_command("closeall", json::object()));
  EXPECT_TRUE(s.documents.empty());
  EXPECT_EQ(s.run_command("qsave", json::object()).error().fmt(),
            "command `qsave` is not available right now: no drawing open");
}

TEST(FileCommands, NewDrawingsAreMetricOrImperial) {
  Session s;
  auto r = s.run_command("new", json{{"metric", true}});
  ASSERT_TRUE(r);
  EXPECT_THAT((*r)["title"].get<std::string>(), ::testing::StartsWith("Drawing"));
  EXPECT_EQ(s.current()->current_view().height, 297.0);
  EXPECT_EQ(s.run_command("new", json{{"template", 5}}).error().fmt(),
            "invalid parameters for `new`: `template` must be a file path");
}

TEST(FileCommands, ScriptsSkipCommentsAndStopAtTheFirstFailure) {
  Session s;
  new_document(s, false);
  EXPECT_TRUE(run_script(s, "; a comment\r\n  ;another\n"));
  auto r = s.run_command("script", json{{"data", b64_encode("; one\nnosuchcommand\nLINE\n")}});
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().fmt(), HasSubstr("nosuchcommand"));
  auto lines = s.run_command("script", json{{"data", b64_encode("; A\n; B\n")}});
  ASSERT_TRUE(lines);
  EXPECT_EQ((*lines)["lines"], 2);
}

TEST(FileCommands, SaveOptionsAreCheckedBeforeAnythingIsWritten) {
  fake_hooks();
  Session s;
  new_document(s, false);
  EXPECT_EQ(s.run_command("saveas", json{{"path", "x.dxf"}, {"version", "1999"}}).error().fmt(),
            "invalid parameters for `saveas`: unknown version `1999` (use 2000, 2004, 2007, 2010, 2013, 2018)");
  EXPECT_EQ(s.run_command("saveas", json{{"path", "x.dxf"}, {"binary", "yes"}}).error().fmt(),
            "invalid parameters for `saveas`: `binary` must be true or false");
  EXPECT_EQ(s.run_command("saveas", json{{"path", "x.dwg"}, {"binary", true}}).error().fmt(),
            "invalid parameters for `saveas`: binary applies to DXF files only");
  EXPECT_EQ(s.run_command("saveas", json{{"path", "x.dxf"}, {"version", "R2000"}}).error().fmt(),
            "invalid parameters for `saveas`: no writer");
  EXPECT_THAT(s.run_command("qsave", json::object()).error().fmt(), HasSubstr("drawing has no file name yet; use saveas {path}"));
  EXPECT_TRUE(s.current()->path == std::nullopt);
}

TEST(FileCommands, InterfaceOpenRoad) {
  fake_hooks();
  EXPECT_EQ(load_drawing_file("bad\xff.dxf").error().fmt(),
            "invalid parameters for `open`: bad\xEF\xBF\xBD.dxf: the file name is not valid Unicode, so Quenlor "
            "can't save back to it");
  EXPECT_THAT(load_drawing_file("/no/such/file.dxf").error().fmt(), HasSubstr("No such file or directory"));
  Session s;
  LoadedDrawing loaded{doc::Drawing::new_(), "dir/plan.dxf", std::string("dir/plan.dxf"), false};
  auto r = add_loaded_drawing(s, std::move(loaded));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["entities"], 0);
  EXPECT_EQ(s.current()->title, "plan.dxf");
  EXPECT_EQ(s.current()->path, "dir/plan.dxf");
}

TEST(Base64, RoundTripAndRefusals) {
  for (const std::string& s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x10", 3)})
    EXPECT_EQ(b64_decode(b64_encode(s)), s);
  EXPECT_EQ(b64_encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(b64_decode("Zm9v YmFy"), std::nullopt);
  EXPECT_EQ(b64_decode("Zg="), std::nullopt);
  EXPECT_EQ(b64_decode("Z=g="), std::nullopt);
}

}  // namespace
}  // namespace engine
