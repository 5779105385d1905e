#!/usr/bin/env python3
"""Writes resources/seed/bm_jp.tsv: the pinyin initial of every GB2312 character whose code
lies outside the level-1 ranges that the program computes itself.

A line is "character TAB initial"; the initial is the first letter, in upper case, of the
first kMandarin reading of the character in the Unihan database. Characters without a reading
are left out.

Usage: tools/gen_bm_jp.py [Unihan_Readings.txt.bz2] [output.tsv]
"""

import bz2
import os
import sys
import unicodedata

DEFAULT_READINGS = "/usr/share/unicode/Unihan_Readings.txt.bz2"
DEFAULT_OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "seed", "bm_jp.tsv")

# Codes (first byte * 256 + second byte) that the level-1 table covers.
LEVEL1_FIRST = 45217
LEVEL1_LAST = 55289
GAP_FIRST = 53641  # between the X and Y ranges: looked up in the table too
GAP_LAST = 53688


def needs_table(code):
    return code < LEVEL1_FIRST or code > LEVEL1_LAST or GAP_FIRST <= code <= GAP_LAST


def read_mandarin(path):
    readings = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3 and parts[1] == "kMandarin":
                readings[chr(int(parts[0][2:], 16))] = parts[2].split()[0]
    return readings


def initial(reading):
    # "lǘ" -> "L": drop the tone marks, keep the base letter.
    base = unicodedata.normalize("NFD", reading)[0]
    return base.upper() if base.isascii() and base.isalpha() else None


def gb2312_characters():
    for first in range(0xA1, 0xF8):
        for second in range(0xA1, 0xFF):
            try:
                ch = bytes([first, second]).decode("gb2312")
            except UnicodeDecodeError:
                continue
            yield first * 256 + second, ch


def main():
    readings_path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_READINGS
    output_path = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUTPUT
    readings = read_mandarin(readings_path)
    rows = []
    for code, ch in gb2312_characters():
        if not needs_table(code) or ch not in readings:
            continue
        letter = initial(readings[ch])
        if letter:
            rows.append(f"{ch}\t{letter}\n")
    os.makedirs(os.path.dirname(os.path.abspath(output_path)), exist_ok=True)
    with open(output_path, "w", encoding="utf-8", newline="\n") as out:
        out.writelines(rows)
    print(f"{len(rows)} characters written to {output_path}")


if __name__ == "__main__":
    main()
