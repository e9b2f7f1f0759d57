#!/usr/bin/env python3
"""Load on the maker's server over loopback, next to nginx answering a fixed "ok" on the same machine
(the floor for an HTTP round trip here), and the memory it keeps under hostile requests.

    bench/server_load.py [--server build/release/server/stallkeeper-server] [--db URL] [--seconds S]
                         [--workers W] [--json]

posts      posts per second and p50/p99 latency at 1, 16, 128 and 1,024 kept-alive connections, for the
           server (its records in a fresh SQLite file, or --db URL passed through) and for nginx
slow       the p99 of 16 normal connections with and without 1,000 clients that hold a connection
           and send one header byte every 2 s (each reconnects when the server cuts it)
memory     the server's resident memory at idle, then after a 1 GB chunked body and a 2,700-range
           request (how far each got, and its answer)

Everything is bounded (S seconds per step, 1 GB at most) and stays on 127.0.0.1. The clients run in W
processes (default 2) so the Python side is less of a ceiling; its figures are a floor for the server.
"""
import argparse
import asyncio
import json
import multiprocessing
import os
import re
import resource
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

FORM = ("tb=pellinor_rate_us&names%5B%5D=star_count&values%5B%5D=5&names%5B%5D=vl_platform&values%5B%5D=Linux"
        "&kv%5B%5D=31847&kv%5B%5D=60592")
PATH = "/appss/index.php/app/kv_data/add/"


def raise_open_file_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def post_bytes(port):
    return (f"POST {PATH} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            f"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: {len(FORM)}\r\n\r\n{FORM}").encode()


def get_bytes(port):
    return f"GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode()


async def read_reply(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    match = re.search(rb"Content-Length: (\d+)", head, re.IGNORECASE)
    if match:
        await reader.readexactly(int(match.group(1)))
    return int(head[9:12])


async def keep_posting(port, until, latencies, errors, request):
    try:
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
    except OSError:
        errors.append("connect")
        return
    try:
        while time.monotonic() < until:
            start = time.monotonic()
            writer.write(request)
            status = await read_reply(reader)
            latencies.append(time.monotonic() - start)
            if status != 200:
                errors.append(status)
    except (OSError, asyncio.IncompleteReadError) as error:
        errors.append(type(error).__name__)
    writer.close()


def load_worker(port, connections, seconds, start_at, out, kind):
    raise_open_file_limit()

    async def run():
        latencies, errors = [], []
        await asyncio.sleep(max(0, start_at - time.time()))
        until = time.monotonic() + seconds
        request = get_bytes(port) if kind == "get" else post_bytes(port)
        await asyncio.gather(*(keep_posting(port, until, latencies, errors, request) for _ in range(connections)))
        return latencies, errors

    out.put(asyncio.run(run()))


def load(port, connections, seconds, workers, kind="post"):
    """Requests per second, p50 and p99 in ms, and what went wrong, over `connections` kept-alive ones."""
    workers = max(1, min(workers, connections))
    queue = multiprocessing.Queue()
    start_at = time.time() + 0.5
    shares = [connections // workers + (1 if i < connections % workers else 0) for i in range(workers)]
    procs = [multiprocessing.Process(target=load_worker, args=(port, n, seconds, start_at, queue, kind))
             for n in shares]
    for p in procs:
        p.start()
    latencies, errors = [], []
    for _ in procs:
        got_latencies, got_errors = queue.get()
        latencies += got_latencies
        errors += got_errors
    for p in procs:
        p.join()
    latencies.sort()
    if not latencies:
        return {"connections": connections, "rate": 0, "p50_ms": None, "p99_ms": None, "errors": len(errors)}
    return {"connections": connections, "rate": round(len(latencies) / seconds),
            "p50_ms": round(1000 * latencies[len(latencies) // 2], 2),
            "p99_ms": round(1000 * latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))], 2),
            "errors": len(errors)}


def slow_worker(port, clients, seconds, ready, out):
    raise_open_file_limit()

    async def slow_client(until):
        line = b"GET /index.html HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 4000
        while time.monotonic() < until:
            try:
                reader, writer = await asyncio.open_connection("127.0.0.1", port)
                for i in range(len(line)):
                    if time.monotonic() >= until:
                        break
                    writer.write(line[i:i + 1])
                    await writer.drain()
                    try:
                        # Cut by the server (its header deadline): start again.
                        if await asyncio.wait_for(reader.read(1), 2.0) == b"":
                            break
                    except asyncio.TimeoutError:
                        pass
                writer.close()
            except OSError:
                await asyncio.sleep(0.5)

    async def run():
        until = time.monotonic() + seconds
        tasks = [asyncio.ensure_future(slow_client(until)) for _ in range(clients)]
        await asyncio.sleep(1.0)
        ready.set()
        await asyncio.gather(*tasks)

    asyncio.run(run())
    out.put(True)


def with_slow_clients(port, seconds, workers):
    """Normal p99 at 16 connections, with 1,000 slow clients holding connections all along."""
    queue = multiprocessing.Queue()
    ready = multiprocessing.Event()
    procs = [multiprocessing.Process(target=slow_worker, args=(port, 500, seconds + 3, ready, queue))
             for _ in range(2)]
    for p in procs:
        p.start()
    ready.wait(10)
    result = load(port, 16, seconds, workers)
    for _ in procs:
        queue.get()
    for p in procs:
        p.join()
    return result


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def chunked_gigabyte(port):
    """Streams up to 1 GB of chunked body; how far it got and what the server answered."""
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall((f"POST {PATH} HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Transfer-Encoding: chunked\r\n\r\n").encode())
    chunk = b"100000\r\n" + b"a" * 0x100000 + b"\r\n"
    sent = 0
    try:
        while sent < (1 << 30):
            sock.sendall(chunk)
            sent += len(chunk)
    except OSError:
        pass
    sock.settimeout(2)
    answer = b""
    try:
        answer = sock.recv(200)
    except OSError:
        pass
    sock.close()
    return {"sent_mb": round(sent / 1e6, 1), "answer": answer.split(b"\r\n")[0].decode(errors="replace")}


def many_ranges(port, count, size):
    ranges = ",".join(f"{i * (size // count)}-{i * (size // count)}" for i in range(count))
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(f"GET /stallkeeper.wasm HTTP/1.1\r\nHost: x\r\nRange: bytes={ranges}\r\nConnection: close\r\n\r\n"
                 .encode())
    sock.settimeout(5)
    got = b""
    try:
        while True:
            part = sock.recv(1 << 16)
            if not part:
                break
            got += part
    except OSError:
        pass
    sock.close()
    head, _, body = got.partition(b"\r\n\r\n")
    return {"ranges": count, "header_kb": round(len(ranges) / 1024, 1),
            "answer": head.split(b"\r\n")[0].decode(errors="replace"), "body_bytes": len(body)}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_port(port, seconds=10):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


def start_nginx(folder):
    nginx = shutil.which("nginx") or ("/usr/sbin/nginx" if os.access("/usr/sbin/nginx", os.X_OK) else None)
    if not nginx:
        return None, None
    port = free_port()
    conf = os.path.join(folder, "nginx.conf")
    with open(conf, "w") as f:
        f.write(f"""worker_processes 2;
worker_rlimit_nofile 65535;
pid {folder}/nginx.pid;
error_log {folder}/nginx-error.log;
daemon off;
events {{ worker_connections 8192; }}
http {{
    access_log off;
    client_body_temp_path {folder}/body;
    proxy_temp_path {folder}/proxy;
    fastcgi_temp_path {folder}/fastcgi;
    uwsgi_temp_path {folder}/uwsgi;
    scgi_temp_path {folder}/scgi;
    keepalive_requests 100000;
    server {{
        listen 127.0.0.1:{port} backlog=65535;
        location / {{ return 200 "ok"; }}
    }}
}}
""")
    proc = subprocess.Popen([nginx, "-p", folder, "-c", conf, "-e", f"{folder}/nginx-error.log"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_port(port):
        proc.kill()
        return None, None
    return proc, port


def start_server(exe, folder, db, web):
    cmd = [exe, "--port", "0", "--db", db or os.path.join(folder, "records.db"), "--web-root", web]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    if not match:
        proc.kill()
        sys.exit(f"server did not start: {line!r}")
    return proc, int(match.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", default="build/release/server/stallkeeper-server")
    parser.add_argument("--db", default="", help="passed to the server as --db (default: a fresh SQLite file)")
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    raise_open_file_limit()
    if not os.access(args.server, os.X_OK):
        sys.exit(f"{args.server}: not built")

    folder = tempfile.mkdtemp(prefix="sk-server-load-")
    web = os.path.join(folder, "web")
    os.makedirs(web)
    wasm_size = 888 * 1024
    with open(os.path.join(web, "stallkeeper.wasm"), "wb") as f:
        f.write(os.urandom(wasm_size))
    with open(os.path.join(web, "index.html"), "w") as f:
        f.write("<html>game</html>")
    server, port = start_server(args.server, folder, args.db, web)
    nginx, nginx_port = start_nginx(folder)
    result = {"posts": [], "gets": [], "nginx": [], "slow": {}, "memory": {}}
    try:
        for n in (1, 16, 128, 1024):
            result["posts"].append(load(port, n, args.seconds, args.workers))
            result["gets"].append(load(port, n, args.seconds, args.workers, "get"))
            if nginx:
                result["nginx"].append(load(nginx_port, n, args.seconds, args.workers))
        without = load(port, 16, args.seconds, args.workers)
        with_slow = with_slow_clients(port, args.seconds, args.workers)
        result["slow"] = {"without": without, "with_1000_slow": with_slow}
        time.sleep(1)
        idle = resident_kb(server.pid)
        body = chunked_gigabyte(port)
        after_body = resident_kb(server.pid)
        ranges = many_ranges(port, 2700, wasm_size)
        fitting = many_ranges(port, 400, wasm_size)
        after_ranges = resident_kb(server.pid)
        result["memory"] = {"idle_kb": idle, "after_1gb_chunked_kb": after_body, "after_ranges_kb": after_ranges,
                            "chunked": body, "ranges_2700": ranges, "ranges_400": fitting}
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait(10)
        if nginx:
            nginx.send_signal(signal.SIGQUIT)
            nginx.wait(10)
        shutil.rmtree(folder, ignore_errors=True)

    if args.json:
        print(json.dumps(result))
        return
    print("connections  server posts/s  p50 ms  p99 ms  errors   page GETs/s  p50 ms  p99 ms   nginx ok/s  p50 ms  p99 ms")
    for i, row in enumerate(result["posts"]):
        page = result["gets"][i]
        floor = result["nginx"][i] if result["nginx"] else {"rate": "-", "p50_ms": "-", "p99_ms": "-"}
        print(f"{row['connections']:>11}  {row['rate']:>14}  {row['p50_ms']:>6}  {row['p99_ms']:>6}  {row['errors']:>6}"
              f"   {page['rate']:>11}  {page['p50_ms']:>6}  {page['p99_ms']:>6}"
              f"   {floor['rate']:>10}  {floor['p50_ms']:>6}  {floor['p99_ms']:>6}")
    slow = result["slow"]
    print(f"16 normal connections: p99 {slow['without']['p99_ms']} ms alone, "
          f"{slow['with_1000_slow']['p99_ms']} ms beside 1,000 slow clients "
          f"({slow['with_1000_slow']['rate']} posts/s, {slow['with_1000_slow']['errors']} errors)")
    mem = result["memory"]
    print(f"resident: idle {mem['idle_kb'] / 1024:.1f} MB; after a 1 GB chunked body "
          f"{mem['after_1gb_chunked_kb'] / 1024:.1f} MB (cut after {mem['chunked']['sent_mb']} MB sent, "
          f"answer {mem['chunked']['answer']!r}); after the range requests {mem['after_ranges_kb'] / 1024:.1f} MB "
          f"(2,700 ranges, {mem['ranges_2700']['header_kb']} KB of header: {mem['ranges_2700']['answer']!r}; "
          f"400 ranges: {mem['ranges_400']['answer']!r}, {mem['ranges_400']['body_bytes']} bytes)")


if __name__ == "__main__":
    main()
