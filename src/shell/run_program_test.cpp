// The program from start to farewell on the headless display, driven by key scripts.
#include "shell/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "host/headless.h"
#include "pc/click_targets.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "shell/screens.h"
#include "shell/year_cells.h"
#include "testing/scratch_directory.h"

namespace shdial {
namespace {

namespace fs = std::filesystem;
using host::RunScript;
using host::ScriptResult;
using host::Snapshot;

std::string CellsText(const Snapshot& s, int column, int row, int width) {
  std::string text;
  for (int c = column; c < column + width; ++c) text += static_cast<char>(s.CellAt(c, row).ch);
  return text;
}

// The blinking bar that stands under a digit cell of the year entry.
bool BarUnder(const Snapshot& s, int cell) {
  const screen::Cell& c = s.CellAt(kCellColumns[cell - 1], 14);
  return CellsText(s, kCellColumns[cell - 1], 14, 9) == std::string(9, '\xDB') &&
         c.foreground == 14 && c.blink;
}

int BarCount(const Snapshot& s) {
  int bars = 0;
  for (int cell = 1; cell <= 5; ++cell) bars += BarUnder(s, cell) ? 1 : 0;
  return bars;
}

// Row 1 of the big digits: the "1" starts with a lower half block, "9" and "0" with full blocks.
bool FieldShows(const Snapshot& s, const std::string& digits) {
  static const std::string kTopRows[] = {
      std::string(9, '\xDB'),  std::string("  \xDC\xDB\xDB\xDB   "),
      std::string(9, '\xDB'),  std::string(9, '\xDB'),
      "\xDB\xDB     \xDB\xDB", std::string(9, '\xDB'),
      std::string(9, '\xDB'),  std::string(9, '\xDB'),
      std::string(9, '\xDB'),  std::string(9, '\xDB'),
  };
  // Row 4 tells 0, 1 and 7 from the rest.
  for (int cell = 1; cell <= 4; ++cell) {
    const std::string top = CellsText(s, kCellColumns[cell - 1], 8, 9);
    const char d = cell <= static_cast<int>(digits.size()) ? digits[cell - 1] : ' ';
    if (d == ' ') {
      if (top != std::string(9, ' ')) return false;
    } else if (top != kTopRows[d - '0']) {
      return false;
    }
  }
  return true;
}

bool IsYearEntry(const Snapshot& s) {
  return !s.graphics && s.CellAt(3, 5).background == 1 && s.CellAt(1, 5).background == 3;
}

// The list screen of the eclipses of a year: the first entry highlighted, and one of the entries
// of that year (the first may fall in the December before).
bool IsEclipseListOf(const Snapshot& s, const std::string& year) {
  if (s.graphics || s.CellAt(16, 7).background != 13) return false;
  for (int row = 7; row <= 19; row += 2) {
    const std::string entry = CellsText(s, 16, row, 44);
    if (entry.starts_with("Shadowdial of ") &&
        entry.find("  " + year + "  ") != std::string::npos) {
      return true;
    }
  }
  return false;
}

bool IsFarewell(const Snapshot& s) {
  return CellsText(s, 45, 2, 15) == "       Good bye" && s.CellAt(52, 2).foreground == 15 &&
         CellsText(s, 10, 3, 52) == Banner()[0];
}

class RunProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream("SHDIAL.CFG", std::ios::binary)
        << "PLACE=TARNWIESEN\r\nLONGITUDE=8.00EL\r\nLATITUDE=47.00NB\r\nZONE=1\r\n";
  }
  static ScriptResult Run(std::string_view keys) {
    return RunScript(keys, [] { RunProgram(); });
  }

  ScratchDirectory scratch_{"run_program_test"};
};

TEST_F(RunProgramTest, TitleScreenShowsBannerVersionAndCredit) {
  const ScriptResult r = Run("");
  EXPECT_EQ(r.exit_code, display::kScriptRanOut);
  ASSERT_EQ(r.snapshots.size(), 2u);  // the wait, and the end
  const Snapshot& title = r.snapshots[0];
  for (int i = 0; i < kBannerLines; ++i) {
    EXPECT_EQ(CellsText(title, 13, 5 + i, static_cast<int>(Banner()[i].size())), Banner()[i]);
  }
  EXPECT_EQ(CellsText(title, 52, 17, 12), "VERSION 1.6E");
  EXPECT_EQ(title.CellAt(52, 17).foreground, 13);
  EXPECT_EQ(title.CellAt(13, 5).foreground, 10);
  EXPECT_EQ(title.CellAt(13, 5).background, 0);
  EXPECT_NE(title.rows[23].find("SHADOWDIAL"), std::string::npos);
  EXPECT_EQ(title.CellAt(9, 24).foreground, 11);
  EXPECT_EQ(title.CellAt(1, 10).background, 3);  // the frame
  EXPECT_FALSE(title.cursor_visible);
}

// The database library's memo scratch file goes at every end: the farewell, or the window
// closed on the title or the year entry; a stale one of an earlier run goes with it.
TEST_F(RunProgramTest, MemoScratchFileIsRemovedAtEveryEnd) {
  for (const char* keys : {"", "x", "x96{Enter}{Enter}{Esc}"}) {
    std::ofstream("MEMO.TMP", std::ios::binary) << "left by a run that was killed";
    Run(keys);
    EXPECT_FALSE(fs::exists("MEMO.TMP")) << keys;
  }
}

TEST_F(RunProgramTest, FirstYearPromptShowsNineteenWithTheBarUnderTheThirdCell) {
  const ScriptResult r = Run("x");
  ASSERT_EQ(r.snapshots.size(), 3u);
  const Snapshot& entry = r.snapshots[1];
  EXPECT_TRUE(IsYearEntry(entry));
  EXPECT_TRUE(FieldShows(entry, "19"));
  EXPECT_TRUE(BarUnder(entry, 3));
  EXPECT_EQ(BarCount(entry), 1);
  EXPECT_FALSE(entry.cursor_visible);
}

TEST_F(RunProgramTest, YearsOutsideTheRangeAreAskedAgainWithABlankField) {
  // Each key is handed over at a wait, after that wait's snapshot: snapshot n shows the screen
  // after key n, counting the title's key as key 1; the last one is taken at the end.
  const ScriptResult r =
      Run("x{Backspace}{Backspace}1799{Enter}2301{Enter}1800{Enter}{Enter}{Esc}");
  EXPECT_EQ(r.exit_code, 0);
  const auto& s = r.snapshots;
  ASSERT_EQ(s.size(), 21u);
  const Snapshot& after_1799 = s[8];
  EXPECT_TRUE(IsYearEntry(after_1799));
  EXPECT_TRUE(FieldShows(after_1799, ""));
  EXPECT_TRUE(BarUnder(after_1799, 1));
  EXPECT_EQ(BarCount(after_1799), 1);
  const Snapshot& after_2301 = s[13];
  EXPECT_TRUE(FieldShows(after_2301, ""));
  EXPECT_TRUE(BarUnder(after_2301, 1));
  EXPECT_TRUE(IsEclipseListOf(s[18], "1800"));
  EXPECT_TRUE(IsFarewell(s.back()));
}

TEST_F(RunProgramTest, BoundaryYearsAreTaken) {
  for (const char* year : {"1800", "2300"}) {
    const ScriptResult r =
        Run(std::string("x{Backspace}{Backspace}") + year + "{Enter}{Enter}{Esc}");
    EXPECT_EQ(r.exit_code, 0) << year;
    EXPECT_FALSE(r.script_ran_out) << year;
    ASSERT_EQ(r.snapshots.size(), 11u) << year;
    EXPECT_TRUE(IsEclipseListOf(r.snapshots[8], year));
    EXPECT_TRUE(IsFarewell(r.Last())) << year;
  }
}

TEST_F(RunProgramTest, FifthDigitAndEarlyEnterAreIgnored) {
  // "19" + "8" + Enter (three digits: nothing) + "4" + "5" (fifth: nothing) + Enter.
  const ScriptResult r = Run("x8{Enter}45{Enter}{Enter}{Esc}");
  EXPECT_EQ(r.exit_code, 0);
  const auto& s = r.snapshots;
  ASSERT_EQ(s.size(), 9u);
  EXPECT_TRUE(FieldShows(s[3], "198"));  // after the early Enter
  EXPECT_TRUE(BarUnder(s[3], 4));
  EXPECT_TRUE(FieldShows(s[5], "1984"));  // after the fifth digit
  EXPECT_EQ(BarCount(s[5]), 0);
  EXPECT_TRUE(IsEclipseListOf(s[6], "1984"));
  EXPECT_TRUE(IsFarewell(s.back()));
}

TEST_F(RunProgramTest, BackspaceOnAnEmptyFieldDoesNothing) {
  const ScriptResult r = Run("x{Backspace}{Backspace}{Backspace}");
  const auto& s = r.snapshots;
  ASSERT_EQ(s.size(), 6u);
  EXPECT_TRUE(FieldShows(s[3], ""));
  EXPECT_TRUE(BarUnder(s[3], 1));
  EXPECT_EQ(CellsText(s[4], 1, 14, 80), CellsText(s[3], 1, 14, 80));
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(s[4].CellAt(column, 14), s[3].CellAt(column, 14)) << column;
  }
}

TEST_F(RunProgramTest, KeysTypedAheadOfTheYearEntryAreDropped) {
  // Keys in the buffer when the title ends: "2000" and Enter would be a valid year.
  const ScriptResult r = RunScript("", [] {
    for (char c : std::string("2000\r")) keyboard::PushChar(static_cast<uint8_t>(c));
    RunProgram();
  });
  EXPECT_EQ(r.exit_code, display::kScriptRanOut);
  ASSERT_EQ(r.snapshots.size(), 2u);  // the title's wait ended at once
  EXPECT_TRUE(IsYearEntry(r.snapshots[0]));
  EXPECT_TRUE(FieldShows(r.snapshots[0], "19"));
  EXPECT_TRUE(BarUnder(r.snapshots[0], 3));
}

TEST_F(RunProgramTest, FarewellScreenAndExitCodeZero) {
  const ScriptResult r = Run("x96{Enter}{Enter}{Esc}");
  EXPECT_EQ(r.exit_code, 0);
  const Snapshot& end = r.Last();
  EXPECT_TRUE(IsFarewell(end));
  for (int i = 0; i < kBannerLines; ++i) {
    EXPECT_EQ(CellsText(end, 10, 3 + i, static_cast<int>(Banner()[i].size())), Banner()[i]);
  }
  EXPECT_EQ(end.CellAt(49, 15).foreground, 13);  // the version line
  EXPECT_EQ(end.cursor_column, 1);
  EXPECT_EQ(end.cursor_row, 16);
  EXPECT_TRUE(end.cursor_visible);  // the start-up shape is back
  EXPECT_EQ(end.CellAt(40, 20).background, 0);
}

TEST_F(RunProgramTest, AdaptersOtherThanEgaAndVgaEndAfterTheChoiceWithTheFarewell) {
  for (int adapter : {graphics::kCga, graphics::kHercules, graphics::kEga64K, graphics::kMonoEga}) {
    const ScriptResult r = RunScript("x96{Enter}{Down}{Enter}", [adapter] {
      graphics::SetEmulatedAdapter(adapter);
      RunProgram();
    });
    EXPECT_EQ(r.exit_code, 0) << adapter;
    EXPECT_FALSE(r.script_ran_out) << adapter;
    ASSERT_EQ(r.snapshots.size(), 7u) << adapter;
    EXPECT_TRUE(IsEclipseListOf(r.snapshots[4], "1996"));
    EXPECT_FALSE(r.Last().graphics);
    EXPECT_TRUE(IsFarewell(r.Last())) << adapter;
    EXPECT_TRUE(r.Last().cursor_visible);
  }
}

TEST_F(RunProgramTest, EgaAndVgaShowTheViewAndEscapeSaysGoodBye) {
  for (int adapter : {graphics::kVga, graphics::kEga}) {
    const ScriptResult r = RunScript("x96{Enter}{Enter}{Esc}", [adapter] {
      graphics::SetEmulatedAdapter(adapter);
      RunProgram();
    });
    EXPECT_EQ(r.exit_code, 0) << adapter;
    ASSERT_EQ(r.snapshots.size(), 7u) << adapter;
    const Snapshot& view = r.snapshots[5];
    EXPECT_TRUE(view.graphics) << adapter;
    EXPECT_EQ(view.width, 640);
    EXPECT_EQ(view.height, 350);
    EXPECT_EQ(view.palette[1], (graphics::Rgb{32, 32, 81}));  // the views' sky
    EXPECT_FALSE(r.Last().graphics);
    EXPECT_TRUE(IsFarewell(r.Last())) << adapter;
  }
}

TEST_F(RunProgramTest, F9InTheViewAsksForAnotherYearStartingWithNineteen) {
  const ScriptResult r = Run("x96{Enter}{Enter}{F9}{Backspace}{Backspace}2000{Enter}{Enter}{Esc}");
  EXPECT_EQ(r.exit_code, 0);
  const auto& s = r.snapshots;
  ASSERT_EQ(s.size(), 16u);
  EXPECT_TRUE(s[5].graphics);
  EXPECT_TRUE(IsYearEntry(s[6]));
  EXPECT_TRUE(FieldShows(s[6], "19"));
  EXPECT_TRUE(BarUnder(s[6], 3));
  EXPECT_EQ(BarCount(s[6]), 1);
  EXPECT_TRUE(IsEclipseListOf(s[13], "2000"));
  EXPECT_TRUE(s[14].graphics);
  EXPECT_TRUE(IsFarewell(s.back()));
}

TEST_F(RunProgramTest, MissingConfigurationIsRuntimeErrorTwo) {
  fs::remove("SHDIAL.CFG");
  testing::internal::CaptureStderr();
  const ScriptResult r = Run("x");
  // A user who started it from a terminal reads there what to fix.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Runtime error 2\nSHDIAL.CFG: file not found\n");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_FALSE(r.script_ran_out);
  EXPECT_NE(r.Last().Text().find("Runtime error 2"), std::string::npos);
}

// The program's screens say what a click means as they draw; the window asks them. A script that
// runs out leaves the machine on the screen it waited at.
TEST_F(RunProgramTest, TheMouseFindsItsKeysOnTheProgramsOwnScreens) {
  using Codes = std::vector<uint8_t>;
  const auto cell = [](int column, int row) { return std::pair{column * 8 - 4, row * 16 - 8}; };
  Run("");  // the title: a click anywhere goes on
  for (const auto& [x, y] : {std::pair{320, 200}, {0, 0}, {639, 399}}) {
    EXPECT_EQ(click_targets::KeysForClick(x, y, 1), Codes{keyboard::kEnter}) << x << "," << y;
    EXPECT_EQ(click_targets::KeysForClick(x, y, 2), Codes{keyboard::kEnter}) << x << "," << y;
  }
  Run("x");  // the year entry after it takes no clicks
  EXPECT_EQ(click_targets::KeysForClick(320, 200, 1), Codes{});

  Run("x00{Enter}");  // the eclipse list of 1900
  auto [x, y] = cell(20, 9);
  EXPECT_EQ(click_targets::KeysForClick(x, y, 1), Codes{'2'});
  EXPECT_EQ(click_targets::KeysForClick(x, y, 2), (Codes{'2', keyboard::kEnter}));
  std::tie(x, y) = cell(20, 8);
  EXPECT_EQ(click_targets::KeysForClick(x, y, 1), Codes{});

  Run("x00{Enter}{Enter}");  // the view
  struct Case {
    int x, y;
    Codes codes;
  };
  const Case view[] = {
      {500, 53, {0, 59}},  {500, 89, {0, 62}},  {500, 107, {0, 63}}, {500, 119, {0, 64}},
      {500, 131, {0, 65}}, {585, 143, {0, 66}}, {500, 155, {0, 67}}, {540, 167, {0, 68}},
      {540, 182, {27}},    {500, 198, {}},      {300, 150, {}},      {500, 224, {}},
  };
  for (const Case& c : view) {
    EXPECT_EQ(click_targets::KeysForClick(c.x, c.y, 1), c.codes) << c.x << "," << c.y;
  }
  EXPECT_EQ(click_targets::KeysForWheel(1), (Codes{0, keyboard::kLeft}));

  Run("x00{Enter}{Enter}{F7}");  // the big picture
  EXPECT_EQ(click_targets::KeysForClick(460, 328, 1), Codes{27});
  EXPECT_EQ(click_targets::KeysForClick(560, 328, 1), (Codes{0, 65}));
  EXPECT_EQ(click_targets::KeysForClick(500, 107, 1), Codes{});  // no menu here
  EXPECT_EQ(click_targets::KeysForWheel(-1), (Codes{0, keyboard::kRight}));

  // The world map covers the diagram only: the menu beside it still shows, and its keys end
  // the map and then act in the view, as typed ones do.
  Run("x00{Enter}{Enter}{F10}");
  EXPECT_EQ(click_targets::KeysForClick(300, 268, 1), Codes{});  // "Press Enter to continue"
  EXPECT_EQ(click_targets::KeysForClick(500, 155, 1), (Codes{0, 67}));
}

}  // namespace
}  // namespace shdial
