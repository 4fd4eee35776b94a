// The world map's coastline: polylines of points in hundredths of a degree.
#pragma once

#include <array>
#include <cstdint>

namespace shdial {

struct CoastlinePoint {
  int16_t latitude;   // hundredths of a degree, north positive
  int16_t longitude;  // hundredths of a degree, east positive
  uint8_t pen_up;     // 1: starts a new polyline; 0: joined to the point before
};

inline constexpr int kCoastlinePointCount = 2128;

// Point 1 of the map is entry 0; it starts a polyline.
extern const std::array<CoastlinePoint, kCoastlinePointCount> kCoastlineTable;

}  // namespace shdial
