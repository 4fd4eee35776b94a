#include "shell/year_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/keyboard.h"
#include "pc/program.h"
#include "pc/screen.h"
#include "shell/year_cells.h"

namespace shdial {
namespace {

// Cells of one screen row as the table writes them: "#" full, "=" lower half, "^" upper half,
// "." space.
std::string Pattern(int column, int row, int width) {
  std::string text;
  for (int c = column; c < column + width; ++c) {
    switch (screen::CellAt(c, row).ch) {
      case 0xDB:
        text += '#';
        break;
      case 0xDC:
        text += '=';
        break;
      case 0xDF:
        text += '^';
        break;
      case ' ':
        text += '.';
        break;
      default:
        text += '?';
        break;
    }
  }
  return text;
}

std::string Glyph(int cell, int rows = 7) {
  std::string glyph;
  for (int row = 8; row < 8 + rows; ++row) glyph += Pattern(kCellColumns[cell - 1], row, 9) + "/";
  return glyph;
}

bool BarUnder(int cell) {
  const screen::Cell& c = screen::CellAt(kCellColumns[cell - 1], 14);
  return Pattern(kCellColumns[cell - 1], 14, 9) == "#########" && c.foreground == 14 && c.blink;
}

class YearEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    screen::ResetScreen();
    keyboard::FlushKeyboard();
    screen::SetBackground(1);
    screen::Clear();
  }
  void TearDown() override { keyboard::FlushKeyboard(); }

  void Type(const std::string& keys) {
    for (char c : keys) keyboard::PushChar(static_cast<uint8_t>(c));
  }
  // Runs the entry until it takes a year, or until the typed keys run out (then -1).
  int Enter(bool& first_entry) {
    try {
      return EnterYear(first_entry);
    } catch (const ProgramExit&) {
      return -1;
    }
  }
};

TEST_F(YearEntryTest, DigitsAreDrawnAsTheGlyphTableGives) {
  screen::SetForeground(14);
  ShowBigDigits("0123");
  EXPECT_EQ(Glyph(1), "#########/##.....##/##.....##/##.....##/##.....##/##.....##/#########/");
  EXPECT_EQ(Glyph(2), "..=###.../....##.../....##.../....##.../....##.../....##.../..######./");
  EXPECT_EQ(Glyph(3), "#########/^^.....##/.......##/#########/##......./##.....==/#########/");
  EXPECT_EQ(Glyph(4), "#########/.......##/.......##/#########/.......##/.......##/#########/");
  ShowBigDigits("4567");
  EXPECT_EQ(Glyph(1), "##.....##/##.....##/##.....##/#########/.......##/.......##/.......##/");
  EXPECT_EQ(Glyph(2), "#########/##......./##......./#########/.......##/.......##/#########/");
  EXPECT_EQ(Glyph(3), "#########/##......./##......./#########/##.....##/##.....##/#########/");
  EXPECT_EQ(Glyph(4), "#########/.......##/......##./.....##../....##.../...##..../..##...../");
  ShowBigDigits("8 9");
  EXPECT_EQ(Glyph(1), "#########/##.....##/##.....##/#########/##.....##/##.....##/#########/");
  std::string blank;
  for (int row = 0; row < 7; ++row) blank += "........./";
  EXPECT_EQ(Glyph(2), blank);
  EXPECT_EQ(Glyph(3), "#########/##.....##/##.....##/#########/.......##/.......##/#########/");
  EXPECT_EQ(screen::CellAt(19, 8).foreground, 14);
  EXPECT_EQ(screen::CellAt(19, 8).background, 1);
  EXPECT_EQ(Pattern(18, 8, 1), ".");  // nothing left of the first cell
  EXPECT_EQ(Pattern(19, 15, 9), ".........");
}

TEST_F(YearEntryTest, FirstEntryShowsNineteenWithTheBarUnderTheThirdCell) {
  bool first_entry = true;
  EXPECT_EQ(Enter(first_entry), -1);
  EXPECT_EQ(Glyph(1, 6), "..=###.../....##.../....##.../....##.../....##.../....##.../");
  EXPECT_EQ(Glyph(2, 1), "#########/");
  EXPECT_TRUE(BarUnder(3));
  EXPECT_FALSE(BarUnder(1));
  EXPECT_EQ(screen::CurrentAttribute() & 0x7F, 0x1E);  // yellow on blue once the bar is drawn
}

TEST_F(YearEntryTest, LaterEntryStartsBlankWithTheBarUnderTheFirstCell) {
  screen::SetForeground(14);
  ShowBigDigits("1799");
  bool first_entry = false;
  EXPECT_EQ(Enter(first_entry), -1);
  EXPECT_TRUE(BarUnder(1));
  EXPECT_EQ(Pattern(19, 8, 42), std::string(42, '.'));
  EXPECT_EQ(Pattern(30, 14, 31), std::string(31, '.'));
}

TEST_F(YearEntryTest, ClearsTheFirstEntryFlag) {
  bool first_entry = true;
  Type("96\r");
  EXPECT_EQ(Enter(first_entry), 1996);
  EXPECT_FALSE(first_entry);
}

TEST_F(YearEntryTest, KeysThatAreIgnored) {
  struct Case {
    bool first_entry;
    std::string keys;
    int year;
  };
  const Case cases[] = {
      {true, "845\r", 1984},        // no fifth digit
      {false, "198\r4\r", 1984},    // Enter after three digits
      {false, "\b\b2000\r", 2000},  // Backspace on an empty field
      {false, "20x\x1B \t00\r", 2000},
      {true, std::string("\0K", 2) + "00\r", 1900},  // the left arrow's scan code is a letter
      {true, "\b\b\b2300\r", 2300},
      {false, "0000\r", 0},
      {false, "9999\r", 9999},
  };
  for (const Case& c : cases) {
    SetUp();
    Type(c.keys);
    bool first_entry = c.first_entry;
    EXPECT_EQ(Enter(first_entry), c.year) << c.keys;
  }
}

TEST_F(YearEntryTest, BackspaceBlanksTheCellAndMovesTheBarBack) {
  bool first_entry = true;
  Type("9\b");
  EXPECT_EQ(Enter(first_entry), -1);
  EXPECT_TRUE(BarUnder(3));
  std::string blank;
  for (int row = 0; row < 6; ++row) blank += "........./";
  EXPECT_EQ(Glyph(3, 6), blank);
  // The bar that stood under the fourth cell is covered in the background blue.
  const screen::Cell& old_bar = screen::CellAt(52, 14);
  EXPECT_EQ(old_bar.ch, 0xDB);
  EXPECT_EQ(old_bar.foreground, 1);
  EXPECT_EQ(old_bar.background, 1);
}

TEST_F(YearEntryTest, BackspaceOnAnEmptyFieldDrawsNothing) {
  bool first_entry = false;
  Type("\b");
  EXPECT_EQ(Enter(first_entry), -1);
  EXPECT_TRUE(BarUnder(1));
  EXPECT_EQ(Pattern(8, 14, 11), "...........");
  EXPECT_EQ(Pattern(30, 14, 9), ".........");
}

TEST_F(YearEntryTest, NoBarAfterTheFourthDigit) {
  bool first_entry = true;
  Type("84");
  EXPECT_EQ(Enter(first_entry), -1);
  for (int cell = 1; cell <= 5; ++cell) EXPECT_FALSE(BarUnder(cell)) << cell;
  EXPECT_EQ(Glyph(4), "##.....##/##.....##/##.....##/#########/.......##/.......##/.......##/");
}

}  // namespace
}  // namespace shdial
