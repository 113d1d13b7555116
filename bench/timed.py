#!/usr/bin/python3
"""Runs a command under GNU time and prints "elapsed_s cpu_s peak_kB" to the
file given first: wall time to the microsecond (GNU time gives hundredths
only, too coarse beside a copy of some hundredths of a second), user + system
time, and the peak resident size as GNU time reports it. The command's
standard output goes to the second argument ("-" keeps it).

    bench/timed.py RESULT_FILE OUTPUT_FILE COMMAND [ARG...]
"""
import os
import subprocess
import sys
import tempfile
import time


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    result, output, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    out = None if output == "-" else open(output, "wb")
    with tempfile.NamedTemporaryFile("r") as usage:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%U %S %M", "-o", usage.name] + command, stdout=out)
        elapsed = time.perf_counter() - start
        user, system, peak = usage.read().split()[-3:]
    with open(result, "w") as f:
        f.write("%.4f %.2f %s\n" % (elapsed, float(user) + float(system), peak))
    sys.exit(status)


if __name__ == "__main__":
    main()
