#!/usr/bin/env python3
"""Load on the maker's server over loopback, next to nginx answering a fixed "ok" on the same machine
(the floor for an HTTP round trip here), and the memory it keeps under hostile requests.

    bench/server_load.py [--server build/release/server/stallkeeper-server] [--client bench/sk_load of
                         that build] [--db URL] [--seconds S] [--client-cpus LIST] [--target-cpus LIST]
                         [--json]

posts      posts per second and p50/p99 latency at 1, 16, 128 and 1,024 kept-alive connections, for the
           server (its records in a fresh SQLite file, or --db URL passed through) and for nginx
slow       the p99 of 16 normal connections with and without 1,000 clients that hold a connection
           and send one header byte every 2 s (each reconnects when the server cuts it)
memory     the server's resident memory at idle, then after a 1 GB chunked body and a 2,700-range
           request (how far each got, and its answer)

Everything is bounded (S seconds per step, 1 GB at most) and stays on 127.0.0.1. The rates come from
bench/sk_load (compiled, one thread per client core), so what limits them is the target, not the client.
The cores this script may use are split: the first half for the clients, the rest for what is measured
(the server, or nginx with one worker per core), so the server and nginx get the same cores and neither
shares them with its clients. A PostgreSQL given with --db is started by the caller (pin it to the same
target cores for a like-for-like figure).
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


CLIENT = None
CLIENT_CPUS = None
TARGET_CPUS = None


def load(port, connections, seconds, kind="post"):
    """Requests per second, p50 and p99 in ms, and what went wrong, over `connections` kept-alive ones."""
    request = ["--get", "/index.html"] if kind == "get" else ["--post", PATH, "--body", FORM]
    out = subprocess.run([CLIENT, "--port", str(port), "--connections", str(connections), "--threads",
                          str(len(CLIENT_CPUS)), "--seconds", str(seconds)] + request,
                         capture_output=True, text=True, check=True,
                         preexec_fn=lambda: os.sched_setaffinity(0, CLIENT_CPUS)).stdout
    row = json.loads(out)
    return {"connections": connections, "rate": round(row["rate"]),
            "p50_ms": round(row["p50_ms"], 3) if row["replies"] else None,
            "p99_ms": round(row["p99_ms"], 3) if row["replies"] else None,
            "errors": row["errors"], "statuses": row["statuses"]}


def slow_worker(port, clients, seconds, ready, out, cpus):
    raise_open_file_limit()
    os.sched_setaffinity(0, cpus)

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


def with_slow_clients(port, seconds):
    """Normal p99 at 16 connections, with 1,000 slow clients holding connections all along."""
    queue = multiprocessing.Queue()
    ready = multiprocessing.Event()
    procs = [multiprocessing.Process(target=slow_worker, args=(port, 500, seconds + 3, ready, queue, CLIENT_CPUS))
             for _ in range(2)]
    for p in procs:
        p.start()
    ready.wait(10)
    result = load(port, 16, seconds)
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


def on_target_cpus():
    os.sched_setaffinity(0, TARGET_CPUS)


def cpu_list(text):
    """ "11-12,14" as {11, 12, 14}."""
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def start_nginx(folder):
    nginx = shutil.which("nginx") or ("/usr/sbin/nginx" if os.access("/usr/sbin/nginx", os.X_OK) else None)
    if not nginx:
        return None, None
    port = free_port()
    conf = os.path.join(folder, "nginx.conf")
    with open(conf, "w") as f:
        f.write(f"""worker_processes {len(TARGET_CPUS)};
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
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=on_target_cpus)
    if not wait_port(port):
        proc.kill()
        return None, None
    return proc, port


def start_server(exe, folder, db, web):
    cmd = [exe, "--port", "0", "--db", db or os.path.join(folder, "records.db"), "--web-root", web]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            preexec_fn=on_target_cpus)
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
    parser.add_argument("--client", default="", help="the load client (default: bench/sk_load beside the server's build)")
    parser.add_argument("--client-cpus", default="", help="cores of the clients (default: the first half of ours)")
    parser.add_argument("--target-cpus", default="", help="cores of the server and nginx (default: the rest)")
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    raise_open_file_limit()
    if not os.access(args.server, os.X_OK):
        sys.exit(f"{args.server}: not built")
    global CLIENT, CLIENT_CPUS, TARGET_CPUS
    CLIENT = args.client or os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(args.server))), "bench",
                                         "sk_load")
    if not os.access(CLIENT, os.X_OK):
        sys.exit(f"{CLIENT}: not built (the release build's bench/ has it)")
    ours = sorted(os.sched_getaffinity(0))
    half = max(1, len(ours) // 2)
    CLIENT_CPUS = cpu_list(args.client_cpus) if args.client_cpus else set(ours[:half])
    TARGET_CPUS = cpu_list(args.target_cpus) if args.target_cpus else (set(ours[half:]) or set(ours))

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
    result = {"posts": [], "gets": [], "nginx": [], "slow": {}, "memory": {},
              "client_cpus": sorted(CLIENT_CPUS), "target_cpus": sorted(TARGET_CPUS)}
    try:
        for n in (1, 16, 128, 1024):
            result["posts"].append(load(port, n, args.seconds))
            result["gets"].append(load(port, n, args.seconds, "get"))
            if nginx:
                result["nginx"].append(load(nginx_port, n, args.seconds))
        without = load(port, 16, args.seconds)
        with_slow = with_slow_clients(port, args.seconds)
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
    print(f"clients on cores {result['client_cpus']}, the server and nginx on {result['target_cpus']}")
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
