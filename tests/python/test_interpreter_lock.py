"""Client methods release the interpreter lock during the library call, so a
client thread that needs it (a Python log handler, a subscriber) while it
holds a client lock cannot deadlock a Python caller. Each case runs in a
child process bounded by a time-out: a deadlock would otherwise hang pytest."""

import json
import time

import pytest

import zudiro_rur as z

from child import Child, run as _run


def test_set_topic_after_login_with_a_python_log_handler(sim):
    rc, out, err = _run("""
        records = []
        r = z.RtdeClient()
        r.setLogHandler(lambda *rec: records.append(rec))
        assert r.connect("127.0.0.1", %d) == 0
        assert r.login("u", "p") == 0
        ch = r.setTopic(True, ["a", "b"], 50.0, 1)
        assert ch >= 0, ch
        assert r.removeTopic(True, ch) == 0
        r.disconnect()
        print("done", len(records) > 0)
    """ % sim.ports["rtde"])
    assert rc == 0, err
    assert out.split() == ["done", "True"], (out, err)


def test_rpc_calls_from_two_threads_with_a_printing_log_handler(sim):
    sim.set("getRobotNames", {"result": ["rob1"], "chunk": 1})
    rc, out, err = _run("""
        import time
        c = z.RpcClient()
        c.setLogHandler(lambda *rec: print("log", rec[-1][:20], flush=True))
        c.setRequestTimeout(2000)
        assert c.connect("127.0.0.1", %d) == 0
        end = time.monotonic() + 2.0
        def logins():
            while time.monotonic() < end:
                c.login("u", "p")
        def names():
            while time.monotonic() < end:
                try:
                    c.getRobotNames()
                    c.getRobotInterface("rob1")
                except z.VornException:
                    pass
        ts = [threading.Thread(target=logins), threading.Thread(target=names)]
        [t.start() for t in ts]
        [t.join() for t in ts]
        c.disconnect()
        print("done")
    """ % sim.rpc_port)
    assert rc == 0, err
    assert out.split()[-1] == "done"


def test_readers_and_writers_refuse_use_after_their_callback(sim):
    rc, out, err = _run("""
        import time
        r = z.RtdeClient()
        assert r.connect("127.0.0.1", %d) == 0
        assert r.login("u", "p") == 0
        kept, values, later = [], [], threading.Event()
        def sub(p):
            if kept:
                values.append(p.popDouble())  # a later callback gets a working object
                later.set()
            else:
                kept.append(p)
        ch = r.setTopic(False, ["speed_fraction"], 50.0, 2)
        assert r.subscribe(ch, sub) == 0
        assert later.wait(5)
        assert isinstance(values[0], float)
        try:
            kept[0].popDouble()
            raise SystemExit("late pop worked")
        except RuntimeError as e:
            assert str(e) == "InputParser used outside its callback", e
        builders = []
        chi = r.setTopic(True, ["a"], 50.0, 1)
        assert r.publish(chi, lambda b: builders.append(b.push(1))) == 0
        try:
            builders[0].push(2.5)
            raise SystemExit("late push worked")
        except RuntimeError as e:
            assert str(e) == "OutputBuilder used outside its callback", e
        r.disconnect()
        print("done")
    """ % sim.ports["rtde"])
    assert rc == 0, err
    assert out.split() == ["done"]


def test_script_writer_refuses_use_after_send(sim):
    c = z.ScriptClient()
    assert c.connect("127.0.0.1", sim.ports["script"]) == 0
    assert c.login("u", "p") == 0
    writers = []

    def fn(w):
        writers.append(w.append("x = 1"))
        return 0

    assert c.send("f", fn) == 0
    with pytest.raises(RuntimeError, match="^ScriptWriter used outside its callback$"):
        writers[0].append("y")
    assert c.send("g", fn) == 0  # a later callback gets a working writer
    c.disconnect()


@pytest.mark.parametrize("topic, raising, text", [
    ("speed_fraction", "raise ValueError('boom')", "ValueError: boom"),
    # No caller waits on the client's thread: logged as any other.
    ("speed_fraction", "raise KeyboardInterrupt('on rtde')", "KeyboardInterrupt: on rtde"),
    # A wrong-kind pop left uncaught is a Python error by then, not the JSON
    # library's type error.
    ("R1_robot_mode", "p.popDouble()", "RuntimeError: [json.exception.type_error.302]"),
])
def test_a_raising_subscriber_is_logged_and_keeps_receiving(sim, topic, raising, text):
    rc, out, err = _run("""
        import json
        records, calls, more = [], [], threading.Event()
        r = z.RtdeClient()
        r.setLogHandler(lambda *rec: records.append(rec))
        assert r.connect("127.0.0.1", %d) == 0
        assert r.login("u", "p") == 0
        def sub(p):
            calls.append(threading.current_thread().name)
            if len(calls) == 1:
                %s
            if len(calls) == 4:
                more.set()
        assert r.subscribe(r.setTopic(False, [%r], 200.0, 2), sub) == 0
        assert more.wait(5)
        del r  # returns although packets flow
        print(json.dumps([[lvl, msg] for lvl, _, _, msg in records
                          if msg.startswith("RTDE ")]))
    """ % (sim.ports["rtde"], raising, topic))
    assert rc == 0, err
    failed = [m for lvl, m in json.loads(out) if "callback failed" in m or "type_error" in m]
    assert len(failed) == 1 and failed[0].startswith("RTDE callback failed: " + text), failed
    assert [lvl for lvl, m in json.loads(out) if m in failed] == [1]


@pytest.mark.parametrize("drop", ["close", "rst"])
def test_publish_loop_ends_when_the_controller_drops_the_connection(sim, drop):
    child = Child("""
        PORTS = %r
        r = z.RtdeClient()
        r.setLogHandler(lambda *rec: None)
        assert r.connect("127.0.0.1", PORTS["rtde"]) == 0 and r.login("u", "p") == 0
        got, results = [], []
        r.subscribe(r.setTopic(False, ["R1_actual_q"], 500.0, 2),
                    lambda p: got.append(p.popVectorDouble()))
        ch = r.setTopic(True, ["a"], 50.0, 1)
        def loop():
            while not results or results[-1] == 0:
                results.append(r.publish(ch, lambda b: b.push(1.0)))
        t = threading.Thread(target=loop)
        t.start()
        while len(got) < 20 or len(results) < 20:
            time.sleep(0.001)
        print("ready", flush=True)
        sys.stdin.readline()
        t.join(3)
        print("ended", t.is_alive(), results[-1], flush=True)
        r.disconnect()
        print("again", r.connect("127.0.0.1", PORTS["rtde"]), r.login("u", "p"), flush=True)
    """ % (sim.ports,))
    try:
        assert child.line() == ["ready"]
        sim.command({"cmd": drop})
        child.send()
        assert child.line() == ["ended", "False", "-1"]
        assert child.line() == ["again", "0", "0"]
        rc, err = child.finish()
    finally:
        child.kill()
    assert rc == 0, err


def test_publish_beside_a_python_subscriber_never_times_out(sim):
    child = Child("""
        r = z.RtdeClient()
        r.setLogHandler(lambda *rec: None)
        assert r.connect("127.0.0.1", %d) == 0 and r.login("u", "p") == 0
        got = []
        r.subscribe(r.setTopic(False, ["R1_actual_q"], 500.0, 2),
                    lambda p: got.append(p.popVectorDouble()))
        ch = r.setTopic(True, ["a"], 100.0, 1)
        while len(got) < 10:
            time.sleep(0.001)
        results = []
        for i in range(200):
            results.append(r.publish(ch, lambda b: b.push(float(i))))
            time.sleep(0.01)
        print(ch, results.count(0), flush=True)
        sys.stdin.readline()
        r.disconnect()
    """ % sim.ports["rtde"])
    try:
        ch, ok = map(int, child.line(20))
        assert ok == 200
        assert sim.command({"cmd": "rtde_wait_frames", "n": 200, "chanel": ch})["ok"]
        frames = sim.command({"cmd": "rtde_frames", "chanel": ch})["frames"]
        assert [f["value"][1] for f in frames] == [float(i) for i in range(200)]
        rc, err = child.finish()
    finally:
        child.kill()
    assert rc == 0, err


def test_interface_calls_from_two_threads_end_or_are_busy(sim):
    # A login waiting for its reply holds the request lock: an interface call
    # meeting it fails as busy after 100 ms instead of waiting.
    sim.set("getRobotNames", {"result": ["rob1"], "delay_ms": 150})
    rc, out, err = _run("""
        c = z.RpcClient()
        c.setRequestTimeout(2000)
        assert c.connect("127.0.0.1", %d) == 0 and c.login("u", "p") == 0
        info = c.getSystemInfo()
        end = time.monotonic() + 2.0
        results, busy, other = [], [], []
        def calls(login):
            while time.monotonic() < end:
                try:
                    results.append(c.login("u", "p") if login else info.getInterfaceVersionCode())
                except z.VornException as e:
                    (busy if "RPC client is busy(" in str(e) else other).append(str(e))
        ts = [threading.Thread(target=calls, args=(i,)) for i in (False, True)]
        [t.start() for t in ts]
        [t.join(10) for t in ts]
        print(sum(t.is_alive() for t in ts), len(busy) > 0, other, sorted(set(results)))
    """ % sim.rpc_port)
    assert rc == 0, err
    assert out.split() == ["0", "True", "[]", "[0,", "22003]"], (out, err[-2000:])


def test_exit_while_a_daemon_thread_connects_to_a_silent_controller(sim):
    # The process's end stops the client, which cuts the connect short: the
    # exit takes the module's own bounded waits, not the table's 10 s.
    sim.command({"cmd": "rtde_table", "never": True})
    child = Child("""
        r = z.RtdeClient()
        r.setLogHandler(lambda *rec: None)
        threading.Thread(target=r.connect, args=("127.0.0.1", %d), daemon=True).start()
        print("connecting", flush=True)
        sys.stdin.readline()
    """ % sim.ports["rtde"])
    try:
        assert child.line() == ["connecting"]
        assert sim.command({"cmd": "wait_events", "n": 1})["ok"]
        child.send()
        t = time.monotonic()
        rc, err = child.finish(timeout=9.0)
        took = time.monotonic() - t
    finally:
        child.kill()
    assert rc == 0, err
    assert took < 4.5, took


@pytest.mark.parametrize("drop", ["close", "rst"])
def test_connect_ends_when_the_controller_drops_the_connection(sim, drop):
    sim.command({"cmd": "rtde_table", "never": True})  # connect waits for the table
    child = Child("""
        r = z.RtdeClient()
        records = []
        r.setLogHandler(lambda *rec: records.append(rec))
        print("connecting", flush=True)
        t = time.monotonic()
        rc = r.connect("127.0.0.1", %d)
        print("connected", rc, time.monotonic() - t < 5, flush=True)
        sys.stdin.readline()
        print("again", r.connect("127.0.0.1", %d), flush=True)
    """ % (sim.ports["rtde"], sim.ports["rtde"]))
    try:
        assert child.line() == ["connecting"]
        assert sim.command({"cmd": "wait_events", "n": 1})["ok"]
        sim.command({"cmd": drop})
        assert child.line() == ["connected", "-1", "True"]
        sim.command({"cmd": "rtde_table"})
        child.send()
        assert child.line() == ["again", "0"]
        rc, err = child.finish()
    finally:
        child.kill()
    assert rc == 0, err
