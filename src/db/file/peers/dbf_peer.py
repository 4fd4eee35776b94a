"""Other programs' view of dBase III tables, for the table file tests.

  dbf_peer.py read FILE    prints FILE as Debian's python3-dbfread reads it
  dbf_peer.py write FILE   writes a dBase III table with Debian's python3-dbf
  dbf_peer.py memo FILE    prints the memo texts of FILE as python3-dbf and python3-dbfread
                           read them, one line a record each

Runs under /usr/bin/python3, where the Debian packages live.
"""
import datetime
import sys


def read(path):
    import dbfread

    table = dbfread.DBF(path, encoding="cp437", char_decode_errors="strict")
    print("version", table.header.dbversion, "records", table.header.numrecords)
    for field in table.fields:
        print("field", field.name, field.type, field.length, field.decimal_count)
    for record in table:
        print("record", " | ".join(f"{k}={v!r}" for k, v in record.items()))
    for record in table.deleted:
        print("deleted", " | ".join(f"{k}={v!r}" for k, v in record.items()))


def write(path):
    import dbf

    table = dbf.Table(path, "name C(20); pop N(8,2); ok L; born D", dbf_type="db3",
                      codepage="cp437")
    table.open(dbf.READ_WRITE)
    table.append(("Z\u00fcrich", 1234.5, True, datetime.date(1996, 7, 4)))
    table.append(("Basel", -3.25, False, None))
    table.append(("Gone", 1, True, datetime.date(2000, 1, 21)))
    dbf.delete(table[2])
    table.close()


def memo(path):
    import dbf
    import dbfread

    theirs = dbf.Table(path, codepage="cp437")
    theirs.open(dbf.READ_ONLY)
    memo_fields = [n for n in theirs.field_names if theirs.field_info(n)[0] == ord("M")]
    for record in theirs:
        print("dbf", " | ".join(repr(record[n]) for n in memo_fields))
    theirs.close()
    for record in dbfread.DBF(path, encoding="cp437", char_decode_errors="strict"):
        print("dbfread", " | ".join(repr(v) for k, v in record.items() if k.lower() in memo_fields))


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    {"read": read, "write": write, "memo": memo}[sys.argv[1]](sys.argv[2])
