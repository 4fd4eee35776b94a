#include "platform/display/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/screen.h"

// SDL keeps some allocations of its own until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libX11\n"; }

namespace shdial::display {
namespace {

// The window on SDL's dummy video driver: no screen needed, events are pushed by the test.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    window_ = OpenWindowDisplay(ScreenlessDriver::kAccept);
    ASSERT_NE(window_, nullptr);
  }

  static void PushKey(SDL_Keycode key, uint16_t mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }

  static void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
  }

  static void PushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }

  std::unique_ptr<Display> window_;
};

TEST_F(WindowTest, KeysAndTypedTextReachTheProgramAndClosingEndsIt) {
  PushKey(SDLK_F5);
  PushText("\xC3\xA4");  // ä
  PushKey(SDLK_RETURN, KMOD_LCTRL);
  PushKey(SDLK_RETURN, KMOD_LALT);  // full screen, not a key
  PushText("\xE2\x82\xAC");         // the euro sign: not in the code page, dropped
  PushKey(SDLK_PAGEDOWN, KMOD_RCTRL);
  std::vector<uint8_t> keys;
  const int code = RunOnDisplay(*window_, [&] {
    screen::Write("waiting");
    while (keys.size() < 6) keys.push_back(keyboard::ReadKey());
    PushQuit();  // the window's close button
    keyboard::ReadKey();
    ADD_FAILURE() << "the close did not end the program";
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(keys, (std::vector<uint8_t>{0, 63, 0x84, 10, 0, 118}));
}

TEST_F(WindowTest, AnEndWithAMessageWaitsForAKey) {
  testing::internal::CaptureStderr();
  const uint32_t start = SDL_GetTicks();
  PushText(" ");  // typed ahead: read by the program
  const int code = RunOnDisplay(*window_, [] {
    keyboard::ReadKey();
    PushKey(SDLK_ESCAPE);  // the key that closes the message
    RunError(2);
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 2\n");
  EXPECT_EQ(code, 2);
  EXPECT_LT(SDL_GetTicks() - start, 900u);  // not the farewell's second: the key ended it
}

TEST_F(WindowTest, ANormalEndKeepsTheLastScreenAboutASecond) {
  const uint32_t start = SDL_GetTicks();
  const int code = RunOnDisplay(*window_, [] { screen::Write("       Good bye"); });
  EXPECT_EQ(code, 0);
  EXPECT_GE(SDL_GetTicks() - start, 950u);
  EXPECT_LT(SDL_GetTicks() - start, 3000u);
}

}  // namespace
}  // namespace shdial::display
