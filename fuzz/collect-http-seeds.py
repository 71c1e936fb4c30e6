#!/usr/bin/env python3
"""Records the raw bytes curl sends for typical requests to ismsd (sign-in, reads with a
bearer token, writes with JSON, the catalog upload as a multipart form, a forwarded client)
as seeds for fuzz_http_requests. A listener on the loopback address takes each request and
answers 204; nothing else is contacted.
Usage: collect-http-seeds.py KOMPENDIUM_SEED OUT_DIR"""

import pathlib
import socket
import subprocess
import sys
import threading

catalog_seed, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
out.mkdir(parents=True, exist_ok=True)
token = "Bearer " + "k" * 43


def request_bytes(connection):
    """One request: the header up to the blank line, then Content-Length bytes of body."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = connection.recv(65536)
        if not chunk:
            return data
        data += chunk
    header, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in header.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        body += connection.recv(65536)
    return header + b"\r\n\r\n" + body


def record(name, curl_arguments):
    """Runs curl with CURL_ARGUMENTS, whose last one is the path, and saves what it sent."""
    listener = socket.create_server(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    captured = []

    def serve():
        connection, _ = listener.accept()
        with connection:
            captured.append(request_bytes(connection))
            connection.sendall(b"HTTP/1.1 204 No Content\r\n\r\n")

    thread = threading.Thread(target=serve)
    thread.start()
    *options, path = curl_arguments
    subprocess.run(["curl", "-sS", "--max-time", "5", "-o", "/dev/null", *options, f"http://127.0.0.1:{port}{path}"],
                   check=False)
    thread.join()
    listener.close()
    (out / name).write_bytes(captured[0])
    return captured[0]


json_header = ["-H", "Content-Type: application/json"]
auth = ["-H", f"Authorization: {token}"]
seeds = {
    "login": json_header + ["--data", '{"email":"admin@example.org","password":"seed-password-1"}',
                            "/api/v1/auth/login"],
    "health": ["/health"],
    "me": auth + ["/api/v1/auth/me"],
    "bausteine": auth + ["/api/v1/catalog/2023/bausteine"],
    "encoded-path": auth + ["/api/v1/catalog/GSPP-2026-07-29/bausteine%2Fx?sort=title&limit=10"],
    "assessment": auth + json_header + [
        "-X", "PUT", "--data",
        '{"status":"Teilweise","note":"Notiz","responsible":"Frau Muster","dueDate":"2027-01-31","version":0}',
        "/api/v1/projects/1/target-objects/2/requirements/3/assessment"],
    "measure": auth + json_header + [
        "--data", '{"title":"Patchen","description":"monatlich","status":"In Bearbeitung"}',
        "/api/v1/projects/1/target-objects/2/requirements/3/measures"],
    "delete": auth + ["-X", "DELETE", "/api/v1/projects/1/members/4"],
    "forwarded": json_header + ["-H", "X-Forwarded-For: 203.0.113.7, 198.51.100.2", "--data",
                                '{"email":"a@example.org","password":"x"}', "/api/v1/auth/login"],
    "upload": auth + ["-F", f"file=@{catalog_seed};type=application/xml", "-F", "allowRemoval=3",
                      "/api/v1/admin/catalog/import"],
}
recorded = {name: record(name, arguments) for name, arguments in seeds.items()}
# Several requests on one connection, as a client that keeps it alive sends them.
(out / "keep-alive").write_bytes(recorded["login"] + recorded["me"] + recorded["assessment"])
print(f"{len(list(out.iterdir()))} seeds in {out}")
