#!/usr/bin/env python3
"""Hostile clients for bench/catalog-demo/run.sh, on loopback only, bounded in bytes and time.

  hostile.py body PORT CLIENTS BYTES      CLIENTS chunked bodies of BYTES each, at once
  hostile.py headers PORT BYTES           one request whose header lines go on for BYTES
  hostile.py loris PORT COUNT SECONDS     COUNT connections trickling a header byte every 2 s
"""
import socket
import sys
import threading
import time

HOST = "127.0.0.1"


def connect(port, source="127.0.0.1"):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source, 0))
    s.connect((HOST, port))
    return s


def answered(s):
    """What the server sent so far (b"" when nothing), or None when it closed."""
    s.setblocking(False)
    try:
        data = s.recv(65536)
        return data if data else None
    except BlockingIOError:
        return b""
    except OSError:
        return None
    finally:
        s.setblocking(True)


def stream(s, first, piece, limit, deadline=60):
    """Sends `first`, then `piece` until `limit` bytes, an answer or a close; (sent, answer)."""
    s.sendall(first)
    sent, start, answer = 0, time.time(), b""
    while sent < limit and time.time() - start < deadline:
        got = answered(s)
        if got is None or got:
            answer = got or b""
            break
        try:
            s.sendall(piece)
        except OSError:
            break
        sent += len(piece)
    s.settimeout(3)
    try:
        while len(answer) < 4096:
            more = s.recv(4096)
            if not more:
                break
            answer += more
    except OSError:
        pass
    status = answer.split(b"\r\n", 1)[0].decode(errors="replace") or "(closed without answer)"
    return sent, status


def body(port, clients, limit):
    chunk = b"10000\r\n" + b"a" * 65536 + b"\r\n"
    head = (b"POST /api/service/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            b"Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n")
    results = [None] * clients

    def one(i):
        results[i] = stream(connect(port), head, chunk, limit)

    threads = [threading.Thread(target=one, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("answers: %s" % sorted(set(r[1] for r in results)))
    print("body bytes sent before the answer: max %.1f MiB of %.0f MiB each"
          % (max(r[0] for r in results) / 2**20, limit / 2**20))


def headers(port, limit):
    line = b"X-Filler: " + b"b" * 1000 + b"\r\n"
    sent, status = stream(connect(port), b"GET /api/service/stuffs HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                          line, limit)
    print("answer: %s" % status)
    print("header bytes sent before the cut: %.1f KiB of %.0f MiB" % (sent / 1024, limit / 2**20))


def loris(port, count, seconds):
    sources = ["127.0.0.%d" % (2 + i % 8) for i in range(count)]
    opened, cut = [None] * count, 0
    start = time.time()
    while time.time() - start < seconds:
        for i in range(count):
            try:
                if opened[i] is None:
                    opened[i] = connect(port, sources[i])
                    opened[i].sendall(b"GET /api/service/stuffs HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")
                elif answered(opened[i]) is None:
                    raise OSError("closed")
                else:
                    opened[i].sendall(b"a")
            except OSError:
                if opened[i] is not None:
                    opened[i].close()
                    cut += 1
                opened[i] = None
        time.sleep(2)
    print("slow connections: %d held, %d cut by the server and opened again" %
          (sum(1 for s in opened if s is not None), cut))


if __name__ == "__main__":
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "body":
        body(port, int(sys.argv[3]), int(sys.argv[4]))
    elif mode == "headers":
        headers(port, int(sys.argv[3]))
    elif mode == "loris":
        loris(port, int(sys.argv[3]), float(sys.argv[4]))
    else:
        sys.exit(__doc__)
