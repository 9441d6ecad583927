"""Client destruction, interpreter exit and client threads meeting Python
threads: nothing may hang or abort the process. Every case runs in a child
interpreter under a hard time limit (tests/python/child.py)."""

import json
import socket
import textwrap
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

from child import ABORT_TEXTS, Child
from conftest import Sim

CYCLES = 20

# Per kind: the setup of one connected client `c` whose Python callables
# receive packets or events (counted in `got`), and the simulator command
# that starts the flow once the child says "ready".
DESTROY = {
    "rtde": ("""
        c = z.RtdeClient()
        assert c.connect("127.0.0.1", PORTS["rtde"]) == 0 and c.login("u", "p") == 0
        c.subscribe(c.setTopic(False, ["R1_actual_q"], 1000.0, 2),
                    lambda p: got.append(p.popVectorDouble()))
    """, None),
    "script": ("""
        c = z.ScriptClient()
        assert c.connect("127.0.0.1", PORTS["script"]) == 0 and c.login("u", "p") == 0
        c.subscribeVariableUpdate(lambda n, v: got.append(v))
        c.subscribeScriptError(got.append)
    """, {"cmd": "script_stream", "interval_ms": 1, "events": [
        '{"event":"updateVariable","name":"x","type":"number","value":1}',
        '{"event":"error","data":"e"}']}),
}


@pytest.mark.parametrize("kind", sorted(DESTROY))
def test_del_while_callables_run_returns_and_closes(sim, kind):
    setup, start = DESTROY[kind]
    child = Child("""
        PORTS = %s
        for i in range(%d):
            got = []
            records = []
%s
            c.setLogHandler(lambda *rec: records.append(rec))
            print("ready", flush=True)
            sys.stdin.readline()
            t = time.monotonic()
            while len(got) < 20 and time.monotonic() - t < 5:
                time.sleep(0.001)
            assert len(got) >= 20, len(got)
            t = time.monotonic()
            del c
            print("deleted", time.monotonic() - t, flush=True)
            sys.stdin.readline()
    """ % (sim.ports, CYCLES, textwrap.indent(textwrap.dedent(setup).strip(), " " * 12)))
    try:
        for i in range(CYCLES):
            assert child.line() == ["ready"]
            if start:
                assert sim.command({"cmd": "wait_script_conns", "n": i + 1})["ok"]
                assert sim.command(start)["ok"]
            child.send()
            word, seconds = child.line()
            assert word == "deleted" and float(seconds) < 2.0
            assert sim.command({"cmd": "wait_events", "n": 2 * (i + 1)})["ok"]
            events = sim.command({"cmd": "events"})["events"]
            assert [e["event"] for e in events] == ["open", "close"] * (i + 1)
            child.send()
        rc, err = child.finish()
    finally:
        child.kill()
    assert rc == 0, err


# Programs that end without any cleanup while client threads and daemon
# Python threads are inside client calls and callables.
EXIT = {
    "subscriber publishing": """
        r = z.RtdeClient()
        r.setLogHandler(lambda *rec: None)
        assert r.connect("127.0.0.1", PORTS["rtde"]) == 0 and r.login("u", "p") == 0
        ch_in = r.setTopic(True, ["a"], 50.0, 1)
        got = []
        def sub(p):
            got.append(p.popVectorDouble())
            r.publish(ch_in, lambda b: b.push(1.5))
        r.subscribe(r.setTopic(False, ["R1_actual_q"], 1000.0, 2), sub)
        while len(got) < 3:
            time.sleep(0.001)
    """,
    "daemon threads in calls": """
        r = z.RtdeClient()
        assert r.connect("127.0.0.1", PORTS["rtde"]) == 0 and r.login("u", "p") == 0
        ch_in = r.setTopic(True, ["a"], 50.0, 1)
        c = z.RpcClient()
        c.setRequestTimeout(5000)
        assert c.connect("127.0.0.1", PORTS["rpc"]) == 0 and c.login("u", "p") == 0
        counts = [0, 0]
        def loop(i, call):
            while True:
                call()
                counts[i] += 1
        for i, call in enumerate([lambda: r.publish(ch_in, lambda b: b.push(1)),
                                  c.getRobotNames]):
            threading.Thread(target=loop, args=(i, call), daemon=True).start()
        while min(counts) < 3:
            time.sleep(0.001)
    """,
    # Event batches every 1 ms (the simulator starts them once the child
    # is connected).
    "script events": """
        c = z.ScriptClient()
        c.setLogHandler(lambda *rec: None)
        assert c.connect("127.0.0.1", PORTS["script"]) == 0 and c.login("u", "p") == 0
        got = []
        c.subscribeVariableUpdate(lambda n, v: got.append(v))
        c.subscribeScriptError(got.append)
        while len(got) < 3:
            time.sleep(0.001)
    """,
}


def _exit_run(kind):
    # A simulator per run: another run's publish flood must not slow this
    # one's login.
    sim = Sim()
    try:
        child = Child("PORTS = %r\n" % (sim.ports,) + textwrap.dedent(EXIT[kind]))
        if kind == "script events":
            assert sim.command({"cmd": "wait_script_conns", "n": 1, "timeout_ms": 30000},
                               timeout=40.0)["ok"]
            assert sim.command(DESTROY["script"][1])["ok"]
        return child.finish(timeout=10.0)
    finally:
        sim.stop()


@pytest.mark.parametrize("kind", sorted(EXIT))
def test_exit_with_threads_inside_the_module(kind):
    with ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda _: _exit_run(kind), range(CYCLES)))
    for rc, err in results:
        assert rc == 0 and not any(t in err for t in ABORT_TEXTS), (rc, err[-4000:])


def test_exit_hook_waits_for_a_running_subscriber_then_refuses(sim):
    # The hook run by hand while a subscriber is inside: it waits for it,
    # the subscriber's publish refuses to fill a packet, and no callable runs
    # on the client thread afterwards.
    child = Child("""
        import atexit, json
        r = z.RtdeClient()
        assert r.connect("127.0.0.1", %d) == 0 and r.login("u", "p") == 0
        ch_in = r.setTopic(True, ["a"], 50.0, 1)
        inside, go, calls, seen = threading.Event(), threading.Event(), [], []
        def sub(p):
            calls.append(1)
            if len(calls) > 1:
                return
            inside.set()
            go.wait(5)
            try:
                seen.append(r.publish(ch_in, lambda b: b.push(1.0)))
            except RuntimeError as e:
                seen.append(str(e))
        r.subscribe(r.setTopic(False, ["R1_actual_q"], 200.0, 2), sub)
        assert inside.wait(5)
        threading.Timer(0.3, go.set).start()
        t = time.monotonic()
        atexit._run_exitfuncs()
        waited = time.monotonic() - t
        n = len(calls)
        time.sleep(0.2)
        print(json.dumps([ch_in, seen, 0.2 < waited < 2.0, len(calls) - n]), flush=True)
        sys.stdin.readline()
    """ % sim.ports["rtde"])
    try:
        ch, *rest = json.loads(" ".join(child.line()))
        assert rest == [["interpreter is shutting down"], True, 0]
        assert sim.command({"cmd": "rtde_frames", "chanel": ch})["frames"] == []
        child.send()
        rc, err = child.finish()
    finally:
        child.kill()
    assert rc == 0 and not any(t in err for t in ABORT_TEXTS), err


class SilentPeer:
    """Accepts one connection, reads its first byte (if any) and then
    neither reads nor writes: a controller that stopped answering."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.port = self.sock.getsockname()[1]
        self.conns = []
        self.accepted, self.first_byte = threading.Event(), threading.Event()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        try:
            conn, _ = self.sock.accept()
        except OSError:
            return
        self.conns.append(conn)
        self.accepted.set()
        try:
            if conn.recv(1):
                self.first_byte.set()
        except OSError:
            pass

    def close(self):
        for c in self.conns:
            c.close()
        self.sock.close()


# A daemon thread blocked in a client call against a silent controller when
# the program ends: the call's own time-out is 10 s; the program's end waits
# only within the exit hook's bounds (2 s for the threads inside Python, then
# 2 s for the client threads) and joins the client threads it stops.
BLOCKED = {
    "script send": ("""
        c = z.ScriptClient()
        c.setLogHandler(lambda *rec: None)
        assert c.connect("127.0.0.1", PORT) == 0 and c.login("u", "p") == 0
        threading.Thread(target=c.sendString, args=("x" * (16 << 20),), daemon=True).start()
    """, "first_byte"),
    "real-time connect": ("""
        r = z.RtdeClient()
        r.setLogHandler(lambda *rec: None)
        threading.Thread(target=r.connect, args=("127.0.0.1", PORT), daemon=True).start()
    """, "accepted"),
}


@pytest.mark.parametrize("kind", sorted(BLOCKED))
def test_exit_with_a_daemon_thread_blocked_on_a_silent_peer(kind):
    body, blocked = BLOCKED[kind]
    peer = SilentPeer()
    try:
        child = Child("PORT = %d\n" % peer.port + textwrap.dedent(body) +
                      'print("ready", flush=True)\nsys.stdin.readline()\n')
        try:
            assert child.line() == ["ready"]
            assert getattr(peer, blocked).wait(10)
            start = time.monotonic()
            child.send()
            rc, err = child.finish(timeout=15.0)
            took = time.monotonic() - start
        finally:
            child.kill()
    finally:
        peer.close()
    assert rc == 0 and not any(t in err for t in ABORT_TEXTS), (rc, err[-4000:])
    assert "ThreadSanitizer: thread leak" not in err, err[-4000:]
    assert took < 7.0, took
