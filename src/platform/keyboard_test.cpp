#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/program.h"

namespace shdial::keyboard {
namespace {

TEST(KeyboardTest, QueueGivesCharactersAndExtendedKeysInOrder) {
  FlushKeyboard();
  PushChar('a');
  PushExtended(kF1);
  PushChar(kEnter);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), kF1);
  EXPECT_EQ(ReadKey(), kEnter);
  EXPECT_FALSE(KeyPressed());
  EXPECT_TRUE(QueueEmpty());
}

TEST(KeyboardTest, FlushDropsEverythingTypedAhead) {
  PushChar('1');
  PushExtended(kUp);
  FlushKeyboard();
  EXPECT_FALSE(KeyPressed());
}

TEST(KeyboardTest, WithoutADisplayAnEmptyQueueEndsTheRun) {
  FlushKeyboard();
  try {
    ReadKey();
    FAIL() << "ReadKey returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 124);
  }
  PushChar('x');
  WaitForKey();  // returns at once and leaves the key
  EXPECT_EQ(ReadKey(), 'x');
}

}  // namespace
}  // namespace shdial::keyboard
