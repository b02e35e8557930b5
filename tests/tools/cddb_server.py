#!/usr/bin/env python3
"""A CDDB server over HTTP on 127.0.0.1 for the lookup tests.

Answers cddb.cgi (query, read, sites, lscat, hello, proto) and submit.cgi
from a folder of xmcd files laid out as <db>/<category>/<discid>. Inexact
matches come from <db>/fuzzy.txt, lines "<queried id> <category> <discid>".
<db>/query-answer.txt, when present, is the answer to every query, and
<db>/read-answer.txt to every read.
Every request is appended to the record file as one JSON line.

Faults on demand, by --mode or by GET /control?mode=...&delay=...:
  normal      the protocol as a server speaks it
  slow        waits --delay seconds before answering
  slowquery   answers the site list at once, waits --delay seconds before
              answering a query or a read
  slowbody    sends the headers and half the body, then waits
  close       closes the connection without a word
  reset       resets the connection without a word
  truncate    sends half the body promised by Content-Length, then closes
  cutlist     a complete HTTP answer whose list lacks the closing "."
  garbage     bytes that are not HTTP
  http500     HTTP 500 with an HTML page
  huge        a body of --huge-bytes bytes
  longstatus  an HTTP status line of 1 MB
  longheader  a header line of 1 MB
  manyheaders header lines of 60 KB each, 1.2 MB in all
  latin1      the body in Latin-1 instead of UTF-8
  lf          lines ended by LF alone
  badsubmit   submit.cgi answers HTTP 500
  rejectsubmit submit.cgi answers HTTP 200 with a CDDB error line
  email       every command answers "500 Unknown developer email"
  empty       HTTP 200 without a body
  nocontent   HTTP 204
  httperror   HTTP 404 whose body is the answer the server would give
A mode written "read-<mode>" applies to the read command alone.
"""

import argparse
import base64
import json
import os
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

CATEGORIES = ["blues", "classical", "country", "data", "folk", "jazz", "misc",
              "newage", "reggae", "rock", "soundtrack"]

SITES = [
    "gnudb.gnudb.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Main server",
    "gnudb.gnudb.org cddbp 8880 - N000.00 W000.00 Main server",
    "mirror.example.org http 8080 /~cddb/cddb.cgi N037.47 W122.26 Mirror, Second site",
    "mirror.example.org cddbp 888 - N037.47 W122.26 Mirror",
]

LIST_END = "."


class State:
    def __init__(self, args):
        self.db = args.db
        self.mode = args.mode
        self.delay = args.delay
        self.huge_bytes = args.huge_bytes
        self.record = args.record
        self.lock = threading.Lock()

    def log(self, entry):
        if not self.record:
            return
        with self.lock:
            with open(self.record, "a", encoding="utf-8") as out:
                out.write(json.dumps(entry) + "\n")


def lines_answer(status, lines):
    return "\r\n".join([status] + lines + [LIST_END]) + "\r\n"


def entry_path(db, category, discid):
    if category not in CATEGORIES or not all(c in "0123456789abcdef" for c in discid) \
            or len(discid) != 8:
        return None
    return os.path.join(db, category, discid)


def read_entry(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    return [line.rstrip("\r") for line in text.split("\n") if line.rstrip("\r") != ""]


def title_of(lines):
    return "".join(line[7:] for line in lines if line.startswith("DTITLE="))


def exact_matches(db, discid):
    found = []
    for category in CATEGORIES:
        path = entry_path(db, category, discid)
        if path and os.path.isfile(path):
            found.append("%s %s %s" % (category, discid, title_of(read_entry(path))))
    return found


def fuzzy_matches(db, discid):
    found = []
    path = os.path.join(db, "fuzzy.txt")
    if not os.path.isfile(path):
        return found
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == discid:
                entry = entry_path(db, parts[1], parts[2])
                if entry and os.path.isfile(entry):
                    found.append("%s %s %s" % (parts[1], parts[2], title_of(read_entry(entry))))
    return found


def query(db, words):
    # cddb query <discid> <ntrks> <off1> ... <offn> <nsecs>
    # <db>/query-answer.txt, when present, is sent instead (hostile answers).
    override = os.path.join(db, "query-answer.txt")
    if os.path.isfile(override):
        with open(override, "rb") as f:
            return f.read().decode("utf-8")
    if len(words) < 5:
        return "500 Command syntax error.\r\n"
    discid = words[2].lower()
    try:
        count = int(words[3])
        offsets = [int(w) for w in words[4:]]
    except ValueError:
        return "500 Command syntax error.\r\n"
    if len(offsets) != count + 1:
        return "500 Command syntax error.\r\n"
    exact = exact_matches(db, discid)
    if len(exact) == 1:
        return "200 %s\r\n" % exact[0]
    if exact:
        return lines_answer("210 Found exact matches, list follows (until terminating `.')", exact)
    fuzzy = fuzzy_matches(db, discid)
    if fuzzy:
        return lines_answer("211 Found inexact matches, list follows (until terminating `.')",
                            fuzzy)
    return "202 No match for disc ID %s.\r\n" % discid


def read(db, words):
    override = os.path.join(db, "read-answer.txt")
    if os.path.isfile(override):
        with open(override, "rb") as f:
            return f.read().decode("utf-8")
    if len(words) != 4:
        return "500 Command syntax error.\r\n"
    category, discid = words[2], words[3]
    if category not in CATEGORIES:
        return "501 Invalid category: %s\r\n" % category
    path = entry_path(db, category, discid)
    if not path or not os.path.isfile(path):
        return "401 %s %s No such CD entry in database.\r\n" % (category, discid)
    lines = read_entry(path)
    if any(line.startswith("#CORRUPT") for line in lines):
        return "403 %s %s CD database entry corrupt.\r\n" % (category, discid)
    return lines_answer(
        "210 %s %s CD database entry follows (until terminating `.')" % (category, discid),
        lines)


def command(state, cmd, hello, proto):
    words = cmd.split()
    if not words:
        return "500 Command syntax error.\r\n"
    if words[0] == "proto":
        if len(words) == 1:
            return "200 CDDB protocol level: current %d, supported 6\r\n" % proto
        return "201 OK, CDDB protocol level now: %s\r\n" % words[1]
    # The four words of the handshake are cut at blanks alone, as a lenient
    # server does: a line break inside a word reaches the entry's writer.
    if len(hello.split(" ")) != 4:
        return "409 No handshake.\r\n"
    if state.mode == "email":
        return "500 Unknown developer email\r\n"
    if words[0] == "sites":
        return lines_answer("210 OK, site information follows (until terminating `.')", SITES)
    if words[0] != "cddb" or len(words) < 2:
        return "500 Unrecognized command.\r\n"
    if words[1] == "hello":
        return "402 Already shook hands.\r\n"
    if words[1] == "lscat":
        return lines_answer("210 OK, category list follows (until terminating `.')", CATEGORIES)
    if words[1] == "query":
        return query(state.db, words)
    if words[1] == "read":
        return read(state.db, words)
    return "500 Unrecognized command.\r\n"


def submit(headers, body):
    required = ["Category", "Discid", "User-Email", "Submit-Mode"]
    if any(not headers.get(name) for name in required):
        return "500 Missing required header information.\r\n"
    if headers.get("Category") not in CATEGORIES:
        return "500 Invalid category.\r\n"
    if headers.get("Submit-Mode") not in ("test", "submit"):
        return "500 Invalid submit mode.\r\n"
    text = body.decode("utf-8", errors="replace")
    ids = [line[7:] for line in text.split("\r\n") if line.startswith("DISCID=")]
    if not ids or headers.get("Discid") not in ids[0].split(","):
        return "500 Discid header does not match the entry.\r\n"
    return "200 OK, submission has been sent.\r\n"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "cddbtest/1.0"

    def log_message(self, format, *args):
        pass

    def record(self, body):
        self.server.state.log({
            "method": self.command,
            "path": self.path,
            "version": self.request_version,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("utf-8", errors="replace"),
            "body_base64": base64.b64encode(body).decode("ascii"),
        })

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def do_GET(self):
        self.handle_request(b"")

    def do_POST(self):
        self.handle_request(self.body())

    def handle_request(self, body):
        self.record(body)
        url = urlsplit(self.path)
        args = parse_qs(url.query, keep_blank_values=True)
        if body and self.command == "POST" and not url.path.endswith("submit.cgi"):
            args.update(parse_qs(body.decode("utf-8", errors="replace"), keep_blank_values=True))
        state = self.server.state
        if url.path == "/control":
            state.mode = args.get("mode", [state.mode])[0]
            state.delay = float(args.get("delay", [state.delay])[0])
            return self.reply(200, "OK\r\n")
        if url.path.rstrip("/") == "/~cddb/cddb.cgi":
            proto = int(args.get("proto", ["1"])[0] or 1)
            cmd = args.get("cmd", [""])[0]
            text = command(state, cmd, args.get("hello", [""])[0], proto)
            if state.mode == "slowquery" and cmd.split()[:1] == ["cddb"]:
                time.sleep(state.delay)
            mode = state.mode
            if mode.startswith("read-"):
                mode = mode[len("read-"):] if cmd.split()[:2] == ["cddb", "read"] else "normal"
            return self.fault_or_reply(text, mode)
        if url.path == "/~cddb/submit.cgi" and self.command == "POST":
            if state.mode == "badsubmit":
                return self.reply(500, "<html><body>Internal Server Error</body></html>",
                                  "text/html")
            if state.mode == "rejectsubmit":
                return self.reply(200, "501 Entry rejected: invalid DTITLE.\r\n")
            return self.fault_or_reply(submit(self.headers, body))
        return self.reply(404, "<html><body>Not Found</body></html>", "text/html")

    def fault_or_reply(self, text, mode=None):
        state = self.server.state
        mode = mode or state.mode
        if mode == "slow":
            time.sleep(state.delay)
        elif mode == "close":
            return self.drop(reset=False)
        elif mode == "reset":
            return self.drop(reset=True)
        elif mode == "garbage":
            self.wfile.write(b"\x00\xff\xfe garbage that is not HTTP \x01\x02\r\n\r\n")
            return self.drop(reset=False)
        elif mode == "http500":
            return self.reply(500, "<html><body>Internal Server Error</body></html>",
                              "text/html")
        elif mode == "empty":
            return self.reply(200, "")
        elif mode == "nocontent":
            self.send_response(204)
            self.end_headers()
            return None
        elif mode == "httperror":
            return self.reply(404, text)
        elif mode in ("longstatus", "longheader", "manyheaders"):
            return self.long_head(text.encode("utf-8"), mode)
        elif mode == "cutlist":
            text = text.replace("\r\n.\r\n", "\r\n")
        elif mode == "huge":
            text = text + "#" * state.huge_bytes
        elif mode == "lf":
            text = text.replace("\r\n", "\n")
        data = text.encode("latin-1", errors="replace") if mode == "latin1" \
            else text.encode("utf-8")
        if mode in ("truncate", "slowbody"):
            self.send_head(200, len(data))
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            if mode == "slowbody":
                time.sleep(state.delay)
            return self.drop(reset=False)
        self.send_head(200, len(data), charset="ISO-8859-1" if mode == "latin1" else "UTF-8")
        self.wfile.write(data)

    def long_head(self, data, mode):
        filler = b"x" * (1 << 20)
        if mode == "longstatus":
            head = b"HTTP/1.0 200 " + filler + b"\r\n"
        else:
            head = b"HTTP/1.0 200 OK\r\n"
        if mode == "longheader":
            head += b"X-Filler: " + filler + b"\r\n"
        elif mode == "manyheaders":
            head += b"".join(b"X-Filler-%d: " % i + b"x" * 60000 + b"\r\n" for i in range(20))
        head += b"Content-Type: text/plain; charset=UTF-8\r\n"
        head += b"Content-Length: %d\r\n\r\n" % len(data)
        try:
            self.wfile.write(head + data)
        except ConnectionError:
            pass  # the client stopped reading, as it should
        return self.drop(reset=False)

    def send_head(self, status, length, content_type="text/plain", charset="UTF-8"):
        self.send_response(status)
        self.send_header("Content-Type", "%s; charset=%s" % (content_type, charset))
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def reply(self, status, text, content_type="text/plain"):
        data = text.encode("utf-8")
        self.send_head(status, len(data), content_type)
        self.wfile.write(data)

    def drop(self, reset):
        self.wfile.flush()
        if reset:
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
        self.close_connection = True
        self.connection.close()


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up (time-out tests) is no error of the server.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


def die_with_parent():
    """A test that crashes must not leave us holding its runner's output."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def main():
    die_with_parent()
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--db", default=".")
    parser.add_argument("--record", default="")
    parser.add_argument("--mode", default="normal")
    parser.add_argument("--delay", type=float, default=5.0)
    parser.add_argument("--huge-bytes", type=int, default=6 << 20)
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    server.state = State(args)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
