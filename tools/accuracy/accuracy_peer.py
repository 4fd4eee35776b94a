"""The program's lunar eclipses and sky panel against an outside ephemeris.

  accuracy_peer.py check DUMP    compares and fails (exit 1) when a bound below is broken
  accuracy_peer.py report DUMP   prints the figures of the README's section "Accuracy"

DUMP is accuracy_dump or accuracy_dump-nofpu. The peer is PyEphem (Debian's python3-ephem:
VSOP87 for the Sun, its own lunar theory for the Moon, its own Delta T), run under
/usr/bin/python3, where the Debian package lives.

The peer's eclipses. Every full moon from 1900 to 2100 (PyEphem's next_full_moon) is examined:
greatest eclipse is the instant of least distance d of the Moon's centre from the shadow axis,
the point opposite the Sun, both taken as the published canons take them: apparent geocentric
places of date. (So the peer gives the canon's instants to a second or two: 2018 July 27
20:21:44 UT, 2022 November 8 10:59:11 UT. Geometric places would put every greatest eclipse some
40 s later: the Sun's aberration of 20.5 arc seconds at the Moon's half a degree per hour.) The
shadow radii are Danjon's (the Earth's radius enlarged by 1/85, i.e. the Moon's parallax by 1 %):

  umbra     1.01 pi_moon + pi_sun - s_sun
  penumbra  1.01 pi_moon + pi_sun + s_sun

with the parallaxes pi and the semidiameters s at greatest eclipse; the umbral and penumbral
magnitudes are (radius + s_moon - d) / (2 s_moon). A full moon is an eclipse when its penumbral
magnitude is positive; total when the umbral magnitude is 1 or more, partial when it is
positive.

The program's side. The list's instant is the lunation series' greatest eclipse (dynamical time,
shown as UT); the list has no kind. The kind shown here is the diagram's: whether the 0.5-degree
disc of the normal view lies inside the drawn umbra, overlaps it, or overlaps only the drawn
penumbra, at the list's minute.
"""
import bisect
import math
import statistics
import subprocess
import sys

import ephem

FIRST_YEAR, LAST_YEAR = 1900, 2100

# Bounds of the check (the figures they guard are in the report).
# Every eclipse of ours is a full moon whose peer penumbral magnitude is above this: the peer has
# every eclipse we list.
OURS_MIN_PEER_PENUMBRAL = 0.0
# Every peer eclipse of at least this penumbral magnitude is in our lists.
PEER_MUST_HAVE_PENUMBRAL = 0.01
# Our instant of greatest eclipse minus the peer's, minutes: as it stands, and less the peer's
# Delta T (the list gives dynamical time as UT, so the first grows with Delta T).
TIME_BOUND_MIN = 8.5
TIME_LESS_DELTA_T_BOUND_MIN = 5.0
# The sky panel against the peer's apparent geocentric place of date, arc minutes (right
# ascension as arc on the sky, azimuth as arc along the altitude circle, i.e. times cos alt).
SKY_BOUND_ARCMIN = {"Sun": 1.2, "Moon": 3.0}

DUBLIN = 2415020.0  # PyEphem counts days from 1899 December 31, 12h: JD - 2415020


def run_dump(dump, args, stdin=None):
    out = subprocess.run([dump] + args, input=stdin, capture_output=True, check=True)
    return out.stdout.decode("cp437").splitlines()


# ---------------------------------------------------------------------------------------------
# The program's eclipses


class Ours:
    def __init__(self, fields):
        self.jd = float(fields[1])
        self.u = float(fields[2])
        self.text = fields[3]
        # At offset 0: offset, d_lambda, beta, kind, umbral, penumbral; then the nearest minute.
        self.kind = fields[7]
        self.umbral = float(fields[8])
        self.penumbral = float(fields[9])
        self.nearest_offset = int(fields[10])
        self.nearest_kind = fields[13]
        self.minute_jd = text_minute_jd(self.text)


def text_minute_jd(text):
    """The list text's date and minute as a Julian day (UT as shown)."""
    words = text.split()
    # "Shadowdial of Januar 21.     2000  04:46 UTC"
    months = ["Januar", "Februar", "M\u00e4rz", "April", "Mai", "Juni", "Juli", "August",
              "September", "Oktober", "November", "Dezember"]
    month = months.index(words[2]) + 1  # CP437 132, the "a" with umlaut, reads as U+00E4
    day = int(words[3].rstrip("."))
    year = int(words[4])
    hour, minute = (int(x) for x in words[5].split(":"))
    return ephem.Date((year, month, day, hour, minute, 0)) + DUBLIN


def our_eclipses(dump):
    return [Ours(line.split("\t")) for line in run_dump(dump, ["eclipses", str(FIRST_YEAR),
                                                              str(LAST_YEAR)])
            if line.startswith("E\t")]


# ---------------------------------------------------------------------------------------------
# The peer's full moons and eclipses

_moon, _sun = ephem.Moon(), ephem.Sun()


def axis_distance(t):
    """The Moon's centre from the shadow axis at Dublin day t, radians."""
    _moon.compute(t)
    _sun.compute(t)
    return float(ephem.separation((_moon.g_ra, _moon.g_dec),
                                  ((_sun.g_ra + math.pi) % (2 * math.pi), -_sun.g_dec)))


class PeerFullMoon:
    def __init__(self, t):
        self.full_moon_jd = float(t) + DUBLIN
        self.eclipse = False
        self.penumbral = self.umbral = -99.0
        self.jd = self.full_moon_jd
        # Opposition in longitude: the least distance is within a few hundredths of a degree of
        # the distance here, and no shadow reaches beyond 1.7 degrees.
        if math.degrees(axis_distance(t)) > 1.8:
            return
        lo, hi = float(t) - 0.15, float(t) + 0.15  # the least distance lies within minutes
        g = (math.sqrt(5) - 1) / 2
        a, b = hi - g * (hi - lo), lo + g * (hi - lo)
        fa, fb = axis_distance(a), axis_distance(b)
        while hi - lo > 0.5 / 86400:
            if fa < fb:
                hi, b, fb = b, a, fa
                a = hi - g * (hi - lo)
                fa = axis_distance(a)
            else:
                lo, a, fa = a, b, fb
                b = lo + g * (hi - lo)
                fb = axis_distance(b)
        t_max = (lo + hi) / 2
        d = axis_distance(t_max)  # also leaves both bodies computed for t_max
        au = ephem.meters_per_au
        pi_moon = math.asin(ephem.earth_radius / (_moon.earth_distance * au))
        pi_sun = math.asin(ephem.earth_radius / (_sun.earth_distance * au))
        s_sun, s_moon = float(_sun.radius), float(_moon.radius)
        umbra = 1.01 * pi_moon + pi_sun - s_sun
        penumbra = 1.01 * pi_moon + pi_sun + s_sun
        self.jd = t_max + DUBLIN
        self.umbra_deg, self.moon_radius_deg = math.degrees(umbra), math.degrees(s_moon)
        self.umbra_in_diameters = umbra / (2 * s_moon)
        self.penumbra_in_diameters = penumbra / (2 * s_moon)
        self.umbral = (umbra + s_moon - d) / (2 * s_moon)
        self.penumbral = (penumbra + s_moon - d) / (2 * s_moon)
        self.eclipse = self.penumbral > 0

    @property
    def kind(self):
        if not self.eclipse:
            return "none"
        return "total" if self.umbral >= 1 else "partial" if self.umbral > 0 else "penumbral"


def peer_full_moons():
    moons = []
    t = ephem.next_full_moon(ephem.Date((FIRST_YEAR, 1, 1)))
    end = ephem.Date((LAST_YEAR + 1, 1, 1))
    while t < end:
        moons.append(PeerFullMoon(t))
        t = ephem.next_full_moon(ephem.Date(t + 1))
    return moons


def year_of(jd):
    return ephem.Date(jd - DUBLIN).tuple()[0]


def fractional_year(jd):
    return 2000.0 + (jd - 2451545.0) / 365.25


# ---------------------------------------------------------------------------------------------
# Matching


class Comparison:
    def __init__(self, ours, moons):
        self.ours, self.moons = ours, moons
        starts = [m.full_moon_jd for m in moons]
        self.pairs = []  # (ours, peer full moon)
        self.unmatched = []  # ours without a peer full moon within a day
        matched = set()
        for o in ours:
            i = bisect.bisect_left(starts, o.jd)
            near = [m for m in moons[max(0, i - 1):i + 1] if abs(m.full_moon_jd - o.jd) < 1.0]
            if near:
                self.pairs.append((o, near[0]))
                matched.add(id(near[0]))
            else:
                self.unmatched.append(o)
        self.peer_only = [m for m in moons if m.eclipse and id(m) not in matched]

    def time_differences(self, first=FIRST_YEAR, last=LAST_YEAR):
        """(year, our instant minus peer's, minutes) for the pairs the peer counts as eclipses."""
        return [(fractional_year(p.jd), (o.jd - p.jd) * 1440.0) for o, p in self.pairs
                if p.eclipse and first <= year_of(p.jd) <= last]

    def time_differences_less_delta_t(self):
        return [(fractional_year(p.jd),
                 (o.jd - p.jd) * 1440.0 - ephem.delta_t(ephem.Date(p.jd - DUBLIN)) / 60.0)
                for o, p in self.pairs if p.eclipse]


# ---------------------------------------------------------------------------------------------
# Sky panel

# (name, longitude degrees positive west as SHDIAL.CFG keeps it, latitude, zone hours)
SITES = [
    ("Tarnwiesen", -8.0, 47.0, 1.0),
    ("New York", 74.0, 40.7, -5.0),
    ("Sydney", -151.2, -33.9, 10.0),
    ("Reykjavik", 21.9, 64.1, 0.0),
]


def sky_requests(ours):
    """Every 20th eclipse, each at one minute of the view's range around its greatest: (site,
    UT as year, month, day, hour, minute)."""
    requests = []
    for n, o in enumerate(ours[::20]):
        offset = (n * 37) % 401 - 200
        # Whole minutes from the Dublin epoch, rounded, so no float falls a hair short of one.
        minutes = round((o.minute_jd - DUBLIN) * 1440.0) + offset
        y, mo, d, h, mi, _ = ephem.Date((minutes + 0.5) / 1440.0).tuple()
        for site in SITES:
            requests.append((site, (y, mo, d, h, mi)))
    return requests


def sky_rows(dump, requests):
    stdin = "".join(f"{lon} {lat} {zone} {' '.join(str(x) for x in ut)}\n"
                    for (_, lon, lat, zone), ut in requests)
    rows = {}
    for line in run_dump(dump, ["sky"], stdin.encode("ascii")):
        f = line.split("\t")
        if f[0] == "S":
            rows[(int(f[1]) - 1, f[2])] = (float(f[3]), float(f[4]), float(f[5]), float(f[6]),
                                           f[7])
    return rows


def horizontal(ra, dec, lst, lat):
    """Altitude and azimuth from the south through west, radians, for a place of date."""
    h = lst - ra
    alt = math.asin(math.sin(lat) * math.sin(dec) + math.cos(lat) * math.cos(dec) * math.cos(h))
    az = math.atan2(math.sin(h), math.cos(h) * math.sin(lat) - math.tan(dec) * math.cos(lat))
    return alt, az % (2 * math.pi)


def angle_diff_deg(a, b):
    return (a - b + 180.0) % 360.0 - 180.0


def sky_differences(dump, ours):
    """Per request and body: ours minus the peer, arc minutes: RA (on the sky), Dec, azimuth
    (along the horizon circle), altitude; and the altitude minus the peer's topocentric altitude
    without and with refraction (what an observer sees)."""
    requests = sky_requests(ours)
    rows = sky_rows(dump, requests)
    result = []
    for n, ((name, lon, lat, zone), ut) in enumerate(requests):
        date = ephem.Date(ut + (0,))
        obs = ephem.Observer()
        obs.lon, obs.lat, obs.elevation = math.radians(-lon), math.radians(lat), 0.0
        obs.date = date
        obs.epoch = date
        lst = float(obs.sidereal_time())
        for body_name, body in (("Sun", ephem.Sun()), ("Moon", ephem.Moon())):
            ra_h, dec, az, alt, ut_text = rows[(n, body_name)]
            if ut_text != f"{ut[3]:02d}:{ut[4]:02d}:00":
                raise RuntimeError(f"the panel shows {ut_text} UT for {ut}")
            body.compute(date, epoch=date)
            g_ra, g_dec = float(body.g_ra), float(body.g_dec)
            p_alt, p_az = horizontal(g_ra, g_dec, lst, math.radians(lat))
            obs.pressure = 0.0
            body.compute(obs)
            topo_alt = math.degrees(float(body.alt))
            obs.pressure = 1010.0
            body.compute(obs)
            seen_alt = math.degrees(float(body.alt))
            cos_alt = math.cos(math.radians(alt))
            result.append({
                "site": name, "date": date, "body": body_name, "alt": alt,
                "ra": angle_diff_deg(ra_h * 15.0, math.degrees(g_ra)) * 60.0
                * math.cos(g_dec),
                "dec": (dec - math.degrees(g_dec)) * 60.0,
                "az": angle_diff_deg(az, math.degrees(p_az)) * 60.0 * cos_alt,
                "altd": (alt - math.degrees(p_alt)) * 60.0,
                "parallax": (alt - topo_alt) * 60.0,
                "seen": (alt - seen_alt) * 60.0,
            })
    return result


# ---------------------------------------------------------------------------------------------
# Check and report


def percentile(values, q):
    s = sorted(values)
    return s[min(len(s) - 1, int(math.ceil(q * len(s))) - 1)]


def check(dump):
    ours = our_eclipses(dump)
    moons = peer_full_moons()
    c = Comparison(ours, moons)
    faults = []
    for o in c.unmatched:
        faults.append(f"ours without a full moon of the peer: {o.text}")
    for o, p in c.pairs:
        if p.penumbral < OURS_MIN_PEER_PENUMBRAL:
            faults.append(f"ours, not an eclipse for the peer: {o.text} "
                          f"(peer penumbral magnitude {p.penumbral:.4f})")
    for p in c.peer_only:
        if p.penumbral >= PEER_MUST_HAVE_PENUMBRAL:
            faults.append(f"missing: peer eclipse at JD {p.jd:.4f} ({ephem.Date(p.jd - DUBLIN)}),"
                          f" {p.kind}, penumbral magnitude {p.penumbral:.4f}")
    diffs = c.time_differences()
    worst = max(diffs, key=lambda x: abs(x[1]))
    if abs(worst[1]) > TIME_BOUND_MIN:
        faults.append(f"greatest eclipse {worst[1]:+.2f} min from the peer's in {worst[0]:.1f}")
    for year, d in c.time_differences_less_delta_t():
        if abs(d) > TIME_LESS_DELTA_T_BOUND_MIN:
            faults.append(f"greatest eclipse {d:+.2f} min from the peer's less Delta T in "
                          f"{year:.1f}")
    sky = sky_differences(dump, ours)
    for row in sky:
        bound = SKY_BOUND_ARCMIN[row["body"]]
        for key in ("ra", "dec", "az", "altd"):
            if abs(row[key]) > bound:
                faults.append(f"sky panel {row['body']} {key} {row[key]:+.2f}' at {row['site']} "
                              f"{row['date']} (bound {bound}')")
    print(f"{len(ours)} eclipses of ours, {sum(m.eclipse for m in moons)} of the peer among "
          f"{len(moons)} full moons {FIRST_YEAR}-{LAST_YEAR}; {len(c.peer_only)} of the peer not "
          f"ours (largest penumbral magnitude "
          f"{max((p.penumbral for p in c.peer_only), default=0):.4f}); "
          f"greatest eclipse within {abs(worst[1]):.2f} min; {len(sky)} sky panel rows")
    for f in faults:
        print("FAULT:", f)
    return 1 if faults else 0


def report(dump):
    ours = our_eclipses(dump)
    moons = peer_full_moons()
    c = Comparison(ours, moons)
    print(f"Peer: PyEphem {ephem.__version__}; shadow enlarged after Danjon; "
          f"{len(moons)} full moons {FIRST_YEAR}-{LAST_YEAR}")
    print(f"Eclipses {FIRST_YEAR}-{LAST_YEAR}: ours {len(ours)}, peer "
          f"{sum(m.eclipse for m in moons)}; ours without a peer full moon: {len(c.unmatched)}")
    not_peer = [(o, p) for o, p in c.pairs if not p.eclipse]
    print(f"  ours that the peer does not count as an eclipse: {len(not_peer)}")
    for o, p in not_peer:
        print(f"    {o.text}  peer penumbral magnitude {p.penumbral:.4f}")
    lowest = min((p.penumbral for _, p in c.pairs if p.eclipse), default=0)
    print(f"  smallest peer penumbral magnitude among ours: {lowest:.4f}")
    print(f"  peer eclipses not in our lists: {len(c.peer_only)}")
    for p in c.peer_only:
        print(f"    {ephem.Date(p.jd - DUBLIN)} UT  {p.kind}  penumbral magnitude "
              f"{p.penumbral:.4f}")

    print("  examples (peer UT of greatest eclipse, kind, umbral and penumbral magnitude):")
    for o, p in c.pairs:
        if year_of(o.jd) in (1900, 2000, 2018, 2100) and p.eclipse:
            print(f"    {o.text}  peer {ephem.Date(p.jd - DUBLIN)}  {p.kind} {p.umbral:.4f} "
                  f"{p.penumbral:.4f}; diagram {o.kind}")
    print("  peer Delta T: " + ", ".join(
        f"{y} {ephem.delta_t(ephem.Date((y, 1, 1))):.1f} s" for y in (1900, 1950, 2000, 2050,
                                                                       2100)))

    print()
    print("Greatest eclipse, ours minus peer, minutes (instant of the list; list minute):")
    for label, values in (("instant", [(y, d) for y, d in c.time_differences()]),
                          ("list minute", [(fractional_year(p.jd), (o.minute_jd - p.jd) * 1440)
                                           for o, p in c.pairs if p.eclipse])):
        abs_d = [abs(d) for _, d in values]
        print(f"  {label:12s} median {statistics.median(d for _, d in values):+.2f}  "
              f"|median| {statistics.median(abs_d):.2f}  95th percentile of |diff| "
              f"{percentile(abs_d, 0.95):.2f}  max {max(abs_d):.2f}")
    diffs = c.time_differences()
    years = [y for y, _ in diffs]
    vals = [d for _, d in diffs]
    slope, intercept = statistics.linear_regression(years, vals)
    print(f"  drift: linear fit {slope * 100:+.2f} min per century "
          f"({intercept + slope * 1900:+.2f} in 1900, {intercept + slope * 2000:+.2f} in 2000, "
          f"{intercept + slope * 2100:+.2f} in 2100)")
    for start in range(FIRST_YEAR, LAST_YEAR, 50):
        end = start + 50 if start + 50 == LAST_YEAR else start + 49
        part = [d for y, d in diffs if start <= y < end + 1]
        delta_t = ephem.delta_t(ephem.Date((start + 25, 1, 1))) / 60
        print(f"  {start}-{end}: median {statistics.median(part):+.2f}  range {min(part):+.2f} "
              f".. {max(part):+.2f}  (peer Delta T {delta_t:.2f} min in {start + 25})")
    resid = [d for _, d in c.time_differences_less_delta_t()]
    print(f"  less the peer's Delta T: median {statistics.median(resid):+.2f}, 95th percentile of"
          f" |diff| {percentile([abs(r) for r in resid], 0.95):.2f}, max "
          f"{max(abs(r) for r in resid):.2f}")

    print()
    print("2001-2100, counts by kind (canon: 228 = 86 penumbral, 57 partial, 85 total):")
    century = [(o, p) for o, p in c.pairs if 2001 <= year_of(o.jd) <= 2100]
    peer_century = [m for m in moons if m.eclipse and 2001 <= year_of(m.jd) <= 2100]
    kinds = ("penumbral", "partial", "total", "none")

    def counts(items):
        return "  ".join(f"{k} {sum(1 for x in items if x == k)}" for k in kinds)

    print(f"  peer:                      {len(peer_century)}  "
          f"{counts([m.kind for m in peer_century])}")
    print(f"  ours, list entries:        {len(century)}")
    print(f"  ours, diagram at offset 0: {counts([o.kind for o, _ in century])}")
    print(f"  ours, diagram's nearest:   {counts([o.nearest_kind for o, _ in century])}")
    agree = sum(1 for o, p in century if o.kind == p.kind)
    print(f"  diagram kind = peer kind:  {agree} of {len(century)}")
    for o, p in century:
        if o.kind != p.kind:
            print(f"    {o.text}: diagram {o.kind} (umbral {o.umbral:.3f}, penumbral "
                  f"{o.penumbral:.3f}), peer {p.kind} (umbral {p.umbral:.3f}, penumbral "
                  f"{p.penumbral:.3f})")
    all_pairs = [(o, p) for o, p in c.pairs if p.eclipse]
    du = [o.umbral - p.umbral for o, p in all_pairs]
    dp = [o.penumbral - p.penumbral for o, p in all_pairs]
    print(f"  diagram minus peer magnitude, {FIRST_YEAR}-{LAST_YEAR}: umbral median "
          f"{statistics.median(du):+.3f} (range {min(du):+.3f} .. {max(du):+.3f}), penumbral "
          f"median {statistics.median(dp):+.3f} (range {min(dp):+.3f} .. {max(dp):+.3f})")
    # The diagram's shadow radii in disc diameters against the real ones.
    for name, ours_r, peer_r in (
            ("umbra", lambda o: (0.7403 - o.u) / 0.5, lambda p: p.umbra_in_diameters),
            ("penumbra", lambda o: (1.2848 + o.u) / 0.5, lambda p: p.penumbra_in_diameters)):
        ratios = [ours_r(o) / peer_r(p) for o, p in all_pairs]
        print(f"  diagram's {name} radius over the peer's, both in Moon diameters: median "
              f"{statistics.median(ratios):.3f} (range {min(ratios):.3f} .. {max(ratios):.3f})")
    du = [0.7403 - o.u - p.umbra_deg for o, p in all_pairs]
    moon_r = [p.moon_radius_deg for _, p in all_pairs]
    print(f"  diagram's umbra radius minus the peer's, degrees: {min(du):+.3f} .. {max(du):+.3f};"
          f" the disc's radius 0.25, the peer's Moon {min(moon_r):.3f} .. {max(moon_r):.3f}")
    offsets = [o.nearest_offset for o, _ in all_pairs]
    print(f"  the diagram's nearest minute from the list's: median {statistics.median(offsets)}"
          f", range {min(offsets)} .. {max(offsets)}")

    print()
    sky = sky_differences(dump, ours)
    print(f"Sky panel minus peer, arc minutes ({len(sky) // 2} instants at {len(SITES)} sites; "
          "RA and azimuth as arc on the sky):")
    for body in ("Sun", "Moon"):
        rows = [r for r in sky if r["body"] == body]
        parts = []
        for key, label in (("ra", "RA"), ("dec", "Dec"), ("az", "Az"), ("altd", "Alt")):
            vals = [abs(r[key]) for r in rows]
            parts.append(f"{label} median {statistics.median(vals):.2f} max {max(vals):.2f}")
        print(f"  {body:4s} geocentric of date: " + "; ".join(parts))
        up = [r for r in rows if r["alt"] > -1]
        if up:
            par = [r["parallax"] for r in up]
            seen = [r["seen"] for r in up]
            print(f"  {body:4s} altitude minus topocentric (above the horizon, {len(up)} rows): "
                  f"without refraction {min(par):+.1f} .. {max(par):+.1f}, with refraction "
                  f"{min(seen):+.1f} .. {max(seen):+.1f}")
    for name, *_ in SITES:
        rows = [r for r in sky if r["site"] == name]
        worst = {k: max(abs(r[k]) for r in rows) for k in ("ra", "dec", "az", "altd")}
        print(f"  {name:10s} max |RA| {worst['ra']:.2f}  |Dec| {worst['dec']:.2f}  "
              f"|Az| {worst['az']:.2f}  |Alt| {worst['altd']:.2f}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "report"):
        sys.exit(__doc__)
    sys.stdout.reconfigure(encoding="utf-8")
    sys.exit({"check": check, "report": report}[sys.argv[1]](sys.argv[2]))
