#!/usr/bin/env python3
"""Writes resources/seed/bm_jp.tsv: the pinyin initial of every CJK ideograph of GBK.

A line is "character TAB initial"; the initial is the first letter, in upper case, of the
first kMandarin reading of the character in the Unihan database. Characters without a reading
are left out. The program computes the GB2312 level-1 characters from their code ranges and
looks every other character up in this table; the level-1 characters are listed too, so the
table alone answers for every character of GBK.

Usage: tools/gen_bm_jp.py [Unihan_Readings.txt.bz2] [output.tsv]
"""

import bz2
import os
import sys
import unicodedata

DEFAULT_READINGS = "/usr/share/unicode/Unihan_Readings.txt.bz2"
DEFAULT_OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "seed", "bm_jp.tsv")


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


def is_ideograph(ch):
    return unicodedata.name(ch, "").startswith(("CJK UNIFIED IDEOGRAPH", "CJK COMPATIBILITY IDEOGRAPH"))


def gbk_characters():
    # Every two-byte code of GBK: lead byte 0x81..0xFE, trail byte 0x40..0xFE without 0x7F.
    for first in range(0x81, 0xFF):
        for second in range(0x40, 0xFF):
            if second == 0x7F:
                continue
            try:
                ch = bytes([first, second]).decode("gbk")
            except UnicodeDecodeError:
                continue
            if len(ch) == 1:
                yield ch


def main():
    readings_path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_READINGS
    output_path = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUTPUT
    readings = read_mandarin(readings_path)
    rows = []
    seen = set()
    for ch in gbk_characters():
        if ch in seen or not is_ideograph(ch) or ch not in readings:
            continue
        letter = initial(readings[ch])
        if letter:
            seen.add(ch)
            rows.append(f"{ch}\t{letter}\n")
    os.makedirs(os.path.dirname(os.path.abspath(output_path)), exist_ok=True)
    with open(output_path, "w", encoding="utf-8", newline="\n") as out:
        out.writelines(rows)
    print(f"{len(rows)} characters written to {output_path}")


if __name__ == "__main__":
    main()
