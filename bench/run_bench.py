#!/usr/bin/env python3
"""run_bench.py - the upload benchmark: the library (through its exported interface), curl -F and
a minimal client upload the same random files to a local discard sink, over HTTPS (Facebook's
upload) and HTTP (Vimeo's), interleaved, each run a fresh process measured with wait4; then
cancellation and concurrent uploads; with --profile, where each client's CPU goes. Prints the
tables in columns and writes them as Markdown into a file between markers."""

import argparse
import os
import platform
import re
import shlex
import statistics
import subprocess
import sys
import time

import bench_profile
from bench_tables import Report, Table

MiB = 1 << 20
GiB = 1 << 30
FIELDS = {"title": "Benchmark upload", "description": "A file of random bytes"}
# An upload session's address on the HTTPS sink, which takes any request's body and answers 200.
RESUMABLE_URL = "https://graph-video.facebook.com/upload/resumable?upload_id=bench"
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
    """Runs command as a fresh process; its figures (wall_s, cpu_s, user_s, sys_s, maxrss_kib,
    minflt) and its stdout.
    The measuring is done by a small program of its own: a child forked from this interpreter
    would count the interpreter's memory as its own peak RSS."""
    figures_path = f"/tmp/onlineupload-bench-{os.getpid()}.figures"
    done = subprocess.run([MEASURE, figures_path] + command, env=env, capture_output=True,
                          text=True)
    figures = {}
    if os.path.exists(figures_path):
        with open(figures_path) as figures_file:
            figures = host_figures(figures_file.read())
        os.unlink(figures_path)
    if done.returncode != 0 or not figures:
        raise SystemExit(f"{shlex.join(command)} failed ({done.returncode}): {done.stdout}"
                         f"{done.stderr}")
    return figures, done.stdout


def host_figures(text):
    return {k: float(v) for k, v in re.findall(r"(\w+)=([0-9.]+)", text)}


class Clients:
    """The clients by name: library (and baseline), curl, ceiling. measure() gives wall seconds,
    CPU seconds, peak RSS KiB and minor page faults of one upload."""

    def __init__(self, args, sink):
        self.args = args
        self.sink = sink
        self.env = dict(os.environ,
                        ONLINEUPLOAD_CONNECT_TO=sink.settings["ONLINEUPLOAD_CONNECT_TO"],
                        ONLINEUPLOAD_CA_BUNDLE=sink.settings["ONLINEUPLOAD_CA_BUNDLE"])
        self.hosts = {"library": args.host}
        if args.baseline_host:
            self.hosts["baseline"] = args.baseline_host

    def command(self, name, path, protocol):
        """The command line and environment of one upload by the named client."""
        if protocol == "resumable" and name != "ceiling":
            return self.resumable_command(name, path)
        if name in self.hosts:
            command = [self.hosts[name], "--file", path]
            return command + (["--service", "vimeo"] if protocol == "http" else []), self.env
        if name == "ceiling":
            if protocol == "http":
                where = [self.sink.settings["PLAIN_PORT"], "-"]
            else:
                where = [self.sink.settings["SINK_PORT"],
                         self.sink.settings["ONLINEUPLOAD_CA_BUNDLE"]]
            return [self.args.ceiling, path] + where, None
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
            for name_, value in FIELDS.items():
                command += ["-F", f"{name_}={value}"]
            command += ["-F", f"file=@{path};type=application/octet-stream",
                        "https://graph-video.facebook.com/me/videos?access_token=bench"]
        return command, None

    def resumable_command(self, name, path):
        """One PUT of the raw file to an upload session (Google's dialect) on the HTTPS sink: the
        library's resumable engine, or curl -T with the same Content-Range."""
        if name == "library":
            return [self.args.resumable, "--file", path, "--url", RESUMABLE_URL], self.env
        size = os.path.getsize(path)
        port = self.sink.settings["SINK_PORT"]
        return [self.args.curl, "-sS", "-o", "/dev/null", "--fail", "-H", "Expect:",
                "--cacert", self.sink.settings["ONLINEUPLOAD_CA_BUNDLE"],
                "--connect-to", f"graph-video.facebook.com:443:127.0.0.1:{port}",
                "-H", f"Content-Range: bytes 0-{size - 1}/{size}",
                "-H", "Content-Type: application/octet-stream", "-T", path, RESUMABLE_URL], None

    def measure(self, name, path, protocol="https"):
        command, env = self.command(name, path, protocol)
        figures, text = run(command, env)
        wall, cpu = figures["wall_s"], figures["cpu_s"]
        if name in self.hosts and protocol != "resumable":
            host = host_figures(text)
            # The sign-in (consent page and code exchange) is the host's business, not the
            # upload's; so are Vimeo's ticket request before the transfer and its publication
            # calls after it.
            wall -= host["signin_s"]
            cpu -= host["signin_cpu_s"]
            if protocol == "http":
                wall -= host["prepare_s"] + host["finish_s"]
                cpu -= host["prepare_cpu_s"] + host["finish_cpu_s"]
        return wall, cpu, figures["maxrss_kib"], figures["minflt"]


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
                for name in turned(names, round_index):
                    results[protocol][size][name].append(clients.measure(name, path, protocol))
        print(f"round {round_index + 1}/{rounds} done", file=sys.stderr)
    return results


def throughput_tables(results):
    """The Markdown table, and two narrower ones for the terminal."""
    wide = Table("size", "library MB/s", "curl MB/s", "ceiling MB/s", "library / curl",
                 "library / ceiling", "CPU s/GiB library", "CPU s/GiB curl", "CPU s/GiB ceiling",
                 "CPU library / curl", "peak RSS MiB library / curl / ceiling",
                 "minor page faults library / curl / ceiling")
    speed = Table("size", "MB/s library", "curl", "ceiling", "library/curl (min–max)",
                  "library/ceiling")
    cost = Table("size", "CPU s/GiB lib/curl/ceil", "CPU lib/curl", "RSS MiB lib/curl/ceil",
                 "faults lib/curl/ceil")
    for size, by_client in results.items():
        rate = {n: [size / r[0] / 1e6 for r in runs] for n, runs in by_client.items()}
        cpu = {n: [r[1] / (size / GiB) for r in runs] for n, runs in by_client.items()}
        rss = {n: statistics.median(r[2] / 1024 for r in runs) for n, runs in by_client.items()}
        faults = {n: statistics.median(r[3] for r in runs) for n, runs in by_client.items()}
        lib_curl = spread([a / b for a, b in zip(rate["library"], rate["curl"])]) + "×"
        lib_ceiling = spread([a / b for a, b in zip(rate["library"], rate["ceiling"])]) + "×"
        cpu_ratio = spread([a / b for a, b in zip(cpu["library"], cpu["curl"])]) + "×"
        names = ("library", "curl", "ceiling")
        rss_text = " / ".join(f"{rss[n]:.1f}" for n in names)
        faults_text = " / ".join(f"{faults[n]:.0f}" for n in names)
        label = size_label(size)
        wide.add(label, *(spread(rate[n], 0) for n in names), lib_curl, lib_ceiling,
                 *(spread(cpu[n], 3) for n in names), cpu_ratio, rss_text, faults_text)
        speed.add(label, *(f"{statistics.median(rate[n]):.0f}" for n in names), lib_curl,
                  lib_ceiling)
        cost.add(label, " / ".join(f"{statistics.median(cpu[n]):.3f}" for n in names), cpu_ratio,
                 rss_text, faults_text)
    return wide, [speed, cost]


def baseline_tables(results, label):
    """The Markdown table, and one with short headings for the terminal."""
    table = Table("size", f"this library / {label}: throughput", "CPU per GiB",
                  f"peak RSS MiB this / {label}", f"minor page faults this / {label}")
    short = Table("size", f"this / {label}: MB/s", "CPU/GiB", "RSS MiB", "faults")
    for size, by_client in results.items():
        rate = [b[0] / a[0] for a, b in zip(by_client["library"], by_client["baseline"])]
        cpu = [a[1] / b[1] for a, b in zip(by_client["library"], by_client["baseline"])]
        rss = [statistics.median(r[2] / 1024 for r in by_client[n]) for n in ("library", "baseline")]
        faults = [statistics.median(r[3] for r in by_client[n]) for n in ("library", "baseline")]
        cells = (size_label(size), f"{spread(rate)}×", f"{spread(cpu)}×",
                 f"{rss[0]:.1f} / {rss[1]:.1f}", f"{faults[0]:.0f} / {faults[1]:.0f}")
        table.add(*cells)
        short.add(*cells)
    return table, [short]


def turned(names, round_index):
    """names in the order of one round: the order turns each round, so none always runs first."""
    turn = round_index % len(names)
    return names[turn:] + names[:turn]


def cancellation(args, sink, path, throttled, rounds, hosts):
    """name -> cancellation times, the hosts interleaved round by round."""
    key = "THROTTLED_CONNECT_TO" if throttled else "ONLINEUPLOAD_CONNECT_TO"
    env = dict(os.environ, ONLINEUPLOAD_CONNECT_TO=sink.settings[key],
               ONLINEUPLOAD_CA_BUNDLE=sink.settings["ONLINEUPLOAD_CA_BUNDLE"])
    delay = throttled_cancel_ms(args, path) if throttled else loopback_cancel_ms(args, path)
    times = {name: [] for name in hosts}
    for round_index in range(rounds):
        for name in turned(list(hosts), round_index):
            text = run([hosts[name], "--file", path, "--cancel-after-ms", str(delay)], env)[1]
            times[name].append(host_figures(text)["cancel_ms"])
    return times


def concurrency(clients, path, size, counts, rounds):
    """(name, count) -> (total MB/s, RSS MiB per upload) lists, the hosts interleaved."""
    results = {(name, count): ([], []) for name in clients.hosts for count in counts}
    for round_index in range(rounds):
        for count in counts:
            for name in turned(list(clients.hosts), round_index):
                measured, text = run([clients.hosts[name], "--file", path, "--uploads",
                                      str(count)], clients.env)
                figures = host_figures(text)
                totals, per_upload = results[(name, count)]
                totals.append(count * size / figures["upload_s"] / 1e6)
                per_upload.append((measured["maxrss_kib"] - figures["signin_rss_kib"]) / 1024 /
                                  count)
    return results


def loopback_cancel_ms(args, path):
    """The loopback cancellation's delay: as asked, or 100 ms for a file of 512 MiB and more and
    proportionally less for a smaller one, so that it lands while the file is still going out."""
    if args.loopback_cancel_ms is not None:
        return args.loopback_cancel_ms
    return max(5, 100 * min(os.path.getsize(path), 512 * MiB) // (512 * MiB))


# Below this the whole body fits in loopback's socket buffers: it is sent before a throttled
# reader has taken much, and the poster, which asks between blocks, has nothing left to cancel.
SMALLEST_THROTTLED_CANCEL = 16 * MiB


def throttled_cancel_ms(args, path):
    """The throttled cancellation's delay: as asked, or 3 s (time for the block size to settle)
    but no more than 40 % of the time the file takes at the throttled rate."""
    if args.throttled_cancel_ms is not None:
        return args.throttled_cancel_ms
    return min(3000, int(os.path.getsize(path) / args.throttle * 400))


def planned_files(sizes):
    """The sizes of the files the run makes: the throughput sizes; the cancellations upload the
    largest of them."""
    return sorted(set(sizes)), max(sizes)


def load_text():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def machine_lines(start_load):
    model = "unknown"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    # curl, libcurl and the TLS library; the other libraries it names play no part here.
    curl_version = " ".join(subprocess.run(["curl", "--version"], capture_output=True,
                                           text=True).stdout.split()[:5])
    return [f"- {os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), {model}",
            f"- Linux {platform.release()}; load average (1, 5, 15 min) at the start {start_load}, "
            f"at the end {load_text()}",
            f"- {curl_version}"]


def profile_tables(clients, names, path, protocol, labels):
    """CPU s/GiB of each client: user and system time from one measured run; with perf, the
    samples of another run by shared object and the heaviest symbols. labels: name -> heading."""
    gib = os.path.getsize(path) / GiB
    split = Table("CPU s/GiB", "user", "system", "total")
    for name in names:
        figures, _ = run(*clients.command(name, path, protocol))
        split.add(labels[name], f"{figures['user_s'] / gib:.3f}", f"{figures['sys_s'] / gib:.3f}",
                  f"{figures['cpu_s'] / gib:.3f}")
    if not bench_profile.perf_usable():
        return [split], ["perf is not usable here: user and system time only."]
    samples = {name: bench_profile.sample(*clients.command(name, path, protocol))
               for name in names}
    objects = {name: bench_profile.by_object(s) for name, s in samples.items()}
    heaviest = sorted({o for totals in objects.values() for o in totals},
                      key=lambda o: -max(totals.get(o, 0) for totals in objects.values()))[:8]
    by_object = Table("s/GiB by shared object", *(labels[n] for n in names))
    for shared_object in heaviest:
        by_object.add(bench_profile.object_name(shared_object),
                      *(f"{objects[n].get(shared_object, 0) / gib:.3f}" for n in names))
    by_object.add("all sampled", *(f"{sum(objects[n].values()) / gib:.3f}" for n in names))
    keys = sorted({k for seconds in samples.values() for k in seconds},
                  key=lambda k: -max(seconds.get(k, 0) for seconds in samples.values()))[:10]
    symbols = Table("s/GiB by symbol", "shared object", *(labels[n] for n in names))
    for shared_object, symbol in keys:
        symbols.add(symbol[:40], bench_profile.object_name(shared_object),
                    *(f"{samples[n].get((shared_object, symbol), 0) / gib:.3f}" for n in names))
    return [split, by_object, symbols], []


def write_markdown(path, lines):
    text = open(path).read() if os.path.exists(path) else ""
    block = "\n".join([BEGIN_MARK] + lines + [END_MARK])
    if BEGIN_MARK in text and END_MARK in text:
        text = text[:text.index(BEGIN_MARK)] + block + text[text.index(END_MARK) + len(END_MARK):]
    else:
        text += ("\n" if text else "") + block + "\n"
    with open(path, "w") as out:
        out.write(text)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build")
    parser.add_argument("--data-dir", default=None, help="where the random files live")
    parser.add_argument("--sizes", default="64M,512M,2G")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cancel-rounds", type=int, default=5)
    parser.add_argument("--concurrency-rounds", type=int, default=3)
    parser.add_argument("--throttle", type=int, default=10 * MiB, help="bytes/s of the slow sink")
    parser.add_argument("--loopback-cancel-ms", type=int, default=None,
                        help="default 100 for a largest file of 512 MiB or more, less below")
    parser.add_argument("--throttled-cancel-ms", type=int, default=None,
                        help="default 3000, less for a largest file under 75 MiB")
    parser.add_argument("--output", default=None, help="Markdown file to write the results into")
    parser.add_argument("--title", default="Latest run")
    parser.add_argument("--curl", default="curl")
    parser.add_argument("--baseline-build", default=None,
                        help="a build of another revision whose bench host runs as a fourth client")
    parser.add_argument("--baseline-label", default="baseline")
    parser.add_argument("--protocols", default="https,http,resumable",
                        help="https (Facebook's upload), http (Vimeo's upload), resumable (one "
                             "upload session over HTTPS), comma-separated")
    parser.add_argument("--profile", action="store_true",
                        help="also record where each client's CPU goes, at the largest size")
    return parser.parse_args()


def main():
    args = parse_arguments()
    bench_dir = os.path.join(args.build, "bench")
    args.host = os.path.join(bench_dir, "onlineupload-bench-host")
    args.ceiling = os.path.join(bench_dir, "onlineupload-bench-ceiling")
    args.resumable = os.path.join(bench_dir, "onlineupload-bench-resumable")
    args.baseline_host = (os.path.join(args.baseline_build, "bench", "onlineupload-bench-host")
                          if args.baseline_build else None)
    global MEASURE
    MEASURE = os.path.join(bench_dir, "onlineupload-bench-measure")
    data_dir = args.data_dir or os.path.join(args.build, "bench-data")
    os.makedirs(data_dir, exist_ok=True)
    sizes, cancel_size = planned_files([parse_size(s) for s in args.sizes.split(",")])
    files = {size: make_file(data_dir, size) for size in sizes}
    smallest = min(sizes)
    cancel_file = files[cancel_size]

    start_load = load_text()
    started = time.gmtime()
    sink = Sink(os.path.join(bench_dir, "onlineupload-bench-sink"), args.throttle)
    protocols = args.protocols.split(",")
    profiles = {}
    try:
        clients = Clients(args, sink)
        hosts = clients.hosts
        series = {}
        if "https" in protocols:
            series["https"] = list(hosts) + ["curl", "ceiling"]
        if "http" in protocols:
            # The baseline is an older revision, which may upload over HTTPS only.
            series["http"] = ["library", "curl", "ceiling"]
        if "resumable" in protocols:
            series["resumable"] = ["library", "curl", "ceiling"]
        results = throughput_rounds(clients, files, args.rounds, series)
        if args.profile:
            labels = {"library": "library", "baseline": args.baseline_label, "curl": "curl",
                      "ceiling": "ceiling"}
            profiles = {protocol: profile_tables(clients, names, files[max(sizes)], protocol,
                                                 labels)
                        for protocol, names in series.items()}
        loopback = cancellation(args, sink, cancel_file, False, args.cancel_rounds, hosts)
        throttled = (cancellation(args, sink, cancel_file, True, args.cancel_rounds, hosts)
                     if cancel_size >= SMALLEST_THROTTLED_CANCEL else None)
        concurrent = concurrency(clients, files[smallest], smallest, (8, 32),
                                 args.concurrency_rounds)
    finally:
        sink.stop()
    machine = machine_lines(start_load)

    def who(name):
        return "this library" if name == "library" else args.baseline_label

    report = Report()
    report.text(f"### {args.title}", "", f"{time.strftime('%Y-%m-%d %H:%M UTC', started)}, "
                f"{args.rounds} interleaved rounds; each figure the median (min–max) over rounds.",
                "")
    report.text(*machine, "")
    described = {
        "https": "HTTPS: Facebook's upload (graph-video.facebook.com), TLS verified against the "
                 "sandbox's CA.",
        "resumable": "HTTPS, resumable: one upload session, no fault: the library's resumable "
                     "engine and curl -T each PUT the raw file with Content-Range (the ceiling "
                     "as for HTTPS).",
        "http": "HTTP: Vimeo's upload (upload.vimeo.com, plain); the library's figures leave out "
                "the ticket request before the transfer and the publication calls after it.",
    }
    for protocol in series:
        report.text(described[protocol], "")
        report.table(*throughput_tables(results[protocol]))
        report.text("")
        if protocol == "https" and args.baseline_host:
            report.table(*baseline_tables(results["https"], args.baseline_label))
            report.text("")
    cancel = Table("cancellation (request → WaitForUpload returns)", "client",
                   "median ms (min–max)")
    for name in hosts:
        cancel.add(f"loopback, {size_label(cancel_size)} file, cancelled after "
                   f"{loopback_cancel_ms(args, cancel_file)} ms", who(name),
                   spread(loopback[name], 1))
    for name in hosts if throttled else ():
        cancel.add(f"sink throttled to {args.throttle / MiB:g} MiB/s, cancelled after "
                   f"{throttled_cancel_ms(args, cancel_file)} ms", who(name),
                   spread(throttled[name], 1))
    report.table(cancel)
    if not throttled:
        report.text("", f"No cancellation on the throttled sink: a file under "
                    f"{size_label(SMALLEST_THROTTLED_CANCEL)} is sent whole before it could land.")
    report.text("")
    together = Table(f"concurrent uploads of {size_label(smallest)} in one process", "client",
                     "total MB/s", "peak RSS per upload above the signed-in process, MiB")
    short = Table(f"uploads of {size_label(smallest)} at once", "client", "total MB/s",
                  "RSS MiB per upload")
    for (name, count), (totals, per_upload) in concurrent.items():
        together.add(count, who(name), spread(totals, 0), spread(per_upload, 2))
        short.add(count, who(name), spread(totals, 0), spread(per_upload, 2))
    report.table(together, [short])
    for protocol, (tables, notes) in profiles.items():
        report.text("", f"Where the CPU goes, {protocol.upper()}, {size_label(max(sizes))}, one "
                    "run of each client (the library's figures include its sign-in):", "")
        for index, table in enumerate(tables):
            report.text(*([""] if index else []))
            report.table(table)
        report.text(*notes)
    print("\n".join(report.terminal_lines()))
    if args.output:
        write_markdown(args.output, report.markdown_lines())


if __name__ == "__main__":
    main()
