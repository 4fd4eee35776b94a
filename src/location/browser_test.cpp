// The browser driven by key scripts over the fixture table: the first city shown, moving in
// both orders, the help screen, searches, and the ways out.
#include <gtest/gtest.h>

#include <string>

#include "location/location_test_support.h"

namespace shdial {
namespace {

using BrowserTest = LocationTest;

TEST_F(BrowserTest, FirstCityShownIsTheFirstNotLessThanThePlace) {
  const struct {
    const char* place;
    const char* shown;
  } cases[] = {
      {"ORLEANS", " Orl\x82"
                  "ans"},  // the place itself
      {"MUENCHEN", " New York"},
      {"Aachen", " Berlin"},
      {"kapstadt", " Kapstadt"},
  };
  for (const auto& c : cases) {
    site_.place_name = c.place;
    const display::ScriptResult r = Run("{F9}");
    EXPECT_EQ(r.exit_code, 0) << c.place;
    EXPECT_EQ(ShownCity(BeforeLeaving(r)), c.shown) << c.place;
    EXPECT_EQ(MarkerRow(BeforeLeaving(r)), 5) << c.place;
  }
}

TEST_F(BrowserTest, KeysMoveInTheCurrentOrder) {
  // Up and PgUp go forward, Down and PgDn back; the run starts on Berlin, the first city.
  const struct {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"{Up}", " Dar es Salaam"},
      {"{Down}", " Berlin"},  // Down on the first stays there
      {"{Up}{Up}{Down}", " Dar es Salaam"},
      {"{PgUp}", " Z\x81rich"},  // fewer than 10 ahead: the last
      {"{Ctrl+PgUp}{PgDn}", " Berlin"},
      {"{Ctrl+PgUp}{Up}", " Z\x81rich"},
      {"{Ctrl+PgUp}{Ctrl+PgDn}", " Berlin"},
      {"{Enter}x", " Berlin"},                // unlisted keys only redraw
      {"{F4}{Up}", " Orl\x82"
                   "ans"},                     // Deutschland, then France
      {"{F4}{Ctrl+PgUp}", " New York"},       // USA comes last
      {"{F4}{F4}{Up}", " Dar es Salaam"},     // back in city order
      {"H", " Dar es Salaam"},                // a plain character acts by its code: 72 is Up
  };
  site_.place_name = "A";
  for (const auto& c : cases) {
    const display::ScriptResult r = Run(std::string(c.keys) + "{F9}");
    EXPECT_EQ(r.exit_code, 0) << c.keys;
    EXPECT_EQ(ShownCity(BeforeLeaving(r)), c.shown) << c.keys;
  }
}

TEST_F(BrowserTest, OrderKeySwitchesTheMarkerAndKeepsTheCity) {
  site_.place_name = "TOKYO";
  const display::ScriptResult r = Run("{F4}{F4}{F9}");
  const auto& s = r.snapshots;
  ASSERT_EQ(s.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ShownCity(s[i]), " Tokyo") << i;
  EXPECT_EQ(MarkerRow(s[0]), 5);
  EXPECT_EQ(MarkerRow(s[1]), 6);
  EXPECT_EQ(MarkerRow(s[2]), 5);
}

}  // namespace
}  // namespace shdial
