#include "host/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/window_layout.h"
#include "pc/click_targets.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "pc/program.h"
#include "pc/screen.h"
#include "testing/png_reading.h"
#include "testing/scratch_directory.h"

namespace shdial::host {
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

  static SDL_Window* ProgramWindow() {
    SDL_Window* window = nullptr;
    for (uint32_t id = 1; id < 16 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
    return window;
  }

  // Where pixel (x, y) of the frame on show lies in the window.
  static SDL_Point WindowPoint(int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(ProgramWindow(), &w, &h);
    const PictureRect p = FitPicture(w, h);
    const int frame_w = graphics::InGraphicsMode() ? graphics::PageWidth() : 640;
    const int frame_h = graphics::InGraphicsMode() ? graphics::PageHeight() : 400;
    return {p.x + (2 * x + 1) * p.w / (2 * frame_w), p.y + (2 * y + 1) * p.h / (2 * frame_h)};
  }

  static void PushClick(int x, int y, uint8_t clicks = 1, uint8_t button = SDL_BUTTON_LEFT) {
    const SDL_Point at = WindowPoint(x, y);
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = button;
    event.button.state = SDL_PRESSED;
    event.button.clicks = clicks;
    event.button.x = at.x;
    event.button.y = at.y;
    SDL_PushEvent(&event);
  }

  static void PushWheel(int y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = direction;
    SDL_PushEvent(&event);
  }

  static void PushMotion() {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&event);
  }

  static void EnterGraphics() {
    int driver = graphics::kAutoDetect, mode = 0;
    graphics::Open(&driver, &mode, "");
    graphics::SetMode(graphics::kMode350);
  }

  // Reads codes until the queue is empty after the pending events are taken in.
  static std::vector<uint8_t> KeysNow() {
    std::vector<uint8_t> keys;
    while (keyboard::KeyWaiting()) keys.push_back(keyboard::TakeKeyCode());
    return keys;
  }

  std::unique_ptr<display::Display> window_;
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
    screen::Print("waiting");
    while (keys.size() < 6) keys.push_back(keyboard::TakeKeyCode());
    PushQuit();  // the window's close button
    keyboard::TakeKeyCode();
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
    keyboard::TakeKeyCode();
    PushKey(SDLK_ESCAPE);  // the key that closes the message
    EndWithRunTimeError(2);
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 2\n");
  EXPECT_EQ(code, 2);
  EXPECT_LT(SDL_GetTicks() - start, 900u);  // not the farewell's second: the key ended it
}

TEST_F(WindowTest, ANormalEndKeepsTheLastScreenAboutASecond) {
  const uint32_t start = SDL_GetTicks();
  const int code = RunOnDisplay(*window_, [] { screen::Print("       Good bye"); });
  EXPECT_EQ(code, 0);
  EXPECT_GE(SDL_GetTicks() - start, 950u);
  EXPECT_LT(SDL_GetTicks() - start, 3000u);
}

// The window places a click on the frame and types what the screen on show has said it means.
TEST_F(WindowTest, ClicksAndTheWheelActAsTheKeysTheScreenShows) {
  std::vector<std::vector<uint8_t>> got;
  RunOnDisplay(*window_, [&] {
    EnterGraphics();
    click_targets::OnPage({492, 104, 603, 111}, {0, 63});
    click_targets::OnPage({488, 179, 563, 186}, {27});
    click_targets::WheelOnPage({0, 75}, {0, 77});
    PushClick(500, 107);
    PushClick(530, 182);
    PushClick(530, 182, 1, SDL_BUTTON_RIGHT);  // only the left button clicks
    PushClick(100, 100);                       // nothing there
    got.push_back(KeysNow());
    PushWheel(1);
    PushWheel(-1);
    PushWheel(1, SDL_MOUSEWHEEL_FLIPPED);  // "natural" scrolling: the same way for the user
    got.push_back(KeysNow());

    graphics::RestoreTextMode();
    click_targets::OnText({16, 9, 59, 9}, {'2'}, {'2', 13});
    PushClick(20 * 8, 8 * 16 + 4);
    PushClick(20 * 8, 8 * 16 + 4, 2);  // the second press of a double click
    PushWheel(1);                      // no wheel in the list
    got.push_back(KeysNow());
  });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (std::vector<uint8_t>{0, 63, 27}));
  EXPECT_EQ(got[1], (std::vector<uint8_t>{0, 75, 0, 77, 0, 77}));
  EXPECT_EQ(got[2], (std::vector<uint8_t>{'2', '2', 13}));
}

TEST_F(WindowTest, ThePointerHidesWhileTypingAndShowsWhenTheMouseMoves) {
  std::vector<int> shown;
  RunOnDisplay(*window_, [&] {
    PushMotion();
    KeysNow();
    shown.push_back(SDL_ShowCursor(SDL_QUERY));
    PushText("a");
    KeysNow();
    shown.push_back(SDL_ShowCursor(SDL_QUERY));
    PushMotion();
    KeysNow();
    shown.push_back(SDL_ShowCursor(SDL_QUERY));
    PushKey(SDLK_F1);
    KeysNow();
    shown.push_back(SDL_ShowCursor(SDL_QUERY));
  });
  EXPECT_EQ(shown, (std::vector<int>{SDL_ENABLE, SDL_DISABLE, SDL_ENABLE, SDL_DISABLE}));
}

TEST_F(WindowTest, PrintScreenAndF12SaveThePictureAtItsOwnSizeAndNeverReachTheProgram) {
  ScratchDirectory dir("window_test");
  std::ofstream("SHDIAL01.PNG") << "someone's picture";
  std::vector<uint8_t> keys;
  graphics::Rgb sky, yellow;
  RunOnDisplay(*window_, [&] {
    EnterGraphics();
    graphics::SetPaletteColour(1, 8, 8, 20);
    sky = graphics::ShownColour(1);
    yellow = graphics::ShownColour(14);
    graphics::SetFill(graphics::kFillSolid, 1);
    graphics::FillBox(0, 0, 639, 349);
    graphics::PlotPixel(639, 349, 14);
    PushKey(SDLK_PRINTSCREEN);
    PushText("x");
    keys = KeysNow();
    graphics::RestoreTextMode();
    screen::Print("A");
    PushKey(SDLK_F12);
    keys.push_back(keyboard::KeyWaiting());
  });
  EXPECT_EQ(keys, (std::vector<uint8_t>{'x', 0}));
  std::ifstream mine("SHDIAL01.PNG");
  std::string text;
  std::getline(mine, text);
  EXPECT_EQ(text, "someone's picture");  // never written over

  int w = 0, h = 0;
  std::vector<uint8_t> rgb = ReadPngAsRgb("SHDIAL02.PNG", &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 350);
  EXPECT_EQ((graphics::Rgb{rgb[0], rgb[1], rgb[2]}), sky);  // the palette as set
  EXPECT_EQ((graphics::Rgb{rgb.end()[-3], rgb.end()[-2], rgb.end()[-1]}), yellow);

  rgb = ReadPngAsRgb("SHDIAL03.PNG", &w, &h);  // the text screen at its cell size
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 400);
  EXPECT_FALSE(std::filesystem::exists("SHDIAL04.PNG"));
}

// The title tells of each screenshot while the program goes on, and is the program's name again
// after a few seconds even while the program only waits for a key.
TEST_F(WindowTest, TheTitleSaysForAFewSecondsWhereAScreenshotWentOrWhyNot) {
  ScratchDirectory dir("window_test");
  std::vector<std::string> titles;
  uint32_t second_shot = 0, back = 0;
  testing::internal::CaptureStderr();
  RunOnDisplay(*window_, [&] {
    titles.push_back(SDL_GetWindowTitle(ProgramWindow()));
    screen::Print("A");
    PushKey(SDLK_F12);
    KeysNow();
    titles.push_back(SDL_GetWindowTitle(ProgramWindow()));
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove("../gone");
    PushKey(SDLK_PRINTSCREEN);
    KeysNow();
    second_shot = SDL_GetTicks();
    titles.push_back(SDL_GetWindowTitle(ProgramWindow()));
    // Keys that come a second and 3.3 seconds after the second screenshot, while the program
    // waits.
    const auto key_after = [](uint32_t ms) {
      SDL_AddTimer(
          ms,
          [](uint32_t, void*) -> uint32_t {
            PushText("k");
            return 0;
          },
          nullptr);
    };
    key_after(1000);
    keyboard::TakeKeyCode();
    titles.push_back(SDL_GetWindowTitle(ProgramWindow()));
    key_after(2300);
    keyboard::TakeKeyCode();
    back = SDL_GetTicks() - second_shot;
    titles.push_back(SDL_GetWindowTitle(ProgramWindow()));
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shdial: the screenshot could not be saved\n");
  EXPECT_EQ(titles,
            (std::vector<std::string>{
                "SHADOWDIAL", "SHADOWDIAL - screenshot saved as SHDIAL01.PNG",
                "SHADOWDIAL - screenshot not saved as SHDIAL01.PNG: No such file or directory",
                "SHADOWDIAL - screenshot not saved as SHDIAL01.PNG: No such file or directory",
                "SHADOWDIAL"}));
  EXPECT_GT(back, 3000u);  // past the message's few seconds
}

TEST_F(WindowTest, AnimationFramesComeAtThePacesOfThePcButKeysAndOtherScreensDoNotWait) {
  uint32_t animation = 0, stopped = 0, by_hand = 0;
  RunOnDisplay(*window_, [&] {
    EnterGraphics();
    // Five frames with no key read between them: four waits of an eighth of a second.
    uint32_t start = SDL_GetTicks();
    for (int frame = 1; frame <= 5; ++frame) graphics::ShowPage(frame % 2);
    animation = SDL_GetTicks() - start;
    // A key typed during the animation: the frames go on at once, and the program sees it.
    PushKey(SDLK_a, KMOD_LCTRL);
    start = SDL_GetTicks();
    for (int frame = 1; frame <= 5; ++frame) graphics::ShowPage(frame % 2);
    stopped = SDL_GetTicks() - start;
    KeysNow();
    // Stepping by hand: every frame follows a key.
    start = SDL_GetTicks();
    for (int frame = 1; frame <= 5; ++frame) {
      PushKey(SDLK_LEFT);
      keyboard::TakeKeyCode();
      keyboard::TakeKeyCode();
      graphics::ShowPage(frame % 2);
    }
    by_hand = SDL_GetTicks() - start;
  });
  // Every flip also waits for the display's next refresh (a sixtieth of a second here), which
  // the bounds allow for; held frames would take 500 ms.
  EXPECT_GE(animation, 4 * 125u - 10);
  EXPECT_LT(animation, 5 * 125u + 150);
  EXPECT_LT(stopped, 300u);
  EXPECT_LT(by_hand, 300u);
}

TEST(WindowWithoutDisplayTest, EndsAtOnceWithAClearMessage) {
  for (const char* driver : {"offscreen", "dummy"}) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenWindowDisplay(), nullptr) << driver;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "shdial: no display found; start it from a desktop session\n");
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "no-such-driver");
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenWindowDisplay(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "shdial: no display found; start it from a desktop session\n");
}

}  // namespace
}  // namespace shdial::host
