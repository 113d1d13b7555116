"""Checks the program's Windows-1251 table byte by byte against the code page
as Python's codec publishes it: each byte from 0x80 to 0xFF must read as the
same character and be written back as the same byte. The one byte the code
page leaves unassigned (0x98) reads as U+FFFD and is written as its escape.

Usage: /usr/bin/python3 check_code_page.py <code_page_driver executable>
"""
import subprocess
import sys


def main():
    out = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    problems = []
    rows = out.split()
    if len(rows) != 3 * 128:
        print("FAIL: expected 128 rows")
        return 1
    for k in range(128):
        byte_hex, utf8_hex, back_hex = rows[3 * k: 3 * k + 3]
        b = int(byte_hex, 16)
        got = bytes.fromhex(utf8_hex).decode("utf-8")
        try:
            want = bytes([b]).decode("cp1251")
        except UnicodeDecodeError:
            want = "\ufffd"
        if got != want:
            problems.append("%02X reads as U+%04X, the code page says U+%04X" % (b, ord(got), ord(want)))
        back = bytes.fromhex(back_hex)
        want_back = bytes([b]) if want != "\ufffd" else b"\\U+FFFD"
        if back != want_back:
            problems.append("%02X is written back as %r" % (b, back))
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print("ok: 128 bytes as the code page has them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
