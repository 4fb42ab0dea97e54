#!/usr/bin/env python3
"""Every relative link and image in README.md and docs/*.md leads to a file of the
repository that exists, and a link to a heading of a Markdown file to a heading that is
there, under the anchor GitHub gives it. The user guide is installed on its own
(/usr/share/doc/telvaro/using.md.gz), so it links only to its own headings. Links in
code (fenced blocks, `spans`) are text, not links; web addresses are not followed
(nothing here may need the network).

Usage: check_links.py SOURCE_DIR
"""
import glob
import os
import re
import sys
import urllib.parse

FENCE = re.compile(r"^\s*(```|~~~)")
INLINE = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)=\"([^\"]*)\"", re.I)
STANDALONE = os.path.join("docs", "using.md")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:|^//")


def prose(text):
    """The lines outside fenced code, with inline code spans blanked."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, re.sub(r"(`+).*?\1", "", line)


def anchors(path):
    """GitHub's anchors of a Markdown file's headings: the text in lower case, without
    its formatting and punctuation, blanks as hyphens, a repeat numbered -1, -2..."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    seen, found = {}, set()
    fenced = False
    for line in text.splitlines():
        if FENCE.match(line):
            fenced = not fenced
            continue
        heading = re.match(r"^\s{0,3}#{1,6}\s+(.*?)\s*#*\s*$", line)
        if fenced or not heading:
            continue
        title = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading.group(1))
        slug = re.sub(r"[^\w\- ]", "", title.replace("`", "").lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: check_links.py SOURCE_DIR", file=sys.stderr)
        return 2
    root = os.path.realpath(sys.argv[1])
    documents = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    broken, followed = [], 0
    for document in documents:
        if not os.path.isfile(document):
            broken.append(f"{os.path.relpath(document, root)} does not exist")
            continue
        with open(document, encoding="utf-8") as f:
            text = f.read()
        name = os.path.relpath(document, root)
        for number, line in prose(text):
            targets = [m.group(1) for m in INLINE.finditer(line)]
            targets += [m.group(1) for m in HTML.finditer(line)]
            reference = REFERENCE.match(line)
            if reference:
                targets.append(reference.group(1))
            for target in targets:
                if SCHEME.match(target):
                    continue
                followed += 1
                where = f"{name}:{number}: '{target}'"
                path, _, fragment = target.partition("#")
                path = urllib.parse.unquote(path)
                if path.startswith("/"):
                    broken.append(f"{where} is absolute; a link in the repository is relative")
                    continue
                resolved = os.path.realpath(os.path.join(os.path.dirname(document), path)) if path else document
                if resolved != root and not resolved.startswith(root + os.sep):
                    broken.append(f"{where} leads out of the repository")
                elif not os.path.exists(resolved):
                    broken.append(f"{where} leads to no file")
                elif name == STANDALONE and resolved != document:
                    broken.append(f"{where} leads out of the guide, which is installed on its own")
                elif fragment and resolved.endswith(".md") and os.path.isfile(resolved):
                    if urllib.parse.unquote(fragment) not in anchors(resolved):
                        broken.append(f"{where}: {os.path.relpath(resolved, root)} has no heading '#{fragment}'")
    for line in broken:
        print("FAIL: " + line)
    if broken:
        return 1
    if followed == 0:
        print("FAIL: no relative link found in README.md and docs/*.md; the README links the guides")
        return 1
    print(f"{followed} relative links in {len(documents)} documents lead where they say")
    return 0


if __name__ == "__main__":
    sys.exit(main())
