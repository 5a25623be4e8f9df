#!/usr/bin/env python3
"""Checks that the software centre's description, the menu entry and the file managers' menus
say everything they say in English in Japanese too, and the other way round.

Usage: desktop_languages_test.py <metainfo (template)> <desktop entry or file manager action>...
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

LOCALISED_KEYS = ("Name", "GenericName", "Comment", "Keywords")
LANGUAGES = ("ja",)
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def entry_problems(path):
    problems = []
    group = None
    keys = {}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("["):
            group = line
            continue
        match = re.match(r"^([A-Za-z]+)(?:\[([^\]]+)\])?=(.*)$", line)
        if match and match.group(1) in LOCALISED_KEYS:
            keys.setdefault(group, {}).setdefault(match.group(1), {})[match.group(2)] = match.group(3)
    for group, values in keys.items():
        for key, by_language in values.items():
            for language in (None,) + LANGUAGES:
                if not by_language.get(language):
                    problems.append(f"{path}: {group} {key} has no {language or 'English'} side")
    return problems


def metainfo_problems(path):
    problems = []
    root = ElementTree.parse(path).getroot()
    for parent in root.iter():
        counts = {}
        for child in parent:
            if child.tag in ("name", "summary", "p", "developer_name"):
                counts.setdefault(child.tag, {}).setdefault(child.get(XML_LANG), 0)
                counts[child.tag][child.get(XML_LANG)] += 1
        for tag, by_language in counts.items():
            if tag in ("name", "developer_name") and set(by_language) == {None}:
                continue  # a name is the same in every language
            for language in LANGUAGES:
                if by_language.get(language, 0) != by_language.get(None, 0):
                    problems.append(f"{path}: {by_language.get(None, 0)} English <{tag}> but "
                                    f"{by_language.get(language, 0)} in {language}")
    return problems


def main():
    problems = metainfo_problems(sys.argv[1])
    for entry in sys.argv[2:]:
        problems += entry_problems(entry)
    for problem in problems:
        print(problem, file=sys.stderr)
    if not problems:
        print(f"{len(sys.argv) - 1} files speak English and Japanese alike")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
