#!/usr/bin/env python3
"""Writes a KiCad board that holds COPIES copies of a board's footprints, tracks, vias and zones.

    bench/kicad_copies.py BOARD COPIES OUT

The copies lie on top of the first (the conversion does not mind), with references made unique by
a suffix ("R1", "R1_2", "R1_3"...); the outline and everything else stay single. For measuring
large KiCad boards: the 50-times copy of the video demo board is 370 MB.
"""
import re
import sys

COPIED = ("footprint", "module", "segment", "via", "zone", "arc")


def top_level_blocks(text):
    """The board's text split into (head, [(name, block)...], tail) at the top level's lists."""
    start = text.index("(", 1)
    depth, i, blocks, begin = 0, start, [], None
    in_text = False
    while i < len(text):
        c = text[i]
        if in_text:
            if c == "\\":
                i += 1
            elif c == '"':
                in_text = False
        elif c == '"':
            in_text = True
        elif c == "(":
            if depth == 0:
                begin = i
            depth += 1
        elif c == ")":
            if depth == 0:
                return text[:start], blocks, text[i:]
            depth -= 1
            if depth == 0:
                name = re.match(r"\(([A-Za-z_]+)", text[begin:begin + 40]).group(1)
                blocks.append((name, text[begin:i + 1]))
        i += 1
    raise ValueError("unbalanced board")


def main():
    board, copies, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(board, encoding="utf-8") as f:
        head, blocks, tail = top_level_blocks(f.read())
    with open(out, "w", encoding="utf-8") as f:
        f.write(head)
        for _, block in blocks:
            f.write(block + "\n  ")
        for copy in range(2, copies + 1):
            for name, block in blocks:
                if name not in COPIED:
                    continue
                block = re.sub(r'\(fp_text reference "([^"]*)"', rf'(fp_text reference "\1_{copy}"', block)
                block = re.sub(r'\(property "Reference" "([^"]*)"', rf'(property "Reference" "\1_{copy}"', block)
                f.write(block + "\n  ")
        f.write(tail)


if __name__ == "__main__":
    main()
