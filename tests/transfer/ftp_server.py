#!/usr/bin/python3
"""A throw-away FTP server on 127.0.0.1 for the transfer tests.

Prints the port it listens on, then serves until killed or --lifetime ends.
"""
import argparse
import socket
import sys
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", default="apteka")
parser.add_argument("--password", default="secret")
parser.add_argument("--tls-cert")
parser.add_argument("--incoming-perm", default="elradfmw")
parser.add_argument("--unreadable", help="a folder whose files may be listed but not retrieved")
parser.add_argument("--lifetime", type=float, default=120)
parser.add_argument("--silent", action="store_true", help="accept connections and never answer")
parser.add_argument("--growing", help="a file the distributor is still writing: each RETR of it grows it first")
parser.add_argument("--cp1251", action="store_true", help="names on the wire in the Windows Cyrillic code page")
parser.add_argument("--extra-names", help="names joined by '|' that the listing of price/ adds")
parser.add_argument("--stall-after-rename", type=float, default=0,
                    help="rename, then answer only after this many seconds")
parser.add_argument("--426-after-store", dest="answer_426", action="store_true",
                    help="answer every finished upload with 426, as vsftpd does when TLS is not closed its way")
parser.add_argument("--rate", type=int, default=0, help="send at most this many bytes a second")
parser.add_argument("--lying-size", help="NAME=N: SIZE answers N for that file")
args = parser.parse_args()

threading.Timer(args.lifetime, lambda: __import__("os")._exit(3)).start()

if args.silent:
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(8)
    print(s.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = s.accept()
        held.append(conn)

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
authorizer.override_perm(args.user, args.root + "/incoming", args.incoming_perm, recursive=True)
if args.unreadable:
    authorizer.override_perm(args.user, args.root + "/" + args.unreadable, "el", recursive=True)

handler = FTPHandler
if args.tls_cert:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class HandshakeFirstDTP(TLS_DTPHandler):
        # libcurl secures the data connection before it sends the transfer
        # command; pyftpdlib would take that early handshake for a hang-up.
        def readable(self):
            if self._ssl_accepting:
                return True
            return super().readable()

    handler = TLS_FTPHandler
    handler.dtp_handler = HandshakeFirstDTP
    handler.certfile = args.tls_cert
    handler.tls_control_required = True
    handler.tls_data_required = True


class Hostile(handler):
    def decode(self, bytes):
        return bytes.decode("cp1251" if args.cp1251 else "utf8", self.unicode_errors)

    def ftp_NLST(self, path):
        if not (args.cp1251 or args.extra_names):
            return super().ftp_NLST(path)
        listing = sorted(self.run_as_current_user(self.fs.listdir, path))
        if args.extra_names and path.rstrip("/").endswith("/price"):
            listing += args.extra_names.split("|")
        data = "".join(name + "\r\n" for name in listing)
        self.push_dtp_data(data.encode("cp1251" if args.cp1251 else "utf8"), cmd="NLST")
        return path

    def ftp_SIZE(self, path):
        if args.lying_size and path.endswith("/" + args.lying_size.split("=")[0]):
            self.respond("213 " + args.lying_size.split("=")[1])
            return
        return super().ftp_SIZE(path)

    def ftp_STOR(self, file, mode="w"):
        self.storing = True
        return super().ftp_STOR(file, mode)

    def respond(self, resp, logfun=None):
        if args.answer_426 and getattr(self, "storing", False) and resp.startswith("226"):
            self.storing = False
            resp = "426 Failure reading network stream."
        return super().respond(resp) if logfun is None else super().respond(resp, logfun)

    def ftp_RNTO(self, path):
        result = super().ftp_RNTO(path)
        if args.stall_after_rename:
            time.sleep(args.stall_after_rename)
        return result

    def ftp_RETR(self, file):
        if args.growing and file.endswith("/" + args.growing):
            with open(file, "ab") as grown:
                grown.write(b"g" * 4096)
        return super().ftp_RETR(file)


handler = Hostile
if args.rate:
    from pyftpdlib.handlers import ThrottledDTPHandler

    class Throttled(ThrottledDTPHandler):
        write_limit = args.rate

    handler.dtp_handler = Throttled
handler.authorizer = authorizer
handler.permit_foreign_addresses = False
handler.passive_ports = None

server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
import logging
logging.basicConfig(level=logging.ERROR)
server.serve_forever(timeout=0.2)
