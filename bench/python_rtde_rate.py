#!/usr/bin/python3
"""Real-time channel throughput from Python, run by hand:

    bench/python_rtde_rate.py [build-dir] [seconds]

Starts the controller simulator (a fresh one per phase), which streams a
1 kHz topic of six doubles to an RtdeClient. Measured in one run:
  floors   the packets per second a popping Python subscriber receives while
           the main thread idles, and the publish calls per second of the
           main thread without a subscriber (3 s each);
  load     both at once for `seconds` (default 10): the subscriber pops every
           packet while the main thread publishes in a loop.
Each load figure is also given as a ratio to its floor: what the two sides
cost each other through the interpreter lock.
"""

import os
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
FLOOR_SECONDS = 3.0
sys.path.insert(0, BUILD)
sys.path.insert(0, os.path.join(ROOT, "tests", "python"))

import zudiro_rur  # noqa: E402
from conftest import Sim  # noqa: E402


class Rates:
    def __init__(self, port):
        self.client = zudiro_rur.RtdeClient()
        self.errors = []
        self.client.setLogHandler(lambda l, f, n, m: l < 3 and self.errors.append((f, n, m)))
        assert self.client.connect("127.0.0.1", port) == 0
        assert self.client.login("u", "p") == 0
        self.packets = 0
        self.input = self.client.setTopic(True, ["input_double"], 1000.0, 1)

    def subscribe(self):
        def pop(p):
            p.popVectorDouble()
            self.packets += 1
        out = self.client.setTopic(False, ["R1_actual_q"], 1000.0, 2)
        assert self.client.subscribe(out, pop) == 0
        time.sleep(0.5)  # let the stream settle

    def received(self, seconds):
        """Packets per second over `seconds` of an idle main thread."""
        start, t0 = self.packets, time.monotonic()
        time.sleep(seconds)
        return (self.packets - start) / (time.monotonic() - t0)

    def publishing(self, seconds):
        """(publish calls per second, packets per second, failed calls with
        the error records) over `seconds`."""
        fill = lambda b: b.push(0.5)  # noqa: E731
        start, calls, failed = self.packets, 0, 0
        t0 = time.monotonic()
        end = t0 + seconds
        while time.monotonic() < end:
            if self.client.publish(self.input, fill) != 0:
                failed += 1
            calls += 1
        elapsed = time.monotonic() - t0
        return calls / elapsed, (self.packets - start) / elapsed, (failed, self.errors[:3])


def measure(subscribed, work):
    """`work` on a client of a fresh simulator (no backlog of an earlier
    phase), with or without the popping subscriber."""
    sim = Sim()
    try:
        rates = Rates(sim.rtde_port)
        if subscribed:
            rates.subscribe()
        result = work(rates)
        rates.client.disconnect()
        return result
    finally:
        sim.stop()


def main():
    packets_floor = measure(True, lambda r: r.received(FLOOR_SECONDS))
    publish_floor, _, failed_floor = measure(False, lambda r: r.publishing(FLOOR_SECONDS))
    publish_load, packets_load, failed_load = measure(True, lambda r: r.publishing(SECONDS))
    print("floor  subscriber %8.1f packets/s  (topic 1000 Hz)" % packets_floor)
    print("floor  publish    %8.1f calls/s" % publish_floor)
    print("load   subscriber %8.1f packets/s  %.3f of floor" % (
        packets_load, packets_load / packets_floor))
    print("load   publish    %8.1f calls/s    %.3f of floor" % (
        publish_load, publish_load / publish_floor))
    for phase, (failed, errors) in (("floor", failed_floor), ("load", failed_load)):
        if failed:
            print("%s: %d publish calls failed, first records %r" % (phase, failed, errors))


if __name__ == "__main__":
    main()
