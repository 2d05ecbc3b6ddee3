#!/usr/bin/env python3
"""complete-in-pty.py SHELL BASH_FILE ZSH_FILE: types command lines with TAB into an
interactive shell on a pseudo-terminal, as a user would, presses Enter and checks the words
that quorvel-report then receives. SHELL is "bash" (the bash file sourced alone), "bash-completion"
(bash-completion loaded, which finds the bash file in its own folder on first use) or "zsh".
quorvel-report is a shell function here that prints its arguments, so only the completion is
under test. The folder holds names with blanks, quotes, "$" and non-ASCII characters."""

import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

FILES = ["my results/run 1.csv", "it's here.csv", "Zürich 測定.csv", 'a$b "c".txt',
         "--odd name.txt", "back\\slash.txt"]
RUN = "my results/run 1.csv"

# What is typed after "quorvel-report " before Enter, the arguments that arrive, and the
# shells the case is for when not all.
CASES = [
    ("my\tr\t", [RUN]),
    ("'my r\tr\t", [RUN]),
    ('"my r\tr\t', [RUN]),
    ("my\\ r\tr\t", [RUN]),
    ("it\t", ["it's here.csv"]),
    ("it\\'\t", ["it's here.csv"]),
    ("\"it's\t", ["it's here.csv"]),
    ("a\\$\t", ['a$b "c".txt']),
    # zsh's own file completion stops at a typed "\\", for every command.
    ("back\\\\s\t", ["back\\slash.txt"], "bash"),
    ("Z\t", ["Zürich 測定.csv"]),
    ("a\t", ['a$b "c".txt']),
    ("~/my\tr\t", ["{home}/" + RUN]),
    ("--plot my\tr\t", ["--plot", RUN]),
    ("--plot=my\tr\t", ["--plot=" + RUN]),
    ("--format=j\t", ["--format=json"]),
    ("--format s\t", ["--format", "summary"]),
    ("--units=ps\t", ["--units=psi"]),
    ("--flow-units=k\t", ["--flow-units=kg-h"]),
    ("--sweep=pump-d\t0.3:0.6:4", ["--sweep=pump-depth=0.3:0.6:4"]),
    ("--sweep pump-d\t0.3:0.6:4", ["--sweep", "pump-depth=0.3:0.6:4"]),
    ("--locale-n\t", ["--locale-numbers"]),
    ("-- --o\t", ["--", "--odd name.txt"]),
    # Nothing to offer for a free text: no file name slips in.
    ("--rpm=\t", ["--rpm="]),
    ("--rpm \t", ["--rpm"]),
]

PROMPT = b"READY> "
MORE = b"MORE> "  # the shell waits for the rest of a quoted word
PRINTER = "quorvel-report() { printf '{{'; printf '<%s>' \"$@\"; printf '}}\\n'; }\n"


def start(argv, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 200, 0, 0))
    return pid, fd


def read_until(fd, pattern, timeout=10.0):
    """What the terminal shows until `pattern` (bytes regex) matches it."""
    seen = b""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
            match = re.search(pattern, seen, re.S)
            if match:
                return match
    raise TimeoutError(seen.decode("utf-8", "replace"))


def shell_command(kind, bash_file, zsh_file, scratch):
    env = {"HOME": scratch, "PATH": os.environ["PATH"], "TERM": "xterm", "LANG": "C.UTF-8",
           "LC_ALL": "C.UTF-8", "INPUTRC": os.path.join(scratch, ".inputrc")}
    with open(env["INPUTRC"], "w") as f:
        f.write("set bell-style none\n")
    rc = os.path.join(scratch, ".rc")
    if kind == "zsh":
        comp = os.path.join(scratch, ".zfunc")
        os.mkdir(comp)
        shutil.copy(zsh_file, os.path.join(comp, "_quorvel-report"))
        with open(os.path.join(scratch, ".zshrc"), "w") as f:
            f.write(f"fpath=({comp} $fpath)\nautoload -Uz compinit\ncompinit -u -D\n"
                    f"unsetopt PROMPT_SP BEEP\nPROMPT='{PROMPT.decode()}'\n"
                    f"PROMPT2='{MORE.decode()}'\n{PRINTER}")
        env["ZDOTDIR"] = scratch
        return ["zsh", "-i"], env
    with open(rc, "w") as f:
        if kind == "bash-completion":
            # Found where bash-completion looks for a user's own completions.
            folder = os.path.join(scratch, ".bc", "completions")
            os.makedirs(folder)
            shutil.copy(bash_file, os.path.join(folder, "quorvel-report"))
            env["BASH_COMPLETION_USER_DIR"] = os.path.join(scratch, ".bc")
            f.write("source /usr/share/bash-completion/bash_completion\n")
        else:
            f.write(f"source '{bash_file}'\n")
        f.write(f"PS1='{PROMPT.decode()}'\nPS2='{MORE.decode()}'\n{PRINTER}")
    return ["bash", "--noprofile", "--rcfile", rc, "-i"], env


def open_shell(argv, env):
    pid, fd = start(argv, env)
    read_until(fd, re.escape(PROMPT))
    return pid, fd


def close_shell(pid, fd):
    os.close(fd)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


def main():
    kind, bash_file, zsh_file = sys.argv[1:4]
    scratch = tempfile.mkdtemp()
    failures = 0
    cases = [c for c in CASES if len(c) == 2 or kind.startswith(c[2])]
    shell = None
    try:
        for name in FILES:
            path = os.path.join(scratch, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        argv, env = shell_command(kind, os.path.abspath(bash_file), os.path.abspath(zsh_file),
                                  scratch)
        os.chdir(scratch)
        shell = open_shell(argv, env)
        for typed, expected, *_ in cases:
            expected = [e.replace("{home}", scratch) for e in expected]
            fd = shell[1]
            os.write(fd, ("quorvel-report " + typed + "\r").encode())
            shown = read_until(fd, rb"\{\{(.*?)\}\}\r?\n.*?" + re.escape(PROMPT) + b"|" +
                               re.escape(MORE))
            if shown.group(0).endswith(MORE):
                failures += 1
                print(f"{kind}: typed {typed!r}: a quote was left open", file=sys.stderr)
                close_shell(*shell)  # a fresh shell for the next line
                shell = open_shell(argv, env)
                continue
            got = re.findall(r"<(.*?)>", shown.group(1).decode("utf-8", "replace"))
            if got != expected:
                failures += 1
                print(f"{kind}: typed {typed!r}: got {got}, expected {expected}",
                      file=sys.stderr)
    except TimeoutError as e:
        print(f"{kind}: the shell stopped answering; the terminal showed:\n{e}", file=sys.stderr)
        failures += 1
    finally:
        if shell:
            close_shell(*shell)
        shutil.rmtree(scratch)
    if failures == 0:
        print(f"{kind}: {len(cases)} command lines completed as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
