#!/usr/bin/env python3
"""shdial-plan as a user runs it.

usage: plan_cli_test.py SHDIAL_PLAN CITY.DBF SHDIAL.CFG [CASE ...]

Runs the program in scratch directories holding the shipped city table and configuration and
reads what it writes with Python's csv and json modules and with python3-icalendar; local
times are held against Python's own zoneinfo. A CASE is the name of one of the test_ functions
below without its prefix (CTest runs each as a test of its own); without any, all of them run.
Prints "N passed, M failed".
"""
import csv
import datetime
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from zoneinfo import ZoneInfo

import icalendar

PROGRAM, CITY_DBF, CONFIG = sys.argv[1:4]
CASES = sys.argv[4:]
REQUIRED = ["date", "kind", "saros", "member", "gamma", "umbral_magnitude",
            "penumbral_magnitude", "delta_t_s"]
CONTACTS = ["p1", "u1", "u2", "greatest", "u3", "u4", "p4"]
REQUIRED += [c + "_ut" for c in CONTACTS] + [c + "_local" for c in CONTACTS]
REQUIRED += ["moon_alt_" + c for c in CONTACTS]
REQUIRED += ["sun_alt_greatest", "visibility", "visible_from_local", "visible_to_local"]
UTC = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
LOCAL = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")

passed = 0
failed = 0
scratch_dirs = []


def check(condition, what):
    global passed, failed
    if condition:
        passed += 1
    else:
        failed += 1
        print("FAIL:", what)


def scratch(with_table=True, with_config=True):
    d = tempfile.mkdtemp(prefix="shdial-plan-test-")
    scratch_dirs.append(d)
    if with_table:
        shutil.copy(CITY_DBF, os.path.join(d, "CITY.DBF"))
    if with_config:
        shutil.copy(CONFIG, os.path.join(d, "SHDIAL.CFG"))
    return d


def run(args, cwd, xdg=True):
    # HOME and XDG_DATA_HOME point into the scratch directory: no user's files take part.
    env = dict(os.environ, HOME=cwd, XDG_DATA_HOME=os.path.join(cwd, "xdg") if xdg else "")
    return subprocess.run([PROGRAM] + args, cwd=cwd, env=env, capture_output=True, text=True)


def parse_utc(text):
    return datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").replace(
        tzinfo=datetime.timezone.utc)


def test_help(d):
    r = run(["--help"], d)
    check(r.returncode == 0, "--help exits 0")
    for option in ["--year", "--from", "--to", "--city", "--country", "--lat", "--lon",
                   "--zone", "--tz", "--all", "--format", "--output", "--eclipse", "--best"]:
        check(option in r.stdout, f"--help names {option}")


def test_configured_place(d):
    r = run(["--year", "2025"], d)
    check(r.returncode == 0, f"the configured place: {r.stderr}")
    check("TARNWIESEN" in r.stdout and "UTC+01:00" in r.stdout,
          "the text names SHDIAL.CFG's place and its fixed zone")
    check("SHDIAL.CFG" in r.stdout, "the text says where the clock came from")


def records(d, args):
    j = run(args + ["--format", "json"], d)
    c = run(args + ["--format", "csv"], d)
    check(j.returncode == 0 and c.returncode == 0, f"json and csv for {args}: {j.stderr}")
    return json.loads(j.stdout), list(csv.DictReader(io.StringIO(c.stdout, newline="")))


def test_csv_matches_json(d):
    doc, rows = records(d, ["--city", "Berlin", "--from", "2025", "--to", "2032"])
    eclipses = doc["eclipses"]
    check(len(eclipses) == len(rows) and len(rows) > 5, "one CSV row per JSON record")
    check(doc["clock"] == "Europe/Berlin", "Berlin keeps the time zone named in the table")
    berlin = ZoneInfo("Europe/Berlin")
    for e, row in zip(eclipses, rows):
        check(set(REQUIRED) <= set(e) and list(e) == list(row), f"the names of {e['date']}")
        for key, value in e.items():
            text = row[key]
            if value is None:
                check(text == "", f"{e['date']} {key}: empty in CSV")
            elif isinstance(value, (int, float)):
                check(float(text) == value, f"{e['date']} {key}: {text} against {value}")
            else:
                check(text == value, f"{e['date']} {key}: {text} against {value}")
        check(e["visibility"] in ("all", "partly"), f"{e['date']} visible without --all")
        for c in CONTACTS:
            ut, local = e[c + "_ut"], e[c + "_local"]
            if ut is None:
                check(local is None, f"{e['date']} {c}: no local time without UT")
                continue
            check(UTC.match(ut) and LOCAL.match(local), f"{e['date']} {c}: ISO 8601 forms")
            expected = parse_utc(ut).astimezone(berlin).isoformat()
            check(local == expected, f"{e['date']} {c}: {local}, zoneinfo says {expected}")
    kinds = {e["kind"] for e in eclipses}
    check({"total", "partial"} <= kinds, "totals and partials in 2025-2032")


def test_all_lists_the_invisible(d):
    doc, _ = records(d, ["--city", "Berlin", "--from", "2025", "--to", "2032"])
    everything, _ = records(d, ["--city", "Berlin", "--from", "2025", "--to", "2032", "--all"])
    seen = [e for e in everything["eclipses"] if e["visibility"] != "none"]
    check(len(everything["eclipses"]) > len(doc["eclipses"]), "--all lists more")
    check([e["date"] for e in seen] == [e["date"] for e in doc["eclipses"]],
          "without --all exactly the visible ones")


def test_ics(d):
    out = os.path.join(d, "eclipses.ics")
    r = run(["--city", "Berlin", "--from", "2025", "--to", "2032", "--format", "ics",
             "--output", out], d)
    check(r.returncode == 0 and r.stdout == "", f"ics into a file: {r.stderr}")
    raw = open(out, "rb").read()
    lines = raw.split(b"\r\n")
    check(raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b""), "CRLF lines")
    check(all(len(line) <= 75 for line in lines), "lines folded at 75 octets")
    cal = icalendar.Calendar.from_ical(raw.decode("utf-8"))
    events = [c for c in cal.walk() if c.name == "VEVENT"]
    doc, _ = records(d, ["--city", "Berlin", "--from", "2025", "--to", "2032"])
    check(len(events) == len(doc["eclipses"]), "one event per visible eclipse")
    for ev, e in zip(events, doc["eclipses"]):
        start = ev.decoded("DTSTART")
        end = ev.decoded("DTEND")
        check(start == datetime.datetime.fromisoformat(e["visible_from_local"]),
              f"{e['date']}: DTSTART {start} is the first visible instant")
        check(end == datetime.datetime.fromisoformat(e["visible_to_local"]),
              f"{e['date']}: DTEND {end} is the last visible instant")
        check(start.utcoffset() == datetime.timedelta(0), "DTSTART in UTC")
        check(e["kind"] in str(ev["SUMMARY"]).lower(), f"{e['date']}: the title says the kind")
        check("P1" in str(ev["DESCRIPTION"]), f"{e['date']}: the contacts in the description")
    uids = [str(ev["UID"]) for ev in events]
    check(len(set(uids)) == len(uids), "UIDs differ")
    again = os.path.join(d, "again.ics")
    run(["--city", "Berlin", "--from", "2025", "--to", "2032", "--format", "ics", "-o", again], d)
    cal2 = icalendar.Calendar.from_ical(open(again, encoding="utf-8").read())
    check(uids == [str(c["UID"]) for c in cal2.walk() if c.name == "VEVENT"], "UIDs are stable")


def test_several_matches(d):
    r = run(["--city", "Paris", "--year", "2025", "--format", "json"], d)
    check(r.returncode == 0, f"Paris: {r.stderr}")
    check(json.loads(r.stdout)["place"].endswith("France"), "the most populous Paris")
    check(len(r.stderr.splitlines()) == 1 and "also" in r.stderr, "the others on one line")
    narrowed = run(["--city", "Paris", "--country", "United States", "--year", "2025",
                    "--format", "json"], d)
    check(narrowed.returncode == 0 and "France" not in json.loads(narrowed.stdout)["place"],
          f"--country narrows: {narrowed.stderr}")
    short = run(["--city", "Sant", "--year", "2025", "--format", "json"], d)
    check(short.returncode == 0 and len(short.stderr.splitlines()) == 1 and "more" in short.stderr
          and short.stderr.count(";") <= 11, f"a short name: one line, ten named: {short.stderr!r}")
    folded = run(["--city", "zurich", "--year", "2025", "--format", "json"], d)
    check(folded.returncode == 0 and "rich" in json.loads(folded.stdout)["place"],
          f"accents and case fold: {folded.stderr}")


def test_best(d):
    r = run(["--eclipse", "2025-03-14", "--best", "5", "--format", "json"], d)
    check(r.returncode == 0, f"--best: {r.stderr}")
    ranked = json.loads(r.stdout)["eclipses"]
    check(len(ranked) == 5, "five cities")
    alts = [e["moon_alt_greatest"] for e in ranked]
    check(alts == sorted(alts, reverse=True), "highest Moon first")
    check(all(e["sun_alt_greatest"] < -12 for e in ranked), "all under a dark sky")
    # No peer ranks places: cities taken from elsewhere in the table must not beat the fifth.
    for city in ["Lima", "Bogota", "Mexico City", "Santiago", "Houston", "Quito"]:
        one = run(["--city", city, "--eclipse", "2025-03-14", "--format", "json"], d)
        check(one.returncode == 0, f"{city}: {one.stderr}")
        e = json.loads(one.stdout)["eclipses"][0]
        if e["sun_alt_greatest"] < -12:
            check(e["moon_alt_greatest"] <= alts[-1] + 0.05,
                  f"{city} ({e['moon_alt_greatest']}) does not beat the fifth ({alts[-1]})")


def test_refusals(_):
    cases = [
        (["--bogus"], True, True, "--bogus"),
        (["--year", "1799"], True, True, "1799"),
        (["--year", "2301"], True, True, "2301"),
        (["--from", "2030", "--to", "2020"], True, True, "--from"),
        (["--city", "Xqzzyville", "--year", "2025"], True, True, "Xqzzyville"),
        (["--city", "Berlin"], False, True, "CITY.DBF"),
        ([], True, False, "SHDIAL.CFG"),
        (["--eclipse", "2025-03-15"], True, True, "2025-03-15"),
        (["--eclipse", "2025-02-30"], True, True, "2025-02-30"),
        (["--tz", "Nowhere/Land", "--year", "2025"], True, True, "Nowhere/Land"),
        (["--format", "xml"], True, True, "xml"),
        (["--lat", "95", "--lon", "0"], True, True, "--lat"),
        (["--best", "3"], True, True, "--best"),
        (["--eclipse", "2025-03-14", "--map", "map.gif"], True, True, "map.gif"),
        (["--eclipse", "2025-03-14", "--map", "no/such/dir/map.png"], True, True, "map.png"),
    ]
    for args, table, config, named in cases:
        d = scratch(table, config)
        out = os.path.join(d, "out.txt")
        r = run(args + ["--output", out], d)
        check(r.returncode == 2, f"{args}: exit {r.returncode}")
        check(len(r.stderr.splitlines()) == 1 and named in r.stderr,
              f"{args}: one line naming {named!r}: {r.stderr!r}")
        check(r.stdout == "" and not os.path.exists(out), f"{args}: nothing written")
    for damaged, args in (("CITY.DBF", ["--city", "Berlin", "--year", "2025"]),
                          ("SHDIAL.CFG", ["--year", "2025"])):
        d = scratch()
        with open(os.path.join(d, damaged), "wb") as f:
            f.write(b"\x00\xff garbage \x1a" * 7)
        r = run(args, d)
        check(r.returncode == 2 and damaged in r.stderr and len(r.stderr.splitlines()) == 1,
              f"a damaged {damaged}: exit {r.returncode}, {r.stderr!r}")


def test_pictures(d):
    """The map and the diagram for a city: a PNG of the size asked for, an SVG that parses."""
    png, svg = os.path.join(d, "map.png"), os.path.join(d, "diagram.svg")
    r = run(["--eclipse", "2025-03-14", "--city", "Berlin", "--map", png, "--diagram", svg,
             "--size", "800x450", "--format", "json"], d)
    check(r.returncode == 0 and json.loads(r.stdout)["eclipses"][0]["date"] == "2025-03-14",
          f"--map and --diagram beside the record: {r.stderr}")
    with open(png, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and int.from_bytes(head[16:20], "big") == 800 and
          int.from_bytes(head[20:24], "big") == 450, "the map is an 800 x 450 PNG")
    root = ET.parse(svg).getroot()
    check(root.tag.endswith("svg") and root.get("width") == "800px", "the diagram is an SVG")


def test_data_directory_fallback(_):
    d = scratch(False, False)
    xdg = os.path.join(d, "xdg", "shadowdial")
    os.makedirs(xdg)
    shutil.copy(CITY_DBF, os.path.join(xdg, "CITY.DBF"))
    shutil.copy(CONFIG, os.path.join(xdg, "SHDIAL.CFG"))
    r = run(["--year", "2025"], d)
    check(r.returncode == 0 and "TARNWIESEN" in r.stdout,
          f"SHDIAL.CFG from $XDG_DATA_HOME/shadowdial: {r.stderr}")
    r = run(["--city", "Berlin", "--year", "2025"], d)
    check(r.returncode == 0, f"CITY.DBF from $XDG_DATA_HOME/shadowdial: {r.stderr}")
    # With XDG_DATA_HOME empty the default, ~/.local/share/shadowdial.
    d = scratch(False, False)
    home_data = os.path.join(d, ".local", "share", "shadowdial")
    os.makedirs(home_data)
    shutil.copy(CONFIG, os.path.join(home_data, "SHDIAL.CFG"))
    r = run(["--year", "2025"], d, xdg=False)
    check(r.returncode == 0 and "TARNWIESEN" in r.stdout,
          f"SHDIAL.CFG from ~/.local/share/shadowdial: {r.stderr}")
    # The current directory's file comes first.
    with open(os.path.join(d, "SHDIAL.CFG"), "w") as f:
        f.write("PLACE=HERE\nLONGITUDE=10.00WL\nLATITUDE=20.00SB\nZONE=-1\n")
    r = run(["--year", "2025"], d, xdg=False)
    check(r.returncode == 0 and "HERE" in r.stdout and "20.000° S, 10.000° W" in r.stdout,
          f"SHDIAL.CFG of the current directory first: {r.stdout[:200]!r} {r.stderr}")


def main():
    known = {name[len("test_"):]: f for name, f in globals().items() if name.startswith("test_")}
    unknown = [c for c in CASES if c not in known]
    if unknown:
        print("no such case:", " ".join(unknown), "; the cases:", " ".join(known))
        return 2
    try:
        for case in CASES or known:
            known[case](scratch())
    finally:
        for d in scratch_dirs:
            shutil.rmtree(d, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
