#!/usr/bin/env python3
"""Writes damaged and hostile design descriptions into a folder, to compare what two builds of
the loader say about them (tools/compare_outputs.sh --once).

    tools/damaged_descriptions.py OUT_DIR [SOURCE.json]

From the example design (or SOURCE): the text cut short every 7 bytes, bytes replaced,
removed and inserted at random places, keys given twice, values of the wrong kind, deep and
unclosed nesting, texts with escapes, odd numbers, byte-order marks and NUL bytes. The same
seed gives the same files.
"""
import os
import random
import re
import sys

if len(sys.argv) not in (2, 3) or sys.argv[1].startswith("-"):
    sys.exit("usage: tools/damaged_descriptions.py OUT_DIR [SOURCE.json]")
out = sys.argv[1]
source = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "examples", "demo.json")
demo = open(source, "rb").read()
os.makedirs(out, exist_ok=True)
rng = random.Random(20261218)
count = 0


def write(name, data):
    global count
    with open(os.path.join(out, name + ".json"), "wb") as f:
        f.write(data)
    count += 1


# Cut short.
for size in range(0, len(demo), 7):
    write("cut_%06d" % size, demo[:size])

# One byte replaced, removed or inserted.
bytes_pool = b'{}[],:"\\-0123456789.eE +tfnu\n\r\t\x00\x01\x7f\xc3\xa9\xff\xed\xa0\xef\xbb\xbf/xX'
for i in range(1500):
    at = rng.randrange(len(demo))
    b = bytes([rng.choice(bytes_pool)])
    kind = rng.randrange(3)
    if kind == 0:
        text = demo[:at] + b + demo[at + 1:]
    elif kind == 1:
        text = demo[:at] + demo[at + 1:]
    else:
        text = demo[:at] + b + demo[at:]
    write("byte_%04d" % i, text)

# Keys given twice, values of the wrong kind.
keys = [m for m in re.finditer(rb'"([A-Za-z]+)":\s*', demo)]
for i in range(300):
    m = rng.choice(keys)
    write("repeat_%03d" % i, demo[:m.start()] + m.group(0) + b"1, " + demo[m.start():])
wrong = [b'"text"', b"1", b"-1", b"2147483648", b"1.5", b"1e400", b"[]", b"{}", b"[1]", b"[1, 2, 3]",
         b"null", b"true", b'{"x": 1}', b"[[0, 0]]", b'"\\u00e9"', b"99999999999999999999999"]
for i in range(400):
    m = rng.choice(keys)
    rest = demo[m.end():]
    value_end = re.match(rb'("([^"\\]|\\.)*"|-?[0-9.eE+-]+|true|false|null|\[[^\[\]]*\])', rest)
    if not value_end:
        continue
    write("kind_%03d" % i, demo[:m.end()] + rng.choice(wrong) + rest[value_end.end():])

# Deep and unclosed nesting in the places a value goes.
depth = 100000
places = [m.end() for m in re.finditer(rb'"(pads|layer|at|points|components|items|colour)":\s*', demo)][:12]
for i, at in enumerate(places):
    for j, (inside, tail) in enumerate([(b"[" * depth + b"]" * depth, b""), (b"[" * depth, b""),
                                        (b"[" * depth + b"x", b""), (b'{"a":' * depth + b"1" + b"}" * depth, b""),
                                        (b'{"a":' * depth + b'1, "a"', b""), (b"[" * 1000 + b"1," * 5000 + b"]" * 1000, b"")]):
        write("deep_%02d_%d" % (i, j), demo[:at] + inside + (demo[at:] if not tail else tail))
write("deep_top", b"[" * depth)
write("deep_top_closed", b"[" * depth + b"]" * depth)
write("deep_unknown", b'{"colour": ' + b'{"a": ' * depth + b"0" + b"}" * depth + b"}")

# Texts with escapes, in keys and values.
texts = [rb'"\u00e9"', rb'"\ud83d\ude00"', rb'"\ud83d"', rb'"\udc00"', rb'"\ud83dx"', rb'"\ud83d\u0041"',
         rb'"\u12"', rb'"\u12g4"', rb'"\x"', rb'"a\u0000b"', b'"a\tb"', b'"a\nb"', b'"\x7f"', b'"\xc0\x80"',
         b'"\xe0\x80\x80"', b'"\xed\xa0\x80"', b'"\xf4\x90\x80\x80"', b'"\xe2\x82"', b'"\x80"', b'"abc',
         rb'"\/\b\f\n\r\t\"\\"', rb'"\uDBFF\uDFFF"', rb'"\ud800\\"', b'"\xf0\x9f\x98\x80"']
strings = [m for m in re.finditer(rb'"([^"\\]|\\.)*"', demo)]
for i in range(300):
    m = rng.choice(strings)
    write("text_%03d" % i, demo[:m.start()] + rng.choice(texts) + demo[m.end():])

# Numbers.
numbers = [b"-0", b"01", b"+1", b"-", b"1.", b"1.e5", b"1e", b"1e+", b"1E-2", b"0.5", b"1e308", b"1e309", b"-1e999",
           b"10e308", b"0.0001e309", b"1" + b"0" * 320, b"1" + b"0" * 320 + b"e-300", b"9" * 25, b"-9223372036854775808",
           b"-9223372036854775809", b"18446744073709551615", b"18446744073709551616", b"1e-400", b"7x", b"0x10"]
nums = [m for m in re.finditer(rb'(?<=[\[ :,])-?[0-9]+(?=[,\] }])', demo)]
for i in range(300):
    m = rng.choice(nums)
    write("number_%03d" % i, demo[:m.start()] + rng.choice(numbers) + demo[m.end():])

# Byte-order marks, NUL bytes, blanks, the end.
write("bom", b"\xef\xbb\xbf" + demo)
write("bom_half", b"\xef\xbb" + demo)
write("bom_only", b"\xef\xbb\xbf")
write("bom_bad", b"\xef\x00\xbf{}")
write("bom_then_blank", b"\xef\xbb\xbf \n" + demo)
write("nul_after", demo + b"\x00 garbage")
write("nul_inside", demo[:100] + b"\x00" + demo[100:])
write("blanks_only", b" \r\n\t ")
write("trailing", demo + b" {}")
write("trailing_number", demo + b"\n1")
write("trailing_number_newline", b"{}\n1\n")
write("number_top_newline", b"1\n")
write("two_numbers", b'{"relativeOrigin": [1 2\n]}')
for i in range(200):
    at = rng.randrange(len(demo))
    write("nul_%03d" % i, demo[:at] + b"\x00" + demo[at:])
print("%d descriptions in %s" % (count, out))
