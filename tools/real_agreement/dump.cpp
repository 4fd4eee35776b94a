// Prints, one tab-separated line each, the eclipse list of every year from 1800 to 2300 with the
// instants and shadow-size terms in full ("E" lines), and the sky panel rows of a dozen view
// instants with the values behind them ("S" lines). Built once per real; the two outputs are
// compared by real_agreement_compare.
#include <cstdio>
#include <string>

#include "eclipse/choice.h"
#include "eclipse/scan.h"
#include "ephemeris/engine.h"
#include "views/sky_panel.h"

namespace shdial {
namespace {

std::string Full(Real x) { return RealToText(x, 0, 9); }

void PrintEclipses() {
  for (int year = 1800; year <= 2300; ++year) {
    const EclipseList list = ScanYear(static_cast<int16_t>(year));
    for (int n = 0; n < list.count; ++n) {
      const EclipseEntry& e = list.entries[n];
      std::printf("E\t%d\t%d\t%s\t%s\t%s\n", year, n + 1, e.text.c_str(),
                  Full(e.instant_jd).c_str(), RealToText(e.u, 0, -1).c_str());
    }
  }
}

// The view's instant: greatest eclipse plus an offset, in local time, as the view computes it.
void PrintSkyPanels() {
  ephemeris::EphemerisState& eph = ephemeris::Ephemeris();
  ephemeris::Initialize(eph);
  ephemeris::SelectBodies(eph, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  const Real longitude = -8_r, latitude = 47_r, zone = 1_r;
  const int years[12] = {1800, 1832, 1850, 1898, 1900, 1950, 1996, 2000, 2100, 2200, 2290, 2300};
  for (int i = 0; i < 12; ++i) {
    const EclipseList list = ScanYear(static_cast<int16_t>(years[i]));
    const ChosenEclipse chosen = MakeChosenEclipse(list.entries[i % list.count]);
    const int offset = (i * 37) % 400 - 200;
    const Real minute = chosen.minute + offset + zone * 60_r;
    ephemeris::ComputeInstant(
        eph, static_cast<int16_t>(Trunc(chosen.year)), static_cast<int16_t>(Trunc(chosen.month)),
        static_cast<int16_t>(Trunc(chosen.day)), static_cast<int16_t>(Trunc(chosen.hour)),
        static_cast<int16_t>(Trunc(minute)), 0_r, longitude, latitude, 0_r, zone);
    for (int body : {ephemeris::kSun, ephemeris::kMoon}) {
      // RA in seconds of time, the others in seconds of arc: one unit of the last shown digit.
      std::printf("S\t%d\t%d\tRA/Dec\t%s\t%s\t%s\n", i + 1, body,
                  CoordinateRow(eph, body, "").c_str(),
                  Full(eph.Equatorial.RightAscension[body] * 3600).c_str(),
                  Full(eph.Equatorial.Declination[body] * 3600).c_str());
      std::printf("S\t%d\t%d\tAz/Alt\t%s\t%s\t%s\n", i + 1, body, HorizonRow(eph, body).c_str(),
                  Full(eph.Horizontal.Azimuth[body] * 3600).c_str(),
                  Full(eph.Horizontal.Altitude[body] * 3600).c_str());
    }
  }
}

}  // namespace
}  // namespace shdial

int main() {
  shdial::PrintEclipses();
  shdial::PrintSkyPanels();
  return 0;
}
