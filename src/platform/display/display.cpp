#include "platform/display/display.h"

#include <iostream>
#include <string>

#include "platform/display/cp437.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace shdial::display {
namespace {

Display* installed = nullptr;

bool TextScreenShows(const std::string& message) {
  for (int row = 1; row <= screen::kRows; ++row) {
    std::string line;
    for (int column = 1; column <= screen::kColumns; ++column) {
      line.push_back(static_cast<char>(screen::CellAt(column, row).ch));
    }
    if (line.find(message) != std::string::npos) return true;
  }
  return false;
}

// What the run time does with its last words: on the screen (in text mode, so it can be read)
// and on standard error, there followed by the detail.
void Announce(const std::string& message, const std::string& detail) {
  std::cerr << Cp437ToUtf8(message) << '\n';
  if (!detail.empty()) std::cerr << Cp437ToUtf8(detail) << '\n';
  std::cerr << std::flush;
  if (graphics::InGraphicsMode()) graphics::RestoreCrtMode();
  if (!TextScreenShows(message)) {
    if (screen::WhereX() != 1) screen::WriteLn();
    screen::WriteLn(message);
  }
}

class Installation {
 public:
  explicit Installation(Display& display) : previous_(installed) { installed = &display; }
  ~Installation() { installed = previous_; }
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

Display* Installed() { return installed; }

void PresentNow() {
  if (installed != nullptr) installed->Present();
}

}  // namespace shdial::display
