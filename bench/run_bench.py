#!/usr/bin/env python3
"""run_bench.py - the upload benchmark: the library (through its exported interface), curl -F and
a minimal client upload the same random files to a local discard sink, over HTTPS (Facebook's
upload) and HTTP (Vimeo's), interleaved, each run a fresh process measured with wait4; then
cancellation and concurrent uploads. Prints the tables and writes them into a Markdown file
between markers."""

import argparse
import os
import platform
import re
import shlex
import statistics
import subprocess
import sys
import time

MiB = 1 << 20
GiB = 1 << 30
FIELDS = {"title": "Benchmark upload", "description": "A file of random bytes"}
BEGIN_MARK = "<!-- bench:begin -->"
END_MARK = "<!-- bench:end -->"


def parse_size(text):
    match = re.fullmatch(r"(\d+)([KMG]?)", text.strip().upper())
    if not match:
        raise argparse.ArgumentTypeError("bad size " + text)
    return int(match.group(1)) << {"": 0, "K": 10, "M": 20, "G": 30}[match.group(2)]


def size_label(size):
    return f"{size // GiB} GiB" if size % GiB == 0 else f"{size // MiB} MiB"


def make_file(directory, size):
    """A file of random bytes, made once and kept; read once so that it sits in the page cache."""
    path = os.path.join(directory, f"random-{size_label(size).replace(' ', '')}.bin")
    if not os.path.exists(path) or os.path.getsize(path) != size:
        print(f"making {path}", file=sys.stderr)
        with open(path + ".part", "wb") as out:
            left = size
            while left:
                piece = min(left, MiB)
                out.write(os.urandom(piece))
                left -= piece
        os.replace(path + ".part", path)
    with open(path, "rb") as data:
        while data.read(MiB):
            pass
    return path


class Sink:
    def __init__(self, program, throttle):
        self.process = subprocess.Popen([program, "--throttle", str(throttle)],
                                        stdout=subprocess.PIPE, text=True)
        self.settings = {}
        for line in self.process.stdout:
            line = line.strip()
            if line == "READY":
                break
            name, _, value = line.partition("=")
            self.settings[name] = value
        if "SINK_PORT" not in self.settings:
            raise SystemExit("the sink did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait()


MEASURE = None  # the onlineupload-bench-measure program, set in main


def run(command, env=None):
    """Runs command as a fresh process; wall seconds, user+sys CPU seconds, peak RSS KiB, stdout,
    minor page faults.
    The measuring is done by a small program of its own: a child forked from this interpreter
    would count the interpreter's memory as its own peak RSS."""
    figures_path = f"/tmp/onlineupload-bench-{os.getpid()}.figures"
    done = subprocess.run([MEASURE, figures_path] + command, env=env, capture_output=True,
                          text=True)
    if done.returncode != 0:
        raise SystemExit(f"{shlex.join(command)} failed ({done.returncode}): {done.stdout}"
                         f"{done.stderr}")
    with open(figures_path) as figures_file:
        figures = host_figures(figures_file.read())
    os.unlink(figures_path)
    return (figures["wall_s"], figures["cpu_s"], figures["maxrss_kib"], done.stdout,
            figures["minflt"])


def host_figures(text):
    return {k: float(v) for k, v in re.findall(r"(\w+)=([0-9.]+)", text)}


class Clients:
    def __init__(self, args, sink):
        self.args = args
        self.sink = sink
        self.env = dict(os.environ,
                        ONLINEUPLOAD_CONNECT_TO=sink.settings["ONLINEUPLOAD_CONNECT_TO"],
                        ONLINEUPLOAD_CA_BUNDLE=sink.settings["ONLINEUPLOAD_CA_BUNDLE"])

    def library(self, path, protocol="https", host=None):
        command = [host or self.args.host, "--file", path]
        if protocol == "http":
            command += ["--service", "vimeo"]
        wall, cpu, rss, text, faults = run(command, self.env)
        figures = host_figures(text)
        # The sign-in (consent page and code exchange) is the host's business, not the upload's;
        # so are Vimeo's ticket request before the transfer and its publication calls after it.
        wall -= figures["signin_s"]
        cpu -= figures["signin_cpu_s"]
        if protocol == "http":
            wall -= figures["prepare_s"] + figures["finish_s"]
            cpu -= figures["prepare_cpu_s"] + figures["finish_cpu_s"]
        return wall, cpu, rss, faults

    def baseline(self, path, protocol="https"):
        return self.library(path, protocol, self.args.baseline_host)

    def curl(self, path, protocol="https"):
        command = [self.args.curl, "-sS", "-o", "/dev/null", "--fail", "-H", "Expect:"]
        if protocol == "http":
            port = self.sink.settings["PLAIN_PORT"]
            command += ["--connect-to", f"upload.vimeo.com:80:127.0.0.1:{port}",
                        "-F", "ticket_id=bench", "-F", "chunk_id=0",
                        "-F", f"file_data=@{path};type=application/octet-stream",
                        "http://upload.vimeo.com/upload?ticket_id=bench"]
        else:
            port = self.sink.settings["SINK_PORT"]
            command += ["--cacert", self.sink.settings["ONLINEUPLOAD_CA_BUNDLE"],
                        "--connect-to", f"graph-video.facebook.com:443:127.0.0.1:{port}"]
            for name, value in FIELDS.items():
                command += ["-F", f"{name}={value}"]
            command += ["-F", f"file=@{path};type=application/octet-stream",
                        "https://graph-video.facebook.com/me/videos?access_token=bench"]
        wall, cpu, rss, _, faults = run(command)
        return wall, cpu, rss, faults

    def ceiling(self, path, protocol="https"):
        if protocol == "http":
            where = [self.sink.settings["PLAIN_PORT"], "-"]
        else:
            where = [self.sink.settings["SINK_PORT"], self.sink.settings["ONLINEUPLOAD_CA_BUNDLE"]]
        wall, cpu, rss, _, faults = run([self.args.ceiling, path] + where)
        return wall, cpu, rss, faults


def spread(values, digits=2):
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f}–{max(values):.{digits}f})")


def throughput_rounds(clients, files, rounds, series):
    """series: protocol -> client names. Every round runs every size, protocol and client."""
    results = {protocol: {size: {name: [] for name in names} for size in files}
               for protocol, names in series.items()}
    for round_index in range(rounds):
        for size, path in files.items():
            for protocol, names in series.items():
                # Interleaved, and the order turns each round, so no client always runs first.
                turn = round_index % len(names)
                for name in names[turn:] + names[:turn]:
                    results[protocol][size][name].append(getattr(clients, name)(path, protocol))
        print(f"round {round_index + 1}/{rounds} done", file=sys.stderr)
    return results


def throughput_table(results):
    lines = ["| size | library MB/s | curl MB/s | ceiling MB/s | library / curl | library / ceiling "
             "| CPU s/GiB library | CPU s/GiB curl | CPU s/GiB ceiling | CPU library / curl "
             "| peak RSS MiB library / curl / ceiling | minor page faults library / curl / ceiling |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for size, by_client in results.items():
        rate = {n: [size / r[0] / 1e6 for r in runs] for n, runs in by_client.items()}
        cpu = {n: [r[1] / (size / GiB) for r in runs] for n, runs in by_client.items()}
        rss = {n: statistics.median(r[2] / 1024 for r in runs) for n, runs in by_client.items()}
        faults = {n: statistics.median(r[3] for r in runs) for n, runs in by_client.items()}
        lib_curl = [a / b for a, b in zip(rate["library"], rate["curl"])]
        lib_ceiling = [a / b for a, b in zip(rate["library"], rate["ceiling"])]
        cpu_ratio = [a / b for a, b in zip(cpu["library"], cpu["curl"])]
        lines.append(
            f"| {size_label(size)} | {spread(rate['library'], 0)} | {spread(rate['curl'], 0)} "
            f"| {spread(rate['ceiling'], 0)} | {spread(lib_curl)}× | {spread(lib_ceiling)}× "
            f"| {spread(cpu['library'], 3)} | {spread(cpu['curl'], 3)} | {spread(cpu['ceiling'], 3)} "
            f"| {spread(cpu_ratio)}× | {rss['library']:.1f} / {rss['curl']:.1f} / "
            f"{rss['ceiling']:.1f} | {faults['library']:.0f} / {faults['curl']:.0f} / "
            f"{faults['ceiling']:.0f} |")
    return lines


def baseline_table(results, label):
    lines = [f"| size | this library / {label}: throughput | CPU per GiB | peak RSS MiB this / {label} "
             f"| minor page faults this / {label} |",
             "|---|---|---|---|---|"]
    for size, by_client in results.items():
        rate = [b[0] / a[0] for a, b in zip(by_client["library"], by_client["baseline"])]
        cpu = [a[1] / b[1] for a, b in zip(by_client["library"], by_client["baseline"])]
        rss = [statistics.median(r[2] / 1024 for r in by_client[n]) for n in ("library", "baseline")]
        faults = [statistics.median(r[3] for r in by_client[n]) for n in ("library", "baseline")]
        lines.append(f"| {size_label(size)} | {spread(rate)}× | {spread(cpu)}× "
                     f"| {rss[0]:.1f} / {rss[1]:.1f} | {faults[0]:.0f} / {faults[1]:.0f} |")
    return lines


def cancellation(args, sink, path, throttled, rounds, host):
    key = "THROTTLED_CONNECT_TO" if throttled else "ONLINEUPLOAD_CONNECT_TO"
    env = dict(os.environ, ONLINEUPLOAD_CONNECT_TO=sink.settings[key],
               ONLINEUPLOAD_CA_BUNDLE=sink.settings["ONLINEUPLOAD_CA_BUNDLE"])
    delay = args.throttled_cancel_ms if throttled else args.loopback_cancel_ms
    times = []
    for _ in range(rounds):
        text = run([host, "--file", path, "--cancel-after-ms", str(delay)], env)[3]
        times.append(host_figures(text)["cancel_ms"])
    return times


def concurrency(clients, path, size, count, rounds, host):
    totals, per_upload = [], []
    for _ in range(rounds):
        _, _, rss, text, _ = run([host, "--file", path, "--uploads", str(count)], clients.env)
        figures = host_figures(text)
        totals.append(count * size / figures["upload_s"] / 1e6)
        per_upload.append((rss - figures["signin_rss_kib"]) / 1024 / count)
    return totals, per_upload


def machine_lines():
    model = "unknown"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    curl_version = subprocess.run(["curl", "--version"], capture_output=True,
                                  text=True).stdout.splitlines()[0]
    return [f"- {os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), {model}",
            f"- Linux {platform.release()}; load average at the start "
            f"{' '.join(f'{x:.2f}' for x in os.getloadavg())}",
            f"- {curl_version}"]


def write_markdown(path, lines):
    text = open(path).read() if os.path.exists(path) else ""
    block = "\n".join([BEGIN_MARK] + lines + [END_MARK])
    if BEGIN_MARK in text and END_MARK in text:
        text = text[:text.index(BEGIN_MARK)] + block + text[text.index(END_MARK) + len(END_MARK):]
    else:
        text += ("\n" if text else "") + block + "\n"
    with open(path, "w") as out:
        out.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build")
    parser.add_argument("--data-dir", default=None, help="where the random files live")
    parser.add_argument("--sizes", default="64M,512M,2G")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cancel-rounds", type=int, default=5)
    parser.add_argument("--concurrency-rounds", type=int, default=3)
    parser.add_argument("--throttle", type=int, default=10 * MiB, help="bytes/s of the slow sink")
    parser.add_argument("--loopback-cancel-ms", type=int, default=100)
    parser.add_argument("--throttled-cancel-ms", type=int, default=3000)
    parser.add_argument("--output", default=None, help="Markdown file to write the results into")
    parser.add_argument("--title", default="Latest run")
    parser.add_argument("--curl", default="curl")
    parser.add_argument("--baseline-build", default=None,
                        help="a build of another revision whose bench host runs as a fourth client")
    parser.add_argument("--baseline-label", default="baseline")
    parser.add_argument("--protocols", default="https,http",
                        help="https (Facebook's upload), http (Vimeo's upload) or both")
    args = parser.parse_args()

    bench_dir = os.path.join(args.build, "bench")
    args.host = os.path.join(bench_dir, "onlineupload-bench-host")
    args.ceiling = os.path.join(bench_dir, "onlineupload-bench-ceiling")
    args.baseline_host = (os.path.join(args.baseline_build, "bench", "onlineupload-bench-host")
                          if args.baseline_build else None)
    global MEASURE
    MEASURE = os.path.join(bench_dir, "onlineupload-bench-measure")
    data_dir = args.data_dir or os.path.join(args.build, "bench-data")
    os.makedirs(data_dir, exist_ok=True)
    sizes = [parse_size(s) for s in args.sizes.split(",")]
    files = {size: make_file(data_dir, size) for size in sizes}
    smallest = min(sizes)
    # Long enough at loopback speed that the cancellation lands mid-transfer.
    cancel_file = make_file(data_dir, max(512 * MiB, max(sizes)))

    machine = machine_lines()
    sink = Sink(os.path.join(bench_dir, "onlineupload-bench-sink"), args.throttle)
    hosts = {"library": args.host}
    if args.baseline_host:
        hosts["baseline"] = args.baseline_host
    try:
        clients = Clients(args, sink)
        series = {"https": list(hosts) + ["curl", "ceiling"]}
        if "http" in args.protocols.split(","):
            # The baseline is an older revision, which may upload over HTTPS only.
            series["http"] = ["library", "curl", "ceiling"]
        results = throughput_rounds(clients, files, args.rounds, series)
        loopback = {n: cancellation(args, sink, cancel_file, False, args.cancel_rounds, h)
                    for n, h in hosts.items()}
        throttled = {n: cancellation(args, sink, cancel_file, True, args.cancel_rounds, h)
                     for n, h in hosts.items()}
        concurrent = {(n, count): concurrency(clients, files[smallest], smallest, count,
                                              args.concurrency_rounds, h)
                      for n, h in hosts.items() for count in (8, 32)}
    finally:
        sink.stop()

    def who(name):
        return "this library" if name == "library" else args.baseline_label

    lines = [f"### {args.title}", "", f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
             f"{args.rounds} interleaved rounds; each figure the median (min–max) over rounds.", ""]
    lines += machine + [""]
    lines += ["HTTPS: Facebook's upload (graph-video.facebook.com), TLS verified against the sandbox's "
              "CA.", ""] + throughput_table(results["https"]) + [""]
    if args.baseline_host:
        lines += baseline_table(results["https"], args.baseline_label) + [""]
    if "http" in results:
        lines += ["HTTP: Vimeo's upload (upload.vimeo.com, plain); the library's figures leave out "
                  "the ticket request before the transfer and the publication calls after it.",
                  ""] + throughput_table(results["http"]) + [""]
    lines += ["| cancellation (request → WaitForUpload returns) | client | median ms (min–max) |",
              "|---|---|---|"]
    for name in hosts:
        lines.append(f"| loopback, {size_label(os.path.getsize(cancel_file))} file, cancelled after "
                     f"{args.loopback_cancel_ms} ms | {who(name)} | {spread(loopback[name], 1)} |")
    for name in hosts:
        lines.append(f"| sink throttled to {args.throttle / MiB:g} MiB/s, cancelled after "
                     f"{args.throttled_cancel_ms} ms | {who(name)} | {spread(throttled[name], 1)} |")
    lines += ["", f"| concurrent uploads of {size_label(smallest)} in one process | client "
              "| total MB/s | peak RSS per upload above the signed-in process, MiB |",
              "|---|---|---|---|"]
    for (name, count), (totals, per_upload) in concurrent.items():
        lines.append(f"| {count} | {who(name)} | {spread(totals, 0)} | {spread(per_upload, 2)} |")
    print("\n".join(lines))
    if args.output:
        write_markdown(args.output, lines)


if __name__ == "__main__":
    main()
