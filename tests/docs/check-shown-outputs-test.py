#!/usr/bin/env python3
"""check-shown-outputs-test.py: the checker of shown outputs on small documents, with a
stand-in for quorvel-report that prints known lines: an excerpt passes, a changed or left-out
line fails and the message shows the real line, elisions pass, unmarked outputs and marked
outputs of commands that cannot run are markup errors, other blocks are left alone."""

import importlib.util
import io
import os
import stat
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
loader_spec = importlib.util.spec_from_file_location("checker", os.path.join(HERE, "check-shown-outputs.py"))
checker = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(checker)

# Prints five lines, its arguments, whether the examples are beside it, and a line on stderr.
STAND_IN = """#!/bin/sh
printf 'one\\ntwo  \\r\\nthree\\nfour is longer\\nfive\\n'
echo "args: $*"
[ -f examples/case.toml ] && [ "$PWD" != "$SOURCE" ] && echo "examples: beside"
echo "warning: on stderr" >&2
"""

FENCE = "```"


def doc(command, output, marker=True, language="sh"):
    text = "%s%s\n%s\n%s\n\n" % (FENCE, language, command, FENCE)
    if marker:
        text += "<!-- output -->\n"
    return text + "%s\n%s\n%s\n" % (FENCE, output, FENCE)


# Name, document, failures expected, a text the report must hold.
CASES = [
    ("contiguous excerpt", doc("quorvel-report --rpm 80", "two\nthree"), 0, "ok"),
    ("whole output with its arguments", doc("build/quorvel-report \\\n  --rpm 80 'a b'",
                                            "five\nargs: --rpm 80 a b\nexamples: beside"), 0, "ok"),
    ("a changed line", doc("quorvel-report", "two\nthree\nfour is shorter"), 1,
     "four is longer"),
    ("a line left out", doc("quorvel-report", "one\nthree"), 1, "'three'"),
    ("first line nowhere", doc("quorvel-report", "zero\ntwo"), 1, "+one"),
    ("a line's end elided", doc("quorvel-report", "three\nfour ...\nfive"), 0, "ok"),
    ("lines elided", doc("quorvel-report", "one\n...\nfive"), 0, "ok"),
    ("elision keeps the order", doc("quorvel-report", "five\n...\none"), 1, "not where"),
    ("standard error", doc("quorvel-report", "warning: on stderr"), 0, "ok"),
    ("no marker", doc("quorvel-report --rpm 80", "two", marker=False), 1, "no <!-- output -->"),
    ("no marker, a sentence between",
     "```sh\nquorvel-report\n```\n\nIt prints:\n\n```\nnothing like it\n```\n", 0,
     "0 shown outputs"),
    ("marked after sudo", doc("sudo apt install quorvel", "two"), 1, "cannot run"),
    ("marked after a redirection", doc("quorvel-report --rpm 80 > out.txt", "two"), 1,
     "cannot run"),
    ("marked after a placeholder", doc("quorvel-report --shard {}/8", "two"), 1, "cannot run"),
    ("marked after two commands", doc("quorvel-report\nquorvel-report --rpm 9", "two"), 1,
     "2 commands"),
    ("sudo without marker is left alone", doc("sudo apt install quorvel", "zzz", marker=False),
     0, "0 shown outputs"),
    ("powershell is not a shell block here", doc("quorvel-report x", "zzz", False, "powershell"),
     0, "0 shown outputs"),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        program = os.path.join(work, "stand-in")
        with open(program, "w") as f:
            f.write(STAND_IN)
        os.chmod(program, os.stat(program).st_mode | stat.S_IXUSR)
        source = os.path.join(work, "source")
        os.makedirs(os.path.join(source, "examples"))
        open(os.path.join(source, "examples", "case.toml"), "w").close()
        os.environ["SOURCE"] = source
        for name, text, expected, needle in CASES:
            path = os.path.join(source, "doc.md")
            with open(path, "w") as f:
                f.write(text)
            out = io.StringIO()
            found = checker.check(program, source, [path], out)
            report = out.getvalue()
            if found != expected or needle not in report:
                failures += 1
                print("FAIL %s: %d problems (expected %d), report:\n%s" % (name, found, expected,
                                                                          report))
            else:
                print("ok   %s" % name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
