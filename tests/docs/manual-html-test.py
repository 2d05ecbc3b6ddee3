#!/usr/bin/env python3
"""manual-html-test.py: the converter behind the program's manual on small documents, each
Markdown construct the README and the model use against the HTML written out by hand, the
links between the two files, the sections left out, and a README without a section it needs."""

import importlib.util
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "ui", "common", "manual-html.py")
loader_spec = importlib.util.spec_from_file_location("manual", SCRIPT)
manual = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(manual)

FENCE = "```"
failures = []


def check(name, got, want):
    if got != want:
        failures.append(f"{name}:\n  got  {got!r}\n  want {want!r}")


def body(markdown):
    anchors = manual.Anchors()
    anchors.by_file["model.md"] = ("model", "model-the-model")
    return "\n".join(manual.convert(markdown.splitlines(True), "readme", anchors, [], 0))


CASES = [
    ("paragraph joined, escaped", "one <two>\nthree & four\n", "<p>one &lt;two&gt; three &amp; four</p>"),
    ("emphasis", "**bold** and *it* and _it2_ but a_b*c\n",
     "<p><b>bold</b> and <i>it</i> and <i>it2</i> but a_b*c</p>"),
    ("code span keeps its marks", "run `a *b* <c>`\n", "<p>run <code>a *b* &lt;c&gt;</code></p>"),
    ("fenced code", f"{FENCE}sh\n# not a heading\n  x < y\n{FENCE}\n",
     "<pre># not a heading\n  x &lt; y</pre>"),
    ("heading with anchor", "## The window, too\n",
     '<h2><a name="readme-the-window-too"></a>The window, too</h2>'),
    ("list with a wrapped item", "- one\n  more\n- two\n",
     "<ul><li>\none more\n</li><li>\ntwo\n</li></ul>"),
    ("numbered list", "1. first\n2. second\n", "<ol><li>\nfirst\n</li><li>\nsecond\n</li></ol>"),
    ("table", "| A | `b` |\n|---|---|\n| 1 | 2 |\n",
     '<table border="1" cellspacing="0" cellpadding="4"><tr>\n<th>A</th>\n<th><code>b</code></th>\n'
     "</tr>\n<tr>\n<td>1</td>\n<td>2</td>\n</tr>\n</table>"),
    ("link to the model", "see [the model](docs/model.md)\n",
     '<p>see <a href="#model-the-model">the model</a></p>'),
    ("link into the model", "see [x](docs/model.md#symbols-and-units)\n",
     '<p>see <a href="#model-symbols-and-units">x</a></p>'),
    ("link out", "at [site](https://example.org/a?b=1&c=2)\n",
     '<p>at <a href="https://example.org/a?b=1&amp;c=2">site</a></p>'),
    ("file the manual lacks", "[docs/cases.md](docs/cases.md) and [the cases](docs/cases.md)\n",
     "<p>docs/cases.md and the cases (docs/cases.md)</p>"),
    ("picture by its words", "![The window](docs/screenshot.png)\n", "<p><i>(picture: The window)</i></p>"),
]
for name, markdown, want in CASES:
    check(name, body(markdown), want)

# The README's sections: the chosen ones with their subsections, a "##" inside a fence is no
# heading, the others are left out.
readme = [
    "# Quorvel\n", "intro\n", "## Install\n", "apt\n", "## The window\n", "w\n",
    FENCE + "\n", "## not a heading\n", FENCE + "\n", "### Sub\n", "s\n", "## Changes\n", "c\n",
]
check("sections", manual.readme_sections(readme),
      ["## The window\n", "w\n", FENCE + "\n", "## not a heading\n", FENCE + "\n", "### Sub\n", "s\n"])

# The whole page from two files: the contents link every heading, the model's go one level
# down; a README without one of the sections is an error that names it.
with tempfile.TemporaryDirectory() as folder:
    readme_path = os.path.join(folder, "README.md")
    model_path = os.path.join(folder, "model.md")
    out_path = os.path.join(folder, "manual.html")
    with open(readme_path, "w", encoding="utf-8") as f:
        f.write("".join(f"## {s}\n\ntext of {s}\n\n" for s in manual.README_SECTIONS))
        f.write("## Changes\n\nnot for the manual\n")
    with open(model_path, "w", encoding="utf-8") as f:
        f.write("# The model\n\n## Symbols\n\nD\n")
    subprocess.run([sys.executable, SCRIPT, readme_path, model_path, out_path], check=True)
    with open(out_path, encoding="utf-8") as f:
        page = f.read()
    for section in manual.README_SECTIONS:
        anchor = manual.slug("readme", section)
        check(f"contents link {section}", f'<a href="#{anchor}">' in page, True)
        check(f"heading {section}", f'<h2><a name="{anchor}"></a>' in page, True)
    check("model title", '<h2><a name="model-the-model"></a>The model</h2>' in page, True)
    check("model section", '<h3><a name="model-symbols"></a>Symbols</h3>' in page, True)
    check("left out", "not for the manual" in page, False)

    with open(readme_path, "w", encoding="utf-8") as f:
        f.write("## The window\n\nonly this\n")
    run = subprocess.run([sys.executable, SCRIPT, readme_path, model_path, out_path],
                         capture_output=True, text=True)
    check("missing section fails", run.returncode != 0, True)
    check("missing section named", "The study window" in run.stderr, True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(CASES)} constructs, the sections and the page: as written")
