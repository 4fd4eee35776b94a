#include "views/map_projection.h"

namespace shdial {

// The map's vertical divisor keeps the page's pixel aspect written to four places.
constexpr Real kMapPixelAspect = 1.3714_r;

MapScale MakeMapScale(int16_t cx, int16_t cy, Real width, Real aspect) {
  MapScale s;
  s.cx = cx;
  s.cy = cy;
  const Real per_pixel = 640_r / width * 64_r;
  s.xdiv = static_cast<int16_t>(Trunc(per_pixel / aspect));
  s.ydiv = static_cast<int16_t>(Trunc(per_pixel / kMapPixelAspect));
  // A map wider than about 25,000 pixels would divide by zero; one pixel per hundredth is the
  // finest the table holds anyway.
  if (s.xdiv < 1) s.xdiv = 1;
  if (s.ydiv < 1) s.ydiv = 1;
  return s;
}

MapPixel MapPixelOfPoint(const MapScale& scale, int16_t latitude, int16_t longitude) {
  return {scale.cx + longitude / scale.xdiv, scale.cy - latitude / scale.ydiv};
}

MapPixel MapPixelOfSite(const MapScale& scale, Real longitude_west_deg, Real latitude_deg) {
  const Real east_hundredths = longitude_west_deg * -100_r;
  const Real north_hundredths = latitude_deg * 100_r;
  return {scale.cx + static_cast<int>(Trunc(east_hundredths / static_cast<Real>(scale.xdiv))),
          scale.cy - static_cast<int>(Trunc(north_hundredths / static_cast<Real>(scale.ydiv)))};
}

}  // namespace shdial
