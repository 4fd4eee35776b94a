#include "platform/display/display.h"

#include <iostream>
#include <string>

#include "platform/display/cp437.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace shdial::display {
namespace {

// The rows are searched as one text, so a message that wrapped onto the next row is found too.
bool TextScreenShows(const std::string& message) {
  std::string text;
  for (int row = 1; row <= screen::kRows; ++row) {
    for (int column = 1; column <= screen::kColumns; ++column) {
      text.push_back(static_cast<char>(screen::CellAt(column, row).ch));
    }
  }
  return text.find(message) != std::string::npos;
}

// What the run time does with its last words: on the screen (in text mode, so it can be read)
// and on standard error, there followed by the detail.
void Announce(const std::string& message, const std::string& detail) {
  std::cerr << Cp437ToUtf8(message) << '\n';
  if (!detail.empty()) std::cerr << Cp437ToUtf8(detail) << '\n';
  std::cerr << std::flush;
  if (graphics::InGraphicsMode()) graphics::RestoreTextMode();
  if (!TextScreenShows(message)) {
    if (screen::CursorColumn() != 1) screen::PrintLine();
    screen::PrintLine(message);
  }
}

class Installation {
 public:
  explicit Installation(Display& display) : previous_(Install(&display)) {}
  ~Installation() { Install(previous_); }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

 private:
  Display* previous_;
};

}  // namespace

int RunOnDisplay(Display& display, const std::function<void()>& program) {
  Installation installation(display);
  // The machine starts up fresh for every run.
  screen::ResetScreen();
  graphics::ResetGraphics();
  keyboard::FlushKeyboard();
  ProgramExit end;
  try {
    display.Present();
    program();
  } catch (const ProgramExit& exit) {
    end = exit;
  }
  if (!end.message.empty()) Announce(end.message, end.detail);
  display.ShowFinal(end);
  return end.code;
}

}  // namespace shdial::display
