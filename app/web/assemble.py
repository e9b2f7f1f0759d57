#!/usr/bin/env python3
"""Assembles the browser build's folder from the program emscripten made.

    assemble.py PROGRAM_DIR OUT_DIR

The program's files and the icons get content-hashed names (<stem>.<16 hex of SHA-256>.<ext>), so a
server may let browsers keep them for a year; the page (index.html), the service worker (sw.js), the
manifest and files.json keep their names and are to be served without caching. files.json maps each
logical name to its hashed one and lists the page files; the page, the service worker, scripts/web
and the tests find the program through it. Every file gets a .br and a .gz beside it for servers that
send what the browser accepts.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = ["stallkeeper.js", "stallkeeper.wasm", "stallkeeper.data"]
ICON_SIZES = [192, 512]
PAGES = ["index.html", "sw.js", "manifest.webmanifest", "files.json"]
THEME = "#2f9e6a"
BACKGROUND = "#101418"


def hashed_name(name, body):
    stem, ext = name.split(".", 1)
    return f"{stem}.{hashlib.sha256(body).hexdigest()[:16]}.{ext}"


def put_hashed(out, name, body, files):
    target = hashed_name(name, body)
    with open(os.path.join(out, target), "wb") as f:
        f.write(body)
    files[name] = target


def compress(path):
    # Debian's tools, at their strongest: the files are made once and sent many times.
    subprocess.run(["gzip", "-9", "-n", "-k", "-f", path], check=True)
    subprocess.run(["brotli", "-q", "11", "-k", "-f", "-o", path + ".br", path], check=True)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: assemble.py PROGRAM_DIR OUT_DIR")
    program, out = sys.argv[1], sys.argv[2]
    for tool in ("gzip", "brotli"):
        if not shutil.which(tool):
            sys.exit(f"assemble: {tool} is missing; run scripts/setup --web")
    os.makedirs(out, exist_ok=True)
    files = {}
    for name in PROGRAM:
        with open(os.path.join(program, name), "rb") as f:
            put_hashed(out, name, f.read(), files)
    with open(os.path.join(HERE, "icon.svg"), "rb") as f:
        put_hashed(out, "icon.svg", f.read(), files)
    for size in ICON_SIZES:
        made = os.path.join(out, f"icon-{size}.png")
        subprocess.run([sys.executable, os.path.join(HERE, "make_icon.py"), str(size), made], check=True)
        with open(made, "rb") as f:
            body = f.read()
        os.remove(made)
        put_hashed(out, f"icon-{size}.png", body, files)

    listing = {"files": files, "pages": PAGES}
    listing_text = json.dumps(listing, indent=2, sort_keys=True) + "\n"

    manifest = {
        "name": "Stallkeeper",
        "short_name": "Stallkeeper",
        "description": "Run a public restroom: send each customer to the stall they need.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "theme_color": THEME,
        "background_color": BACKGROUND,
        "icons": [{"src": files[f"icon-{s}.png"], "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any maskable"}
                  for s in ICON_SIZES] + [{"src": files["icon.svg"], "sizes": "any", "type": "image/svg+xml"}],
    }
    with open(os.path.join(HERE, "shell.html"), encoding="utf-8") as f:
        page = f.read()
    # The page's own references to the icons, by their hashed names.
    for name in ("icon.svg", "icon-192.png"):
        if f'href="{name}"' not in page:
            sys.exit(f"assemble: shell.html does not name {name}")
        page = page.replace(f'href="{name}"', f'href="{files[name]}"')
    # The build's identity, from files.json's hashes and the page's and manifest's texts: a new build
    # gives a new worker, so the browser installs it, and its cache name changes with it.
    manifest_text = json.dumps(manifest, indent=2) + "\n"
    identity = hashlib.sha256()
    for part in (listing_text, page, manifest_text):
        identity.update(hashlib.sha256(part.encode()).digest())
    build = identity.hexdigest()[:16]
    with open(os.path.join(HERE, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("const BUILD = 'unassembled';", f"const BUILD = '{build}';", 1)
    if f"'{build}'" not in worker:
        sys.exit("assemble: sw.js has no BUILD line to fill in")

    texts = {
        "index.html": page,
        "sw.js": worker,
        "manifest.webmanifest": manifest_text,
        "files.json": listing_text,
    }
    for name, text in texts.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)
    for name in sorted(os.listdir(out)):
        path = os.path.join(out, name)
        if os.path.isfile(path) and not name.endswith((".br", ".gz")):
            compress(path)


if __name__ == "__main__":
    main()
