// What the program computes about the sky, for a comparison with an outside ephemeris.
//
//   accuracy_dump eclipses FIRST LAST
//     One tab-separated "E" line per eclipse whose greatest eclipse falls into the years FIRST to
//     LAST, each once (the year lists overlap at their ends): the instant (Julian day, as the list
//     has it), the shadow-size term u, the list text, and what the diagram of the normal view
//     shows: at the list's minute (offset 0, where the view opens) and at the minute within
//     -200..200 where the Moon's centre stands nearest the shadow's centre, the offset, the Moon's
//     distance from the antisolar point in longitude and latitude (degrees), the kind the diagram
//     shows (total, partial, penumbral or none) and its umbral and penumbral magnitude (the part
//     of the disc's diameter inside each shadow ellipse).
//
//   accuracy_dump sky
//     Reads lines "LONGITUDE LATITUDE ZONE YEAR MONTH DAY HOUR MINUTE" (longitude degrees positive
//     west, as SHDIAL.CFG's sites are kept; the date and time in UT) and prints, as the view
//     computes the instant (local time = UT + zone), one "S" line for the Sun and one for the
//     Moon: right ascension (hours), declination, azimuth from the south, altitude (degrees), the
//     UT and local time texts and the panel's two rows.
//
// Built once per real, so both programs' numbers can be checked.
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "eclipse/choice.h"
#include "eclipse/scan.h"
#include "ephemeris/calendar.h"
#include "ephemeris/engine.h"
#include "views/diagram_geometry.h"
#include "views/sky_panel.h"

namespace shdial {
namespace {

using ephemeris::EphemerisState;
using ephemeris::kMoon;
using ephemeris::kSun;

std::string Text(Real x, int decimals) { return RealToText(x, 0, decimals); }

EphemerisState& PrepareEngine() {
  EphemerisState& eph = ephemeris::Ephemeris();
  ephemeris::Initialize(eph);
  ephemeris::SelectBodies(eph, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  return eph;
}

// The view's instant: the chosen eclipse's whole UT minute plus an offset, passed as local time.
void ComputeViewInstant(EphemerisState& eph, const ChosenEclipse& chosen, int offset,
                        Real longitude, Real latitude, Real zone) {
  const Real minute = chosen.minute + static_cast<Real>(offset) + zone * 60_r;
  ephemeris::ComputeInstant(
      eph, static_cast<int16_t>(Trunc(chosen.year)), static_cast<int16_t>(Trunc(chosen.month)),
      static_cast<int16_t>(Trunc(chosen.day)), static_cast<int16_t>(Trunc(chosen.hour)),
      static_cast<int16_t>(Trunc(minute)), 0_r, longitude, latitude, 0_r, zone);
}

struct DiagramFrame {
  int offset = 0;
  Real delta_lambda = 0_r, latitude = 0_r;
  Real distance_px = 0_r;  // the Moon's centre from the shadow's centre, horizontal pixels
  Real umbral = 0_r, penumbral = 0_r;
  const char* kind = "";
};

// The normal view's diagram at one offset. The shadow ellipses and the disc are squeezed alike
// by the pixel aspect, so in horizontal pixels all three are circles.
DiagramFrame Frame(EphemerisState& eph, const ChosenEclipse& chosen, int offset) {
  ComputeViewInstant(eph, chosen, offset, 0_r, 0_r, 0_r);
  const DiagramGeometry g =
      ComputeDiagramGeometry(kNormalView, eph.Geo.Longitude[kSun], eph.Geo.Longitude[kMoon],
                             eph.Geo.Latitude[kMoon], chosen.u);
  DiagramFrame f;
  f.offset = offset;
  f.delta_lambda = g.delta_lambda;
  f.latitude = eph.Geo.Latitude[kMoon];
  f.distance_px = Sqrt(Sqr(g.x_offset) + Sqr(g.y_offset));
  const Real h = kNormalView.half_cell;
  f.umbral = (g.umbra_radius + h - f.distance_px) / (2_r * h);
  f.penumbral = (g.penumbra_radius + h - f.distance_px) / (2_r * h);
  f.kind = f.umbral >= 1_r     ? "total"
           : f.umbral > 0_r    ? "partial"
           : f.penumbral > 0_r ? "penumbral"
                               : "none";
  return f;
}

// The minute of the view's range where the diagram's Moon stands nearest the shadow's centre.
// Along the Moon's nearly straight path the distance falls and then rises, so the integer
// ternary search finds it.
DiagramFrame NearestFrame(EphemerisState& eph, const ChosenEclipse& chosen) {
  int lo = -200, hi = 200;
  while (hi - lo > 2) {
    const int a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    if (Frame(eph, chosen, a).distance_px < Frame(eph, chosen, b).distance_px) {
      hi = b;
    } else {
      lo = a;
    }
  }
  DiagramFrame best = Frame(eph, chosen, lo);
  for (int offset = lo + 1; offset <= hi; ++offset) {
    const DiagramFrame f = Frame(eph, chosen, offset);
    if (f.distance_px < best.distance_px) best = f;
  }
  return best;
}

std::string FrameFields(const DiagramFrame& f) {
  return std::to_string(f.offset) + "\t" + Text(f.delta_lambda, 6) + "\t" + Text(f.latitude, 6) +
         "\t" + f.kind + "\t" + Text(f.umbral, 5) + "\t" + Text(f.penumbral, 5);
}

int PrintEclipses(int first, int last) {
  EphemerisState& eph = PrepareEngine();
  // Keyed by the list text, which holds the minute: the same eclipse in two lists is the same
  // lunation computed twice, so its instant and text are the same.
  std::map<std::string, bool> seen;
  for (int year = first - 1; year <= last + 1; ++year) {
    const EclipseList list = ScanYear(static_cast<int16_t>(year));
    for (int n = 0; n < list.count; ++n) {
      const EclipseEntry& e = list.entries[static_cast<std::size_t>(n)];
      const int date_year = ephemeris::JulianDayToDate(e.instant_jd).year;
      if (date_year < first || date_year > last || seen[e.text]) continue;
      seen[e.text] = true;
      const ChosenEclipse chosen = MakeChosenEclipse(e);
      std::printf("E\t%s\t%s\t%s\t%s\t%s\n", Text(e.instant_jd, 6).c_str(), Text(e.u, 6).c_str(),
                  e.text.c_str(), FrameFields(Frame(eph, chosen, 0)).c_str(),
                  FrameFields(NearestFrame(eph, chosen)).c_str());
    }
  }
  return 0;
}

Real ReadReal(std::istringstream& in, bool* ok) {
  std::string word;
  if (!(in >> word)) {
    *ok = false;
    return 0_r;
  }
  int error_pos = 0;
  const Real value = TextToReal(word, &error_pos);
  if (error_pos != 0) *ok = false;
  return value;
}

int PrintSkyPanels() {
  EphemerisState& eph = PrepareEngine();
  std::string line;
  int number = 0;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    ++number;
    std::istringstream in(line);
    bool ok = true;
    const Real longitude = ReadReal(in, &ok), latitude = ReadReal(in, &ok),
               zone = ReadReal(in, &ok);
    ChosenEclipse when;
    when.year = ReadReal(in, &ok);
    when.month = ReadReal(in, &ok);
    when.day = ReadReal(in, &ok);
    when.hour = ReadReal(in, &ok);
    when.minute = ReadReal(in, &ok);
    if (!ok) {
      std::fprintf(stderr, "accuracy_dump: line %d does not read: %s\n", number, line.c_str());
      return 2;
    }
    ComputeViewInstant(eph, when, 0, longitude, latitude, zone);
    for (int body : {kSun, kMoon}) {
      std::printf("S\t%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", number,
                  body == kSun ? "Sun" : "Moon",
                  Text(eph.Equatorial.RightAscension[body], 7).c_str(),
                  Text(eph.Equatorial.Declination[body], 6).c_str(),
                  Text(eph.Horizontal.Azimuth[body], 6).c_str(),
                  Text(eph.Horizontal.Altitude[body], 6).c_str(), eph.Instant.UtTimeText.c_str(),
                  eph.Instant.LocalTimeText.c_str(),
                  CoordinateRow(eph, body, body == kSun ? "Sun   " : "Mond  ").c_str(),
                  HorizonRow(eph, body).c_str());
    }
  }
  return 0;
}

}  // namespace
}  // namespace shdial

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "eclipses" && argc == 4) {
    return shdial::PrintEclipses(std::stoi(argv[2]), std::stoi(argv[3]));
  }
  if (mode == "sky" && argc == 2) return shdial::PrintSkyPanels();
  std::fprintf(stderr, "usage: accuracy_dump eclipses FIRST LAST | accuracy_dump sky < SITES\n");
  return 2;
}
