#include "views/sky_panel.h"

#include "ephemeris/calendar.h"

namespace shdial {
namespace {

constexpr char kDegreeSign[] = "\xF8";

std::string Number(int16_t value, uint8_t width) {
  return ephemeris::FormatReal(static_cast<Real>(value), width, 0);
}

std::string Sign(Real value) { return value >= 0_r ? " " : "-"; }

}  // namespace

std::string CoordinateRow(const ephemeris::EphemerisState& state, int body,
                          std::string_view label) {
  const ephemeris::EquatorialBlock& e = state.Equatorial;
  std::string row(label);
  row += Number(e.RaHours[body], 3) + "h " + Number(e.RaMinutes[body], 2) + "m " +
         Number(e.RaSeconds[body], 2) + "s ";
  row += Sign(e.Declination[body]) + Number(e.DecDegrees[body], 2) + kDegreeSign + " " +
         Number(e.DecMinutes[body], 2) + "'" + Number(e.DecSeconds[body], 2) + "\"";
  return row;
}

std::string HorizonRow(const ephemeris::EphemerisState& state, int body) {
  const ephemeris::HorizontalBlock& h = state.Horizontal;
  std::string row = Number(h.AzDegrees[body], 3) + kDegreeSign + " " +
                    Number(h.AzMinutes[body], 2) + "'" + Number(h.AzSeconds[body], 2) + "\" ";
  row += Sign(h.Altitude[body]) + Number(h.AltDegrees[body], 2) + kDegreeSign + " " +
         Number(h.AltMinutes[body], 2) + "'" + Number(h.AltSeconds[body], 2) + "\" ";
  return row;
}

StripMark HorizonStripMark(Real azimuth_from_south_deg, Real altitude_deg) {
  Real from_north = azimuth_from_south_deg + 180_r;
  if (from_north >= 360_r) from_north = from_north - 360_r;
  return {30 + static_cast<int>(Round(from_north / 2.483_r)),
          315 - static_cast<int>(Round(altitude_deg * 0.34_r))};
}

}  // namespace shdial
