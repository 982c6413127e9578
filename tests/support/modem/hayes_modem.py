#!/usr/bin/python3
"""A Hayes modem on a pseudo-terminal, for the dial-up tests.

Prints the terminal's path on the first line of standard output, then answers
what is typed on it: "AT..." with OK, "ATD..." with the answer given (CONNECT
33600, BUSY, NO CARRIER, NO DIALTONE, NO ANSWER), or nothing at all when the
answer is "silent". Every command it reads is appended to the log file.
Runs until it is killed or the test that started it is gone.
"""
import os
import pty
import select
import sys
import tty


def main():
    answer, log = sys.argv[1], sys.argv[2]
    master, slave = pty.openpty()
    tty.setraw(slave)  # no echo, no line editing: a serial line
    print(os.ttyname(slave), flush=True)
    line = b""
    parent = os.getppid()
    while os.getppid() == parent:
        if not select.select([master], [], [], 0.5)[0]:
            continue
        try:
            data = os.read(master, 256)
        except OSError:
            data = b""
        if not data:
            continue
        line += data
        while b"\r" in line:
            command, line = line.split(b"\r", 1)
            command = command.strip().decode("latin-1")
            if not command:
                continue
            with open(log, "a", encoding="utf-8") as f:
                f.write(command + "\n")
            if answer == "silent":
                continue
            if command.upper().startswith("ATD"):
                os.write(master, b"\r\n" + answer.encode() + b"\r\n")
            elif command.upper().startswith("AT"):
                os.write(master, b"\r\nOK\r\n")


if __name__ == "__main__":
    main()
