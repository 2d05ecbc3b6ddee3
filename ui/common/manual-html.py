#!/usr/bin/env python3
"""The manual the program shows: the README's sections for users and docs/model.md as one
HTML page for a QTextBrowser (Qt's rich text subset: no CSS beyond the basics, no scripts).

Only the Markdown these files use: ATX headings, paragraphs, lists, fenced code, inline code,
emphasis, tables, links and images (shown by their words).

Usage: manual-html.py README.md docs/model.md out.html
"""

import html
import re
import sys

# The README's sections for someone using the program, in the README's order; building,
# packaging, fuzzing and the changes stay out.
README_SECTIONS = [
    "The window",
    "The study window",
    "The batch command",
    "Faults, signals and a second writer",
    "Design studies",
    "Design answers: will the pump zone hold the die?",
    "The die, the melt and case files",
]


def slug(prefix, text):
    words = re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")
    return prefix + "-" + words


class Anchors:
    """The anchor of each heading, so that links between the two files land on them."""

    def __init__(self):
        self.by_file = {}  # file name -> anchor of its first heading

    def link(self, target):
        if re.match(r"[a-z]+:", target):
            return target, True
        path, _, fragment = target.partition("#")
        name = path.rsplit("/", 1)[-1]
        if name in self.by_file:
            prefix, top = self.by_file[name]
            return "#" + (slug(prefix, fragment) if fragment else top), False
        return None, False


def inline(text, anchors):
    # Code spans first, so that what they hold is shown as typed.
    parts = re.split(r"(`[^`]+`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            out.append("<code>" + html.escape(part[1:-1], quote=False) + "</code>")
            continue
        part = html.escape(part, quote=False)
        part = re.sub(r"!\[([^\]]*)\]\([^)]*\)", r"<i>(picture: \1)</i>", part)

        def link(m):
            words, target = m.group(1), m.group(2)
            href, external = anchors.link(html.unescape(target))
            if href is None:  # a file the manual does not hold: its name
                return words if words == target else f"{words} ({target})"
            return f'<a href="{html.escape(href)}">{words}</a>'

        part = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", link, part)
        part = re.sub(r"\*\*([^*]+)\*\*", r"<b>\1</b>", part)
        part = re.sub(r"(?<![\w*])\*([^*\s][^*]*)\*(?![\w*])", r"<i>\1</i>", part)
        part = re.sub(r"(?<![\w_])_([^_\s][^_]*)_(?![\w_])", r"<i>\1</i>", part)
        out.append(part)
    return "".join(out)


def split_row(line):
    cells = line.strip().strip("|").split("|")
    return [c.strip() for c in cells]


def convert(lines, prefix, anchors, toc, shift):
    """Markdown lines to HTML; headings go `shift` levels down and into `toc`."""
    out = []
    i = 0
    paragraph = []
    list_stack = []  # (indent, tag)

    def flush_paragraph():
        if paragraph:
            out.append("<p>" + inline(" ".join(paragraph), anchors) + "</p>")
            paragraph.clear()

    def close_lists(indent=-1):
        while list_stack and list_stack[-1][0] > indent:
            out.append("</li></" + list_stack.pop()[1] + ">")

    while i < len(lines):
        line = lines[i].rstrip("\n")
        stripped = line.strip()
        if stripped.startswith("```"):
            flush_paragraph()
            close_lists()
            code = []
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("```"):
                code.append(lines[i].rstrip("\n"))
                i += 1
            out.append("<pre>" + html.escape("\n".join(code), quote=False) + "</pre>")
            i += 1
            continue
        heading = re.match(r"(#{1,6})\s+(.*)", line)
        if heading:
            flush_paragraph()
            close_lists()
            level = min(len(heading.group(1)) + shift, 6)
            text = heading.group(2).strip()
            anchor = slug(prefix, text)
            toc.append((level, anchor, text))
            out.append(f'<h{level}><a name="{anchor}"></a>{inline(text, anchors)}</h{level}>')
            i += 1
            continue
        if stripped.startswith("|") and i + 1 < len(lines) and re.match(r"\s*\|[-:| ]+\|\s*$", lines[i + 1]):
            flush_paragraph()
            close_lists()
            head = split_row(line)
            out.append('<table border="1" cellspacing="0" cellpadding="4"><tr>')
            out.extend("<th>" + inline(c, anchors) + "</th>" for c in head)
            out.append("</tr>")
            i += 2
            while i < len(lines) and lines[i].strip().startswith("|"):
                out.append("<tr>")
                out.extend("<td>" + inline(c, anchors) + "</td>" for c in split_row(lines[i]))
                out.append("</tr>")
                i += 1
            out.append("</table>")
            continue
        item = re.match(r"(\s*)([-*]|\d+\.)\s+(.*)", line)
        if item:
            flush_paragraph()
            indent = len(item.group(1))
            tag = "ol" if item.group(2)[0].isdigit() else "ul"
            if list_stack and list_stack[-1][0] > indent:
                close_lists(indent)
            if list_stack and list_stack[-1][0] == indent:
                out.append("</li><li>")
            else:
                out.append(f"<{tag}><li>")
                list_stack.append((indent, tag))
            paragraph.append(item.group(3))
            i += 1
            # The item's further lines, indented under it.
            while i < len(lines):
                nxt = lines[i].rstrip("\n")
                if not nxt.strip() or re.match(r"\s*([-*]|\d+\.)\s+", nxt) or nxt.strip().startswith("```"):
                    break
                if len(nxt) - len(nxt.lstrip()) <= indent and not nxt.startswith(" "):
                    break
                paragraph.append(nxt.strip())
                i += 1
            out.append(inline(" ".join(paragraph), anchors))
            paragraph.clear()
            continue
        if not stripped:
            flush_paragraph()
            # A list goes on past a blank line when the next line is its item or under it.
            if list_stack:
                j = i + 1
                while j < len(lines) and not lines[j].strip():
                    j += 1
                if j >= len(lines) or not (lines[j].startswith(" ") or re.match(r"([-*]|\d+\.)\s+", lines[j])):
                    close_lists()
            i += 1
            continue
        if list_stack and not line.startswith(" "):
            close_lists()
        paragraph.append(stripped)
        i += 1
    flush_paragraph()
    close_lists()
    return out


def readme_sections(lines):
    """The chosen level-2 sections, each with its subsections; fences are not headings."""
    chosen = []
    keep = False
    fence = False
    for line in lines:
        if line.strip().startswith("```"):
            fence = not fence
        elif not fence and line.startswith("## "):
            keep = line[3:].strip() in README_SECTIONS
        if keep:
            chosen.append(line)
    return chosen


def main():
    readme_path, model_path, out_path = sys.argv[1:4]
    with open(readme_path, encoding="utf-8") as f:
        readme = readme_sections(f.readlines())
    with open(model_path, encoding="utf-8") as f:
        model = f.readlines()
    found = {line[3:].strip() for line in readme if line.startswith("## ")}
    missing = [s for s in README_SECTIONS if s not in found]
    if missing:
        sys.exit(f"{readme_path}: no section {missing}")

    anchors = Anchors()
    model_title = next(l for l in model if l.startswith("# "))[2:].strip()
    anchors.by_file["model.md"] = ("model", slug("model", model_title))
    anchors.by_file["README.md"] = ("readme", "contents")

    toc = []
    body = convert(readme, "readme", anchors, toc, 0)
    body += convert(model, "model", anchors, toc, 1)

    page = ['<html><head><meta charset="utf-8"><title>Quorvel manual</title></head><body>',
            '<h1><a name="contents"></a>Quorvel manual</h1>', "<p>Contents</p>", "<ul>"]
    for level, anchor, text in toc:
        if level <= 3:
            indent = "&nbsp;" * 4 * (level - 2)
            page.append(f'<li>{indent}<a href="#{anchor}">{inline(text, anchors)}</a></li>')
    page.append("</ul>")
    page += body
    page.append("</body></html>")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
