"""A city table as other dBase III programs write and read it, for the Location manager's tests.

  city_peer.py write FILE   writes a city table with Debian's python3-dbf
  city_peer.py read FILE    prints the records as Debian's python3-dbfread reads them

Runs under /usr/bin/python3, where the Debian packages live.
"""
import sys

CITIES = [
    (" M\u00fcnchen", " Deutschland", "-0113500", "+480800", " + 01 ", " Bayern"),
    (" Z\u00fcrich", " Schweiz", "-0083300", "+472200", " + 01 ", ""),
    (" Orl\u00e9ans", " France", "-0015400", "+475400", " + 01 ", ""),
    (" G\u00f6teborg", " Sverige", "-0115800", "+574200", " + 01 ", ""),
]


def write(path):
    import dbf

    table = dbf.Table(path, "location C(32); country C(32); longitude C(8); latitude C(7); "
                      "zone C(6); remark C(52)", dbf_type="db3", codepage="cp437")
    table.open(dbf.READ_WRITE)
    for city in CITIES:
        table.append(city)
    table.close()


def read(path):
    import dbfread

    for record in dbfread.DBF(path, encoding="cp437", char_decode_errors="strict"):
        print(" | ".join(f"{k}={v!r}" for k, v in record.items()))


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    {"read": read, "write": write}[sys.argv[1]](sys.argv[2])
