#!/usr/bin/python3
"""Runs a file manager's menu entry on files the way that file manager does, so that a test can
see the arguments the program receives.

  file_manager_launch.py dolphin SERVICE_MENU ACTION FILE...
      KDE's service menus follow the freedesktop desktop entry rules: the Exec line is split into
      arguments first, and %F then stands for one argument per file, never re-read.
  file_manager_launch.py nemo ACTION_FILE FILE...
      Nemo (5.6 and later) writes each path into the Exec line as text, enclosed in the quotes that
      Quote= names and with what those quotes give meaning to escaped, then splits the line with
      GLib's g_shell_parse_argv (the POSIX shell's quoting, no expansion), as this does.
"""
import configparser
import os
import sys

from gi.repository import GLib


def read_group(path, group):
    entry = configparser.ConfigParser(interpolation=None, delimiters=("=",), comment_prefixes=("#",))
    entry.optionxform = str  # keys such as Name[ja] are case-sensitive
    with open(path, encoding="utf-8") as source:
        entry.read_file(source)
    if not entry.has_section(group):
        sys.exit(f"{path} has no group [{group}]")
    return entry[group]


def unescape_string(value):
    """The escapes of a string value in a freedesktop desktop entry."""
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    result, i = [], 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            result.append(escapes[value[i + 1]])
            i += 2
        else:
            result.append(value[i])
            i += 1
    return "".join(result)


def split_exec(line):
    """Splits an Exec value into arguments: double quotes enclose an argument, in which a
    backslash escapes ", `, $ and itself."""
    arguments, current, quoted, started, i = [], [], False, False, 0
    while i < len(line):
        c = line[i]
        if quoted:
            if c == "\\" and i + 1 < len(line) and line[i + 1] in '"`$\\':
                current.append(line[i + 1])
                i += 1
            elif c == '"':
                quoted = False
            else:
                current.append(c)
        elif c == '"':
            quoted = started = True
        elif c in " \t":
            if started:
                arguments.append("".join(current))
                current, started = [], False
        else:
            current.append(c)
            started = True
        i += 1
    if quoted:
        sys.exit(f"unterminated quote in Exec={line}")
    if started:
        arguments.append("".join(current))
    return arguments


def dolphin_arguments(service_menu, action, files):
    group = read_group(service_menu, f"Desktop Action {action}")
    arguments = []
    for argument in split_exec(unescape_string(group["Exec"])):
        if argument == "%F":
            arguments.extend(os.path.abspath(f) for f in files)
        elif "%" in argument.replace("%%", ""):
            sys.exit(f"field code in '{argument}' is not one a file manager fills with these files")
        else:
            arguments.append(argument.replace("%%", "%"))
    return arguments


def nemo_escaped(path, quote):
    if quote == "double":
        return "".join("\\" + c if c in '\\"$`' else c for c in path)
    if quote == "single":
        return path.replace("'", "'\\''")
    sys.exit(f"Quote={quote}: without quotes Nemo's own escaping decides how a path splits")


def nemo_arguments(action_file, files):
    group = read_group(action_file, "Nemo Action")
    quote = group.get("Quote", "none")
    mark = {"double": '"', "single": "'"}.get(quote, "")
    separator = group.get("Separator", " ")
    paths = separator.join(mark + nemo_escaped(os.path.abspath(f), quote) + mark for f in files)
    try:
        return GLib.shell_parse_argv(group["Exec"].replace("%F", paths))[1]
    except GLib.Error as error:
        sys.exit(f"GLib cannot split the filled Exec line: {error.message}")


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == "dolphin":
        arguments = dolphin_arguments(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif len(sys.argv) >= 4 and sys.argv[1] == "nemo":
        arguments = nemo_arguments(sys.argv[2], sys.argv[3:])
    else:
        sys.exit(__doc__)
    os.execvp(arguments[0], arguments)


if __name__ == "__main__":
    main()
