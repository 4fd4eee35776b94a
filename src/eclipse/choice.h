// The eclipse list on the text screen, the choice of one entry with the keyboard, and the chosen
// eclipse handed to the views.
#pragma once

#include "eclipse/eclipse_list.h"

namespace shdial {

// Entry i (1..7) stands at column 16, row 5 + 2i.
inline constexpr int kEntryColumn = 16;
inline constexpr int EntryRow(int entry) { return 5 + 2 * entry; }
inline constexpr int kNormalText = 15, kNormalBackground = 9;         // white on light blue
inline constexpr int kHighlightText = 14, kHighlightBackground = 13;  // yellow on light magenta

// Writes the entries of a list and keeps one of them highlighted.
class EclipseListScreen {
 public:
  explicit EclipseListScreen(const EclipseList& list) : list_(list) {}

  // The whole screen: frame, title and every entry in the normal colours; nothing highlighted.
  void Draw();
  // Writes entry n highlighted, then the one highlighted before in the normal colours.
  void HighlightEntry(int n);
  int highlighted() const { return highlighted_; }

 private:
  void WriteEntry(int n, int text_colour, int background);

  const EclipseList& list_;
  int highlighted_ = 0;  // none yet
};

// Shows the list (count 1..7) and returns the number of the entry chosen with Enter. Space and
// cursor down (or "P") move to the next entry, cursor up (or "H") to the one before, both
// wrapping around; a digit 1..count selects that entry. There is no way out without a choice.
int ChooseEclipse(const EclipseList& list);

// The entry's greatest eclipse in UT to the whole minute (the seconds dropped), and its u.
ChosenEclipse MakeChosenEclipse(const EclipseEntry& entry);

}  // namespace shdial
