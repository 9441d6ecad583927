#!/usr/bin/python3
"""The closed real-time loop from Python, run by hand:

    bench/python_rtde_loop.py [build-dir] [packets]

A peer program (build/bench/rtde_loop_peer, the one bench_rtde's loops use)
streams a topic of six doubles at 1 kHz and times each packet from its write
to its read of the answering command. Measured in one run:
  floor  a raw C++ socket client writes every frame back (the same frame
         sizes): the physical floor;
  loop   a Python subscriber reads the six values and publishes six doubles
         back from its callback.
Reported: the loop's commands per packet (goal >= 0.99, no "RTDE send
TIMEOUT"), its p50/p99 latency and the p99 as a ratio to the floor's (goal
within 3x).
"""

import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
PACKETS = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
HZ = 1000
sys.path.insert(0, BUILD)

import zudiro_rur  # noqa: E402

PEER = os.path.join(BUILD, "bench", "rtde_loop_peer")


def peer(mode, client=None):
    """Runs the peer in `mode`, served by what `client(port)` starts; the
    peer's results and that client."""
    proc = subprocess.Popen([PEER, mode, str(HZ), str(PACKETS)], stdout=subprocess.PIPE)
    try:
        port = json.loads(proc.stdout.readline())["port"]
        held = client(port) if client else None
        return json.loads(proc.stdout.readline()), held
    finally:
        proc.wait(30)


def python_loop(port):
    r = zudiro_rur.RtdeClient()
    timeouts = []
    r.setLogHandler(lambda level, f, n, m: m == "RTDE send TIMEOUT" and timeouts.append(1))
    assert r.connect("127.0.0.1", port) == 0

    def sub(p):
        v = [p.popDouble() for _ in range(6)]

        def fill(b):
            for x in v:
                b.push(x)
        r.publish(1, fill)

    r.subscribe(2, sub)
    assert r.login("u", "p") == 0
    r.publish(9, lambda b: None)  # logged in: the stream may start
    return r, timeouts


def main():
    floor, _ = peer("floor")
    loop, (client, timeouts) = peer("client", python_loop)
    client.disconnect()
    for name, r in (("floor", floor), ("python loop", loop)):
        print("%-12s %5d/%5d answered (%.3f)  p50 %8.1f us  p99 %8.1f us" % (
            name, r["answered"], r["sent"], r["answered"] / max(1, r["sent"]),
            r["p50_us"], r["p99_us"]))
    print("python loop: %d send time-outs; p99 %.2fx the floor's (goal <= 3)" % (
        len(timeouts), loop["p99_us"] / floor["p99_us"]))


if __name__ == "__main__":
    main()
