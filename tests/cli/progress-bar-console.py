#!/usr/bin/env python3
"""progress-bar-console.py EXE [EMULATOR...]: the progress bar of the Windows build, run
under Wine from a pseudo-terminal, which Wine turns into the program's console. The bar shows
on the console when the rows go elsewhere (FILE named, or standard output redirected) and
never when they go to the console or when standard error is not the console. The cases run
side by side, each in a folder of its own below the current one."""

import concurrent.futures
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

# Forty million cases on one processor (see one_processor): the bar waits a second, and this
# runs for far longer, however many cores the machine has.
STUDY = ["--sweep", "rpm=1:100:20000", "--sweep", "pump-depth=0.2:0.9:2000"]
BAR = re.compile(rb"\] \d{1,3}%")

# Name, standard output and standard error ("console" or "null"), FILE, the bar expected.
CASES = [
    ("rows to FILE named at the console", "console", "console", "rows.csv", True),
    ("rows to standard output redirected", "null", "console", None, True),
    ("rows to standard output on the console", "console", "console", None, False),
    ("rows to - on the console", "console", "console", "-", False),
    ("standard error not the console", "console", "null", "rows.csv", False),
]


def one_processor():
    """In the child: one of the processors it may use, so that the study's length does not
    hang on the machine's count of cores (four million cases take 0.4 s on 15 natively)."""
    allowed = sorted(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {allowed[os.getpid() % len(allowed)]})


def run_case(case, command):
    name, out, err, file, expected = case
    folder = tempfile.mkdtemp(dir=os.getcwd())  # inside the build tree, as wine-run.sh wants
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    null = os.open(os.devnull, os.O_WRONLY)
    streams = {"console": slave, "null": null}
    process = subprocess.Popen(command + STUDY + ([file] if file else []), cwd=folder,
                               stdin=slave, stdout=streams[out], stderr=streams[err],
                               preexec_fn=one_processor)
    shown = b""
    started = None  # when the first rows were seen: the bar is due a second later
    deadline = time.monotonic() + 90
    try:
        while time.monotonic() < deadline and process.poll() is None:
            if select.select([master], [], [], 0.05)[0]:
                shown = shown[-200:] + os.read(master, 65536)
                if BAR.search(shown):
                    break
            if started is None and (b"barrel-diameter" in shown or
                                    any(n.startswith(".rows.csv") for n in os.listdir(folder))):
                started = time.monotonic()
            if not expected and started is not None and time.monotonic() > started + 2.5:
                break
        running = process.poll() is None
    finally:
        process.kill()
        process.wait()
        for fd in (master, slave, null):
            os.close(fd)
        shutil.rmtree(folder)
    bar = BAR.search(shown) is not None
    if bar != expected:
        return f"{name}: {'a bar' if bar else 'no bar'} on the console"
    if not expected and not running:
        return f"{name}: the study ended before the bar was due"
    if not expected and started is None:
        return f"{name}: no rows seen within 90 s"
    return None


def main():
    command = sys.argv[2:] + [sys.argv[1]]
    with concurrent.futures.ThreadPoolExecutor(len(CASES)) as pool:
        faults = [f for f in pool.map(lambda c: run_case(c, command), CASES) if f]
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f"the bar shows where it should in all {len(CASES)} cases")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
