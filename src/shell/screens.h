// The text screens that open and close a run: the title and the farewell.
#pragma once

#include <array>
#include <string>

namespace shdial {

inline constexpr int kBannerLines = 13;

// The title banner in CP437: SHADOWDIAL in double-line box-drawing letters, lines 6 and 12
// empty, line 13 the version.
const std::array<std::string, kBannerLines>& Banner();

// Frame, credit line and banner on black.
void ShowTitleScreen();
// Banner and "Good bye"; leaves the cursor at column 1, row 16.
void ShowFarewellScreen();

}  // namespace shdial
