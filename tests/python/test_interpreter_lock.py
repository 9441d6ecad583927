"""Client methods release the interpreter lock during the library call, so a
client thread that needs it (a Python log handler, a subscriber) while it
holds a client lock cannot deadlock a Python caller. Each case runs in a
child process bounded by a time-out: a deadlock would otherwise hang pytest."""

import os
import subprocess
import sys
import textwrap

from conftest import MODULE_DIR

CHILD_PRELUDE = """
import sys, threading
sys.path.insert(0, %r)
import zudiro_rur as z
""" % MODULE_DIR


def _run(body, timeout=30):
    code = CHILD_PRELUDE + textwrap.dedent(body)
    proc = subprocess.run([sys.executable, "-c", code], capture_output=True,
                          timeout=timeout, env=dict(os.environ))
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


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
    assert out.split() == ["done", "True"]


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
