#!/usr/bin/env python3
"""Runs a command (age) on a pseudo-terminal of its own and answers each of its passphrase prompts
with the first line of the file named first, as a user at a terminal would: age reads a
passphrase from its terminal only. Exits with the command's status; its terminal output goes to
standard error when it fails."""
import os
import pty
import sys

with open(sys.argv[1], "rb") as source:
    passphrase = source.read().split(b"\n")[0]
pid, terminal = pty.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])

shown = b""
since_answer = b""
while True:
    try:
        data = os.read(terminal, 4096)
    except OSError:  # the command closed its terminal
        break
    if not data:
        break
    shown += data
    since_answer += data
    if b"passphrase" in since_answer.lower() and since_answer.rstrip().endswith(b":"):
        os.write(terminal, passphrase + b"\n")
        since_answer = b""
_, status = os.waitpid(pid, 0)
code = os.waitstatus_to_exitcode(status)
if code != 0:
    sys.stderr.write(shown.decode(errors="replace"))
sys.exit(code)
