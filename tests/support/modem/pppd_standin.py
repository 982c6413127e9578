#!/usr/bin/python3
"""A stand-in for pppd, for machines without PPP in the kernel (no /dev/ppp).

It does what pppd does up to the link: opens the port named among its
arguments, runs the "connect" command on it (standard input and output on
the port, standard error into its own log, as pppd with "nodetach"), and
ends with pppd's status 8 when that fails. Then it prints pppd's log lines
of a link that comes up and stays up until SIGTERM or SIGHUP (status 5).

KX_STANDIN_RECORD names a file that gets, as JSON, the arguments and the
options file (its text and permissions) as the stand-in found them.
KX_STANDIN_MODE: "up" (the default), "authfail" (the provider refuses the
account: status 19), "drop" (the line drops once up: status 16),
"ignoreterm" (SIGTERM is ignored: a hang-up that fails).
"""
import json
import os
import signal
import subprocess
import sys
import time


def log(line):
    print(line, flush=True)


def main():
    args = sys.argv[1:]
    mode = os.environ.get("KX_STANDIN_MODE", "up")
    device = next(a for a in args if a.startswith("/dev/"))
    options = args[args.index("file") + 1]
    connect = args[args.index("connect") + 1]
    record = {"args": args, "options": None, "mode": None}
    with open(options, encoding="utf-8") as f:
        record["options"] = f.read()
    record["mode"] = oct(os.stat(options).st_mode & 0o777)
    if os.environ.get("KX_STANDIN_RECORD"):
        with open(os.environ["KX_STANDIN_RECORD"], "w", encoding="utf-8") as f:
            json.dump(record, f)

    stopped = []
    if mode == "ignoreterm":
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    else:
        signal.signal(signal.SIGTERM, lambda *_: stopped.append(15))
    signal.signal(signal.SIGHUP, lambda *_: stopped.append(1))

    port = os.open(device, os.O_RDWR | os.O_NOCTTY)
    if subprocess.call(["/bin/sh", "-c", connect], stdin=port, stdout=port, stderr=sys.stdout) != 0:
        log("Connect script failed")
        sys.exit(8)
    log("Serial connection established.")
    log("Using interface ppp0")
    log(f"Connect: ppp0 <--> {device}")
    time.sleep(0.1)
    if mode == "authfail":
        log("PAP authentication failed")
        log("Connection terminated.")
        sys.exit(19)
    log("PAP authentication succeeded")
    log("local  IP address 10.64.64.64")
    log("remote IP address 10.64.64.65")
    if mode == "drop":
        time.sleep(0.3)
        log("Modem hangup")
        log("Connection terminated.")
        sys.exit(16)
    while not stopped:
        time.sleep(0.05)
    log(f"Terminating on signal {stopped[0]}")
    log("Connection terminated.")
    sys.exit(5)


if __name__ == "__main__":
    main()
