#!/usr/bin/python3
"""Cost of the Python layer on one remote call, run by hand:

    bench/bench_python.py [build-dir]

Starts the controller simulator and measures, in one run, against it:
  floor   a raw framed request/reply over a Python socket (the peer's and the
          loopback's share of every call);
  C++     SystemInfo.getInterfaceVersionCode through the library
          (bench_sim_call of the build tree);
  Python  the same call through the zudiro_rur module.
Each figure is the median of several rounds, in microseconds per call.

Times swing by several microseconds between runs on a busy machine, so

    bench/bench_python.py [build-dir] --count

counts instructions instead (valgrind's callgrind): the Python program and
bench_sim_call each make N1 and then N2 calls against the simulator, and the
difference over N2 - N1 calls is the cost of one call on each side; the
Python layer's is the one minus the other (it includes the Python loop that
makes the calls).
"""

import json
import os
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
COUNT = "--count" in sys.argv[1:]
BUILD = os.path.abspath(ARGS[0] if ARGS else os.path.join(ROOT, "build"))
sys.path.insert(0, BUILD)
sys.path.insert(0, os.path.join(ROOT, "tests", "python"))

import zudiro_rur  # noqa: E402
from conftest import Sim  # noqa: E402

N = 2000
ROUNDS = 7
METHOD = "SystemInfo.getInterfaceVersionCode"


def per_call_us(fn):
    samples = []
    for _ in range(ROUNDS):
        t0 = time.perf_counter()
        for _ in range(N):
            fn()
        samples.append((time.perf_counter() - t0) / N * 1e6)
    return statistics.median(samples)


def floor(port):
    req = json.dumps({"id": "abcdefgh-ijkl-mnop", "jsonrpc": "2.0", "method": METHOD},
                     separators=(",", ":")).encode()
    frame = b"SOF\x01" + struct.pack(">I", len(req)) + req
    s = socket.create_connection(("127.0.0.1", port))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def once():
        s.sendall(frame)
        head = b""
        while len(head) < 8:
            head += s.recv(8 - len(head))
        n = struct.unpack(">I", head[4:8])[0]
        while n:
            n -= len(s.recv(n))

    try:
        return per_call_us(once)
    finally:
        s.close()


def cpp(port):
    exe = os.path.join(BUILD, "bench", "bench_sim_call")
    out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_repetitions=%d" % ROUNDS,
                          "--benchmark_min_time=0.5"],
                         env=dict(os.environ, ZUDIRO_BENCH_PORT=str(port)),
                         check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"]
    return runs[0]["real_time"] / 1000.0  # ns -> us


def python(port):
    c = zudiro_rur.RpcClient()
    c.setRequestTimeout(5000)
    assert c.connect("127.0.0.1", port) == 0 and c.login("u", "p") == 0
    info = c.getSystemInfo()
    return per_call_us(info.getInterfaceVersionCode)


COUNTED_CALLS = (200, 1200)
PY_CALLS = r"""
import sys
sys.path.insert(0, sys.argv[1])
import zudiro_rur
c = zudiro_rur.RpcClient()
c.setRequestTimeout(5000)
assert c.connect("127.0.0.1", int(sys.argv[2])) == 0 and c.login("u", "p") == 0
call = c.getSystemInfo().getInterfaceVersionCode
for _ in range(int(sys.argv[3])):
    call()
"""


def callgrind_total(cmd, env=None):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + cmd,
                       env=env, check=True, capture_output=True)
        with open(out) as f:
            for line in f:
                if line.startswith("totals:"):
                    return int(line.split()[1])
    raise RuntimeError("no totals in the callgrind output")


def per_call_instructions(run):
    low, high = COUNTED_CALLS
    return (run(high) - run(low)) / float(high - low)


def count(port):
    exe = os.path.join(BUILD, "bench", "bench_sim_call")
    cpp_ir = per_call_instructions(lambda n: callgrind_total(
        [exe], dict(os.environ, ZUDIRO_BENCH_PORT=str(port), ZUDIRO_BENCH_CALLS=str(n))))
    py_ir = per_call_instructions(lambda n: callgrind_total(
        ["/usr/bin/python3", "-c", PY_CALLS, BUILD, str(port), str(n)]))
    print("C++     %8.0f instructions per call" % cpp_ir)
    print("Python  %8.0f instructions per call" % py_ir)
    print("Python layer over C++: %.0f instructions per call" % (py_ir - cpp_ir))


def main():
    if COUNT:
        sim = Sim()
        try:
            count(sim.rpc_port)
        finally:
            sim.stop()
        return
    sim = Sim()
    try:
        port = sim.rpc_port
        f, c, p = floor(port), cpp(port), python(port)
    finally:
        sim.stop()
    print("floor   %8.2f us" % f)
    print("C++     %8.2f us  (floor + %.2f)" % (c, c - f))
    print("Python  %8.2f us  (floor + %.2f)" % (p, p - f))
    print("Python layer over C++: %.2f us per call" % (p - c))


if __name__ == "__main__":
    main()
