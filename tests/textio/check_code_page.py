"""Checks a code page table of the program byte by byte against the code
page as Python's codecs publish it: each byte from 0x80 to 0xFF must read as
the same character, be written back as the same byte, and be recoded to
Windows-1251 as that character's byte there or, where Windows-1251 lacks it,
as its escape \\U+XXXX. The one byte Windows-1251 leaves unassigned (0x98)
reads as U+0098, as web browsers read it, and is written back as itself.

Usage: /usr/bin/python3 check_code_page.py <code_page_driver executable> [Windows-1251|KOI8-R|CP866]
"""
import subprocess
import sys

CODECS = {"Windows-1251": "cp1251", "KOI8-R": "koi8_r", "CP866": "cp866"}


def in_windows1251(character):
    try:
        return character.encode("cp1251") if character != "\x98" else b"\x98"
    except UnicodeEncodeError:
        return ("\\U+%04X" % ord(character)).encode("ascii")


def main():
    name = sys.argv[2] if len(sys.argv) > 2 else "Windows-1251"
    codec = CODECS[name]
    out = subprocess.run(sys.argv[1:3], check=True, capture_output=True, text=True).stdout
    problems = []
    rows = out.split()
    if len(rows) != 4 * 128:
        print("FAIL: expected 128 rows")
        return 1
    for k in range(128):
        byte_hex, utf8_hex, back_hex, recoded_hex = rows[4 * k: 4 * k + 4]
        b = int(byte_hex, 16)
        got = bytes.fromhex(utf8_hex).decode("utf-8")
        try:
            want = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            want = "\x98"
        if got != want:
            problems.append("%02X reads as U+%04X, the code page says U+%04X" % (b, ord(got), ord(want)))
        back = bytes.fromhex(back_hex)
        want_back = bytes([b])
        if back != want_back:
            problems.append("%02X is written back as %r" % (b, back))
        recoded = bytes.fromhex(recoded_hex)
        if recoded != in_windows1251(want):
            problems.append("%02X is recoded to Windows-1251 as %r" % (b, recoded))
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print("ok: 128 bytes as %s has them" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
