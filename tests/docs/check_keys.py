#!/usr/bin/env python3
"""The keys and options the program lists in --help, found in the manual page and in the
user guide: the three are one list for the user, so a key or an option that one of them
lacks is named here.

Usage: check_keys.py PROGRAM MANUAL_PAGE USER_GUIDE

--help lists its options under "Options:" and its keys under each heading "Keys ...:",
a key or an option in the first column, several of them separated by ", ". The manual
page gives each option as a tag (.TP) in its OPTIONS section and each key as a tag in
its KEYS section; the user guide gives them in the first column of its Markdown tables
headed "option" and "key". An access key named in --help, such as "(Alt+O)", is looked for
anywhere in the manual page's text and the guide's.
"""
import re
import subprocess
import sys


def names(column):
    """The keys or options of one first-column text: "Home, End" -> ["Home", "End"]. The
    comma key itself leaves an empty part where it stands first: ", ." -> [",", "."]."""
    return [n.strip() or "," for n in column.strip().split(", ")] if column.strip() else []


def from_help(text):
    """The options, the keys and the access keys --help lists."""
    options, keys = [], []
    section = None
    for line in text.splitlines():
        if not line.strip():
            section = None
            continue
        if not line.startswith(" "):
            if line == "Options:":
                section = options
            elif re.fullmatch(r"Keys\b.*:", line):
                section = keys
            else:
                section = None
            continue
        # A key starts two columns in, deeper lines going on with the one above; an option
        # starts with its dash (GNU indents a long option where a short one would stand).
        if section is options:
            entry = re.match(r" +(-.*?)(?: {2,}|$)", line)
        else:
            entry = re.match(r"  (\S.*?)(?: {2,}|$)", line)
        if section is not None and entry:
            section.extend(names(entry.group(1)))
    access = re.findall(r"\((Alt\+\w)\)", text)
    return options, keys, access


def unroff(line):
    """The text a roff line prints: font macros' arguments joined, escapes undone."""
    line = line.rstrip("\n")
    macro = re.match(r"\.(B|I|R|BR|RB|BI|IB|IR|RI|SM)\s+(.*)", line)
    if macro:
        args = re.findall(r'"([^"]*)"|(\S+)', macro.group(2))
        words = [quoted or bare for quoted, bare in args]
        # .B and .I print their arguments as words; the alternating forms run them on.
        line = (" " if macro.group(1) in ("B", "I", "SM") else "").join(words)
    elif line.startswith("."):
        return ""
    line = re.sub(r"\\f[BIRP]", "", line)
    line = line.replace("\\-", "-").replace("\\ ", " ").replace("\\(aq", "'").replace("\\e", "\\")
    return line


def man_sections(source):
    """Each section's tags (the line after .TP) and its whole text, by section name."""
    tags, text = {}, {}
    section = None
    lines = source.splitlines()
    for i, line in enumerate(lines):
        heading = re.match(r'\.SH\s+"?([^"]*)"?', line)
        if heading:
            section = heading.group(1).strip()
            tags.setdefault(section, [])
            text.setdefault(section, "")
            continue
        if section is None:
            continue
        text[section] += unroff(line) + "\n"
        if line.strip() == ".TP" and i + 1 < len(lines):
            tags[section].extend(names(unroff(lines[i + 1])))
    return tags, text


def guide_tables(source):
    """The first-column names of the guide's tables, by the table's first heading."""
    tables = {}
    lines = source.splitlines()
    fenced = False
    i = 0
    while i < len(lines):
        line = lines[i]
        if re.match(r"\s*(```|~~~)", line):
            fenced = not fenced
        elif (not fenced and line.startswith("|") and i + 1 < len(lines)
              and re.fullmatch(r"\|\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?", lines[i + 1].strip())):
            heading = line.strip("|").split("|")[0].strip().lower()
            column = tables.setdefault(heading, [])
            i += 2
            while i < len(lines) and lines[i].startswith("|"):
                cell = lines[i].strip("|").split("|")[0].replace("`", "").strip()
                column.extend(names(cell))
                i += 1
            continue
        i += 1
    return tables


def main():
    if len(sys.argv) != 4:
        print("usage: check_keys.py PROGRAM MANUAL_PAGE USER_GUIDE", file=sys.stderr)
        return 2
    program, manual, guide = sys.argv[1:]
    answer = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=20)
    if answer.returncode != 0:
        print(f"FAIL: {program} --help ends with status {answer.returncode}: {answer.stderr}")
        return 1
    options, keys, access = from_help(answer.stdout)
    # A --help that lost its lists would leave nothing to look for, and everything found.
    missing = []
    if not options:
        missing.append("--help lists no options under 'Options:'")
    if not keys:
        missing.append("--help lists no keys under a 'Keys ...:' heading")

    with open(manual, encoding="utf-8") as f:
        tags, text = man_sections(f.read())
    with open(guide, encoding="utf-8") as f:
        guide_text = f.read()
    tables = guide_tables(guide_text)
    man_text = "".join(text.values())

    def look(what, name, found, where):
        if not found:
            missing.append(f"the {what} '{name}' from --help is not in {where}")

    for option in options:
        look("option", option, option in tags.get("OPTIONS", []),
             f"the manual page's OPTIONS section ({manual})")
        look("option", option, option in tables.get("option", []),
             f"a table headed 'option' in the user guide ({guide})")
    for key in keys:
        look("key", key, key in tags.get("KEYS", []),
             f"the manual page's KEYS section ({manual})")
        look("key", key, key in tables.get("key", []),
             f"a table headed 'key' in the user guide ({guide})")
    word = lambda name, t: re.search(r"(?<![\w+])" + re.escape(name) + r"(?![\w+])", t)
    for key in access:
        look("access key", key, word(key, man_text), f"the manual page ({manual})")
        look("access key", key, word(key, guide_text), f"the user guide ({guide})")

    for line in missing:
        print("FAIL: " + line)
    if missing:
        return 1
    print(f"{len(options)} options, {len(keys)} keys and {len(access)} access keys of --help "
          "are in the manual page and in the user guide")
    return 0


if __name__ == "__main__":
    sys.exit(main())
