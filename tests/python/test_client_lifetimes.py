"""Client destruction, interpreter exit and client threads meeting Python
threads: nothing may hang or abort the process. Every case runs in a child
interpreter under a hard time limit (tests/python/child.py)."""

import json
import textwrap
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
