#!/usr/bin/env python3
"""Writes a variant of an IDF board file with loop 0 of its board outline changed, to compare the
check's verdict with another reader's: "reversed" runs the loop the other way round (points in
the opposite order, each arc's angle negated and carried by the arc's other end), "open" drops
its closing record.

    idf_loop_variant.py reversed|open BOARD_IN BOARD_OUT
"""
import sys


def main():
    kind, source, target = sys.argv[1:4]
    lines = open(source, "rb").read().decode("latin-1").splitlines()
    start = next(i for i, line in enumerate(lines) if line.strip().upper().startswith(".BOARD_OUTLINE"))
    first = start + 2  # after the thickness line
    end = first
    while end < len(lines) and lines[end].split()[:1] == ["0"]:
        end += 1
    records = [lines[i].split() for i in range(first, end)]
    if kind == "open":
        records = records[:-1]
    else:
        points = [(r[1], r[2]) for r in records]
        angles = [r[3] for r in records]
        reversed_records = []
        for k in range(len(points)):
            i = len(points) - 1 - k
            # The arc that ended at point i+1 now ends at point i.
            angle = angles[i + 1] if i + 1 < len(points) else "0"
            if angle not in ("0", "0.0"):
                angle = angle[1:] if angle.startswith("-") else "-" + angle
            reversed_records.append(["0", points[i][0], points[i][1], angle if k > 0 else "0"])
        records = reversed_records
    lines[first:end] = [" ".join(r) for r in records]
    open(target, "wb").write(("\r\n".join(lines) + "\r\n").encode("latin-1"))


if __name__ == "__main__":
    main()
