#!/usr/bin/env python3
"""Hostile catalog files up to the server's 16 MiB upload limit, each imported once with
`isms-cli import-catalog` into a fresh local database and once uploaded to a fresh `ismsd`.
Prints per file and way the wall time, the peak memory (the command line's maximum resident
set; for the server the peak resident set during the upload above the one before it), the
answer and the growth of the database file. Every file must be refused quickly, in German, with nothing stored.

Usage: bench/hostile_imports.py BIN_DIR FIXTURES_DIR [CASE...]
BIN_DIR holds isms-cli and ismsd (e.g. build/test/bin); FIXTURES_DIR the shared inputs."""

import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import urllib.request
import uuid

# The deeply nested case is built and written recursively.
sys.setrecursionlimit(10000)

bin_dir, fixtures = (pathlib.Path(argument).resolve() for argument in sys.argv[1:3])
chosen = set(sys.argv[3:])
gspp = fixtures / "gspp" / "control_layer"
kernel_path = gspp / "Grundschutz++" / "sources" / "catalogs" / "Kernel" / "BSI-Stand-der-Technik-Kernel-catalog.json"
admin = ("admin@example.org", "Admin-Passwort-1")
# A run that takes longer is stopped and reported as such.
LIMIT_SECONDS = 120


def dump(document):
    return json.dumps(document, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


def catalog(groups, title="Feindlich"):
    return {"catalog": {"metadata": {"title": title, "version": "2026-01-02"}, "groups": groups}}


def control(control_id, prose="Text.", params=(), children=()):
    result = {"id": control_id, "title": "Titel", "params": list(params),
              "parts": [{"name": "statement", "prose": prose}]}
    if children:
        result["controls"] = list(children)
    return result


def profile(hrefs, modify=None):
    body = {"metadata": {"title": "Feindliches Profil", "version": "2026-01-02"},
            "imports": [{"href": href, "include-all": {}} for href in hrefs]}
    if modify:
        body["modify"] = modify
    return {"profile": body}


INSERT = "{{ insert: param, p-1 }} "


def parameter_label():
    """Two controls insert a 1 MiB label 400 times each."""
    label = [{"id": "p-1", "label": "x" * (1 << 20)}]
    return {"main": dump(catalog([{"id": "P.1", "title": "G", "controls": [
        control("P.1.1", INSERT * 400, label), control("P.1.2", INSERT * 400, label)]}]))}


def set_parameters():
    """A profile sets a 1 MB value that its catalog inserts 400 times in two controls."""
    small = dump(catalog([{"id": "P.1", "title": "G", "controls": [
        control("P.1.1", INSERT * 400), control("P.1.2", INSERT * 400)]}]))
    modify = {"set-parameters": [{"param-id": "p-1", "values": ["y" * 1000000]}]}
    return {"main": dump(profile(["klein.json"], modify)), "klein.json": small}


def imports(count):
    """A profile that imports the Kernel catalog COUNT times."""
    return lambda: {"main": dump(profile([kernel_path.name] * count)), kernel_path.name: kernel_path.read_bytes()}


def unclosed_inserts():
    """15 MB of parameter openings without a blank, closed only once at the end, too late."""
    return {"main": dump(catalog([{"id": "P.1", "title": "G", "controls": [
        control("P.1.1", "{{insert:param," * 1000000 + "} }")]}]))}


def nested_parameters():
    """A control with 100,000 parameters and as many nested controls with one each."""
    params = [{"id": f"p{index}", "label": "L"} for index in range(100000)]
    children = [control(f"P.1.1.{index}", "{{ insert: param, p1 }}", [{"id": "q", "label": "M"}])
                for index in range(100000)]
    return {"main": dump(catalog([{"id": "P.1", "title": "G", "controls": [
        control("P.1.1", "Text.", params, children)]}]))}


def deep_controls():
    """Controls nested as deep as the JSON reader allows."""
    inner = control("C", "Text.")
    for level in range(480):
        inner = control(f"C{level}", "Text.", children=[inner])
    return {"main": dump(catalog([{"id": "P.1", "title": "G", "controls": [inner]}]))}


def group_caption():
    """A 1 MB group title that 2,000 Bausteine below it repeat as their group name."""
    bausteine = [{"id": f"P.{index}", "title": "G", "controls": [control(f"P.{index}.1")]} for index in range(2000)]
    return {"main": dump(catalog([{"id": "P", "title": "t" * 1000000, "groups": bausteine}]))}


def many_controls():
    """As many small controls as fit in 15 MB."""
    controls = [{"id": f"C{index}"} for index in range(900000)]
    return {"main": dump(catalog([{"id": "P.1", "title": "G", "controls": controls}]))}


def kompendium_baustein_id():
    """A Kompendium Baustein with a 20 KB identifier (longer ones exceed the pattern's
    recursion) that 5,000 requirements repeat."""
    sections = "".join(f"<section><title>APP.1.A{index} R</title><para>T</para></section>" for index in range(5000))
    book = f"<book><section><title>APP{'.1' * 10000} Anwendung</title>{sections}</section></book>"
    return {"main": book.encode("utf-8")}


def many_values():
    """A catalog with 15 MB of numbers beside its one control."""
    document = catalog([{"id": "P.1", "title": "G", "controls": [control("P.1.1")]}])
    document["catalog"]["filler"] = [0] * 7500000
    return {"main": dump(document)}


def kompendium_sections():
    """As many Baustein sections as fit in 15 MB."""
    sections = "".join(f"<section><title>APP.{index} B</title></section>" for index in range(340000))
    return {"main": f"<book>{sections}</book>".encode("utf-8")}


def kompendium_elements():
    """A Kompendium with 15 MB of empty elements in one paragraph."""
    filler = "<a/>" * 3750000
    book = f"<book><section><title>APP.1 A</title><section><title>APP.1.A1 R</title><para>{filler}</para></section></section></book>"
    return {"main": book.encode("utf-8")}


CASES = {
    "parameter-label": parameter_label,
    "set-parameters": set_parameters,
    "imports-100": imports(100),
    "imports-3000": imports(3000),
    "unclosed-inserts": unclosed_inserts,
    "nested-parameters": nested_parameters,
    "deep-controls": deep_controls,
    "group-caption": group_caption,
    "many-controls": many_controls,
    "many-values": many_values,
    "kompendium-baustein-id": kompendium_baustein_id,
    "kompendium-sections": kompendium_sections,
    "kompendium-elements": kompendium_elements,
}


def write_case(folder, files):
    folder.mkdir(parents=True)
    for name, content in files.items():
        (folder / ("main.json" if name == "main" else name)).write_bytes(content)
    return folder / "main.json"


def local_import(folder, main):
    database = folder / "lokal.db"
    started = time.monotonic()
    try:
        run = subprocess.run(["/usr/bin/time", "-v", str(bin_dir / "isms-cli"), "--db", str(database),
                              "import-catalog", str(main)], capture_output=True, text=True, timeout=LIMIT_SECONDS)
    except subprocess.TimeoutExpired:
        return LIMIT_SECONDS, -1, f"no answer within {LIMIT_SECONDS} s", 0
    seconds = time.monotonic() - started
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr)
    answer = (run.stdout + run.stderr).strip().splitlines()[0][:160]
    size = database.stat().st_size if database.exists() else 0
    return seconds, int(peak.group(1)) // 1024 if peak else -1, answer, size


def memory_mb(pid, field):
    status = pathlib.Path(f"/proc/{pid}/status").read_text()
    return int(re.search(field + r":\s+(\d+) kB", status).group(1)) // 1024


def reset_high_water(pid):
    """The sign-in's password hash would otherwise set a high-water mark no upload reaches."""
    pathlib.Path(f"/proc/{pid}/clear_refs").write_text("5")
    return memory_mb(pid, "VmRSS")


def request(url, body=None, headers=None):
    try:
        with urllib.request.urlopen(urllib.request.Request(url, body, headers or {}),
                                    timeout=LIMIT_SECONDS) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()
    except (TimeoutError, urllib.error.URLError):
        return 0, f"no answer within {LIMIT_SECONDS} s".encode()


def form(files):
    boundary = uuid.uuid4().hex
    parts = []
    for index, (name, content) in enumerate(files.items()):
        field = "file" if name == "main" else f"reference-{index}"
        filename = "main.json" if name == "main" else name
        parts.append(f'--{boundary}\r\nContent-Disposition: form-data; name="{field}"; filename="{filename}"\r\n'
                     f"Content-Type: application/octet-stream\r\n\r\n".encode() + content + b"\r\n")
    return b"".join(parts) + f"--{boundary}--\r\n".encode(), f"multipart/form-data; boundary={boundary}"


def upload(folder, files):
    database = folder / "server.db"
    environment = dict(os.environ, ISMS_ADMIN_EMAIL=admin[0], ISMS_ADMIN_PASSWORD=admin[1])
    server = subprocess.Popen([str(bin_dir / "ismsd"), "--listen", "127.0.0.1:0", "--db", str(database)],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment, text=True)
    try:
        url = server.stdout.readline().strip().removeprefix("listening on ")
        status, body = request(url + "/api/v1/auth/login", json.dumps({"email": admin[0], "password": admin[1]}).encode(),
                               {"Content-Type": "application/json"})
        token = json.loads(body)["accessToken"]
        before_mb, before_size = reset_high_water(server.pid), database.stat().st_size
        payload, content_type = form(files)
        started = time.monotonic()
        status, body = request(url + "/api/v1/admin/catalog/import", payload,
                               {"Content-Type": content_type, "Authorization": f"Bearer {token}"})
        seconds = time.monotonic() - started
        answer = f"{status} " + body.decode("utf-8", "replace")[:150]
        growth = memory_mb(server.pid, "VmHWM") - before_mb
        return seconds, growth, answer, database.stat().st_size - before_size, len(payload)
    finally:
        server.kill()
        server.wait()


def main():
    with tempfile.TemporaryDirectory() as temporary:
        for name, make in CASES.items():
            if chosen and name not in chosen:
                continue
            files = make()
            main_path = write_case(pathlib.Path(temporary) / name, files)
            seconds, peak, answer, size = local_import(main_path.parent, main_path)
            print(f"{name:24} local  {seconds:6.2f} s  peak {peak:5d} MB  db {size // 1024:7d} KiB  {answer}")
            seconds, growth, answer, size, sent = upload(main_path.parent, files)
            print(f"{name:24} server {seconds:6.2f} s  +{growth:4d} MB  db +{size // 1024:6d} KiB  "
                  f"({sent / 1048576:.1f} MiB sent)  {answer}")
            sys.stdout.flush()


main()
