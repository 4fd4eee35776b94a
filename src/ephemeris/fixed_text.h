// The ephemeris tests compare with the worked examples' printed figures: a Real written as the
// program writes numbers, to so many decimals.
#pragma once

#include <cstdint>
#include <string>

#include "pc/real.h"

namespace shdial::ephemeris {

inline std::string Fixed(Real x, int decimals) {
  return FormatReal(x, 0, static_cast<uint8_t>(decimals));
}

}  // namespace shdial::ephemeris
