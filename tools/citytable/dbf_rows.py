"""Prints every record of a table as Debian's python3-dbfread reads it: the count of records,
then one line per record with its fields in order, separated by tabs (UTF-8; dbfread drops a
character field's trailing spaces).

  dbf_rows.py FILE

Runs under /usr/bin/python3, where the Debian package lives.
"""
import sys

import dbfread


def main(path):
    table = dbfread.DBF(path, encoding="cp437", char_decode_errors="strict")
    print("records", table.header.numrecords, "fields",
          " ".join(f"{f.name}:{f.type}{f.length}" for f in table.fields))
    for record in table:
        print("\t".join(record.values()))
    print("deleted", len(table.deleted))


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    main(sys.argv[1])
