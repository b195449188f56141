#!/usr/bin/env python3
"""A POP3 server on 127.0.0.1 that claims 2,147,483,647 messages it does not
have, for bench/claimed_count.sh. MODE "unlisted": its LIST and UIDL list
nothing; "refusing": it refuses the listings and every TOP. Prints its port,
then serves until killed."""
import socketserver
import sys

MODE = sys.argv[1] if len(sys.argv) > 1 else "unlisted"


class Session(socketserver.StreamRequestHandler):
    def handle(self):
        try:
            self.serve()
        except ConnectionError:
            pass  # the client went away mid-visit

    def serve(self):
        self.wfile.write(b"+OK ready\r\n")
        for raw in self.rfile:
            word = raw.strip().split(b" ")[0].upper()
            if word in (b"USER", b"PASS"):
                reply = b"+OK\r\n"
            elif word == b"STAT":
                reply = b"+OK 2147483647 0\r\n"
            elif word in (b"LIST", b"UIDL") and MODE == "unlisted" and raw.strip().upper() == word:
                reply = b"+OK\r\n.\r\n"
            elif word == b"QUIT":
                self.wfile.write(b"+OK bye\r\n")
                return
            else:
                reply = b"-ERR no\r\n"
            self.wfile.write(reply)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


with Server(("127.0.0.1", 0), Session) as server:
    print(server.server_address[1], flush=True)
    server.serve_forever()
