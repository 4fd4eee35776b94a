// The columns where the big year entry's cells start on the text screen, as the shell's tests
// read them back.
#pragma once

namespace shdial {

inline constexpr int kCellColumns[] = {19, 30, 41, 52, 63};

}  // namespace shdial
