#include "views/view_state.h"

#include <gtest/gtest.h>

#include "ephemeris/engine.h"
#include "ephemeris/state.h"

namespace shdial {
namespace {

TEST(ResetViewStateTest, GivesTheStartSettingsAndSelectsTheMoonAlone) {
  ViewState state;
  state.big_picture = true;
  state.step_minutes = 60_r;
  state.offset_minutes = -140;
  state.page = 1;
  state.info = true;
  ephemeris::EphemerisState& e = ephemeris::Ephemeris();
  for (int body = 1; body <= ephemeris::kMoon; ++body) e.Selected[body] = true;
  ResetViewState(state);
  EXPECT_FALSE(state.big_picture);
  EXPECT_EQ(state.step_minutes, 20_r);
  EXPECT_EQ(state.offset_minutes, 0);
  EXPECT_EQ(state.page, 0);
  EXPECT_TRUE(state.info);  // the view resets it when it starts
  for (int body = 1; body < ephemeris::kMoon; ++body) EXPECT_FALSE(e.Selected[body]) << body;
  EXPECT_TRUE(e.Selected[ephemeris::kMoon]);
}

}  // namespace
}  // namespace shdial
