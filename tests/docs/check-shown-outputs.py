#!/usr/bin/env python3
"""check-shown-outputs.py PROGRAM SOURCE_DIR [DOC.md ...]: every output that the documents
show for a quorvel-report command is what the program prints now.

Without DOC arguments the documents are SOURCE_DIR/README.md and SOURCE_DIR/docs/*.md.

The markup. An output is a fenced block with the line <!-- output --> before it (blank
lines may stand between), and its command is the fenced shell block (sh, shell, bash or
console) just before that line, again with only blank lines between. The command block
holds one command: its lines joined where they end in "\\", a "# ..." comment dropped.

Which commands run. Only the command of a marked output is run, and it must be runnable:
quorvel-report or build/quorvel-report followed by plain words (quotes allowed), without
pipes, redirections, variables, globs or placeholders such as {} and <FILE>. A marked output
after any other command is an error in the document. Other shell blocks (sudo, apt, the
window, parallel, several commands) are never run; but a shell block with a runnable
command followed directly by a fenced block that has no marker is an error too, so that an
output cannot go unchecked by forgetting its marker.

How it runs. In a new scratch folder holding a copy of SOURCE_DIR/examples/ (so that
examples/strand-die.toml reads as in the documents, and files the command writes stay
there), with LC_ALL=C.UTF-8, the program PROGRAM in place of the command's first word.

What must match. The shown lines appear in standard output or in standard error, in order
and one after the other, the lines compared without trailing blanks and CR. A shown line that
ends in "..." is an elision: it matches a line that starts with the text before the "...",
and any lines may come between it and the next shown line; a shown line that is only "..."
stands for any lines at all. The exit status is not compared.

On a mismatch the message names the document, line and command, shows the difference, and
prints the real output at that place, ready to paste over the block.
"""

import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

MARKER = "<!-- output -->"
SHELL_LANGUAGES = {"sh", "shell", "bash", "console"}
PROGRAM_NAMES = {"quorvel-report", "build/quorvel-report"}
ELISION = "..."
# Characters that make a word something other than a plain argument for the shell.
SHELL_SYNTAX = re.compile(r"[|&;<>()$`*?\[\]{}~]")


class Block:
    def __init__(self, start, info, lines):
        self.start = start  # 1-based line of the opening fence
        self.info = info
        self.lines = lines

    @property
    def shell(self):
        return self.info.split()[0].lower() in SHELL_LANGUAGES if self.info else False


class Marker:
    def __init__(self, line):
        self.line = line  # 1-based


def parse(text):
    """The document as a list of items: Block, Marker, or None for a line that is neither
    blank nor a marker (which breaks any pairing)."""
    items = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^(```+|~~~+)\s*(.*)$", line)
        if fence:
            close = fence.group(1)
            body = []
            i += 1
            while i < len(lines) and not lines[i].startswith(close):
                body.append(lines[i])
                i += 1
            items.append(Block(i - len(body), fence.group(2).strip(), body))
        elif line.strip() == MARKER:
            items.append(Marker(i + 1))
        elif line.strip():
            items.append(None)
        i += 1
    return items


def commands(block):
    """The commands of a shell block: continuation lines joined, comments dropped."""
    result, pending = [], ""
    for line in block.lines:
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        whole = (pending + line).strip()
        pending = ""
        if whole.startswith("$ "):
            whole = whole[2:]
        words = shlex.split(whole, comments=True) if whole else []
        if words:
            result.append((whole, words))
    return result


def runnable(block):
    """The words of the block's one runnable command, or the reason it is not one."""
    found = commands(block)
    if len(found) != 1:
        return None, "%d commands, not one" % len(found)
    words = found[0][1]
    if words[0] not in PROGRAM_NAMES:
        return None, "it is not quorvel-report"
    for word in words[1:]:
        if SHELL_SYNTAX.search(word):
            return None, "the word %r is a placeholder or shell syntax" % word
    return words, None


def pairs(path, items):
    """(command block, its words, output block) for each marked output, and the messages on
    markup that is wrong."""
    found, errors = [], []
    for k, item in enumerate(items):
        if isinstance(item, Marker):
            before = items[k - 1] if k > 0 else None
            after = items[k + 1] if k + 1 < len(items) else None
            if not isinstance(before, Block) or not before.shell:
                errors.append("%s:%d: a %s that follows no shell block"
                              % (path, item.line, MARKER))
            elif not isinstance(after, Block):
                errors.append("%s:%d: %s before no fenced block" % (path, item.line, MARKER))
            else:
                words, why = runnable(before)
                if words is None:
                    errors.append("%s:%d: the command of a shown output cannot run: %s"
                                  % (path, before.start, why))
                else:
                    found.append((before, words, after))
        elif isinstance(item, Block) and item.shell and k + 1 < len(items):
            after = items[k + 1]
            if isinstance(after, Block) and not after.shell and runnable(item)[0] is not None:
                errors.append("%s:%d: the block after this command has no %s line: mark it "
                              "as its output, or put a sentence between"
                              % (path, after.start, MARKER))
    return found, errors


def clean(line):
    return line.rstrip("\r").rstrip()


def matches(shown, real):
    if shown == ELISION:
        return True
    if shown.endswith(ELISION):
        return real.startswith(shown[: -len(ELISION)])
    return shown == real


def match_from(shown, real, start):
    """How many shown lines match from real line `start` on, and the real line after the last
    match; all of them when the count is len(shown)."""
    at, elided = start, False
    for k, line in enumerate(shown):
        if line == ELISION:
            elided = True
            continue
        if elided:
            while at < len(real) and not matches(line, real[at]):
                at += 1
        if at >= len(real) or not matches(line, real[at]):
            return k, at
        elided = line.endswith(ELISION)
        at += 1
    return len(shown), at


def best_match(shown, real):
    """(matched, start, end) of the start that matches the most shown lines; matched is
    len(shown) when the block appears."""
    best = (-1, 0, 0)
    for start in range(len(real) + 1):
        count, end = match_from(shown, real, start)
        if count == len(shown):
            return count, start, end
        if count > best[0]:
            best = (count, start, end)
    return best


def nearest_region(shown, real):
    """The real lines most like the shown block, by the lines that are equal in both, as many
    as it shows before and after them; all of them when none is."""
    matcher = difflib.SequenceMatcher(lambda line: not line.strip(), shown, real, autojunk=False)
    blocks = [b for b in matcher.get_matching_blocks() if b.size > 0]
    if not blocks:
        region = list(real)
        while region and not region[-1]:
            region.pop()
        return region
    first, last = blocks[0], blocks[-1]
    start = max(0, first.b - first.a)
    stop = min(len(real), last.b + last.size + (len(shown) - last.a - last.size))
    return real[start:stop]


def run(program, words, source, timeout):
    scratch = tempfile.mkdtemp(prefix="quorvel-doc-")
    try:
        examples = os.path.join(source, "examples")
        if os.path.isdir(examples):
            shutil.copytree(examples, os.path.join(scratch, "examples"))
        env = dict(os.environ, LC_ALL="C.UTF-8")
        done = subprocess.run([program] + words[1:], cwd=scratch, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace"), \
            done.stderr.decode("utf-8", "replace")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def check_pair(path, program, source, command, words, output, timeout=120):
    """None when the shown output appears, else the message."""
    shown = [clean(line) for line in output.lines]
    while shown and not shown[-1]:
        shown.pop()
    status, out, err = run(program, words, source, timeout)
    streams = [("standard output", [clean(l) for l in out.split("\n")]),
               ("standard error", [clean(l) for l in err.split("\n")])]
    results = []
    for name, real in streams:
        count, start, end = best_match(shown, real)
        if count == len(shown):
            return None
        results.append((count, name, real, start, end))
    count, name, real, start, end = max(results, key=lambda r: r[0])
    shown_text = " ".join(shlex.quote(w) for w in words)
    message = ["%s:%d: the output shown for this command is not what it prints (exit status %d):"
               % (path, output.start, status), "  " + shown_text]
    if count <= 0:
        message.append("the first shown line %r is not in its %s" % (shown[0], name))
        region = nearest_region(shown, real)
    else:
        wrong = shown[count]
        message.append("shown line %d of the block, %r, is not where the %s has it (line %d)"
                       % (count + 1, wrong, name, end + 1))
        # The real block at that place: from the first matched line to the line that matches
        # the last shown line, else as many lines as the block shows.
        last = shown[-1]
        stop = next((k for k in range(end, len(real)) if matches(last, real[k])), None)
        if stop is None:
            stop = min(len(real), start + len(shown)) - 1
        region = real[start : stop + 1]
    message.append("difference (shown -> real, %s):" % name)
    message.extend("  " + line for line in difflib.unified_diff(
        shown, region, "shown", "real", lineterm="", n=1))
    message.append("real %s at that place (paste it over the block, eliding as before):" % name)
    message.append("```")
    message.extend(region)
    message.append("```")
    return "\n".join(message)


def check(program, source, docs, out=sys.stdout):
    """The number of failures, each told on `out`."""
    failures = checked = 0
    for doc in docs:
        shown_name = os.path.relpath(doc, source)
        with open(doc, encoding="utf-8") as f:
            items = parse(f.read())
        found, errors = pairs(shown_name, items)
        for error in errors:
            print(error, file=out)
        failures += len(errors)
        for command, words, output in found:
            checked += 1
            problem = check_pair(shown_name, program, source, command, words, output)
            if problem:
                print(problem + "\n", file=out)
                failures += 1
            else:
                print("%s:%d: ok: %s" % (shown_name, output.start, " ".join(words)), file=out)
    print("%d shown outputs checked, %d problems" % (checked, failures), file=out)
    return failures


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, source = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    docs = argv[3:]
    if not docs:
        docs = [os.path.join(source, "README.md")]
        folder = os.path.join(source, "docs")
        docs += sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".md"))
    return 1 if check(program, source, docs) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
