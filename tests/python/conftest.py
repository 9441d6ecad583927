"""Fixtures of the Python suite: the module under test and the controller simulator."""

import json
import os
import select
import subprocess
import sys
import time

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SIM = os.path.join(ROOT, "tests", "sim", "controller_sim.py")
# The simulator needs cbor2, which only Debian's interpreter has.
SIM_PYTHON = "/usr/bin/python3"

# The module of the build tree under test (scripts/test sets this).
MODULE_DIR = os.environ.get("ZUDIRO_MODULE_DIR", os.path.join(ROOT, "build"))
sys.path.insert(0, MODULE_DIR)


class Sim:
    """The simulator process; each command is one JSON line in, one out."""

    def __init__(self):
        env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        self.proc = subprocess.Popen([SIM_PYTHON, SIM], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=env)
        try:
            self.ports = json.loads(self._readline(10.0))
        except Exception:
            self.stop()
            raise

    def _readline(self, timeout):
        out = self.proc.stdout
        ready, _, _ = select.select([out], [], [], timeout)
        if not ready:
            raise TimeoutError("simulator: no reply in time")
        line = out.readline()
        if not line:
            raise RuntimeError("simulator: its output ended")
        return line

    @property
    def rpc_port(self):
        return self.ports["rpc"]

    @property
    def rtde_port(self):
        return self.ports["rtde"]

    def command(self, cmd, timeout=10.0):
        self.proc.stdin.write((json.dumps(cmd) + "\n").encode())
        self.proc.stdin.flush()
        reply = json.loads(self._readline(timeout))
        if not reply.get("ok"):
            raise RuntimeError("simulator refused %r: %r" % (cmd, reply))
        return reply

    def set(self, method, action):
        self.command({"cmd": "set", "method": method, "action": action})

    def script(self, method, actions):
        self.command({"cmd": "script", "method": method, "actions": actions})

    def requests(self):
        return self.command({"cmd": "requests"})["requests"]

    def rtde_frames(self, chanel, n=1):
        """The real-time frames received on chanel, once there are n."""
        assert self.command({"cmd": "rtde_wait_frames", "n": n, "chanel": chanel})["ok"]
        return self.command({"cmd": "rtde_frames", "chanel": chanel})["frames"]

    def stop(self):
        """Closes its stdin (it exits on end of file); kills it after 2 s."""
        if self.proc.stdin and not self.proc.stdin.closed:
            self.proc.stdin.close()
        try:
            self.proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        if self.proc.stdout:
            self.proc.stdout.close()

    @property
    def script_port(self):
        return self.ports["script"]


@pytest.fixture
def sim():
    s = Sim()
    try:
        yield s
    finally:
        s.stop()


def logged_in(sim, timeout_ms=5000):
    """A new RpcClient logged in to `sim`, which then answers 0 to every call
    and has recorded nothing yet."""
    import zudiro_rur
    c = zudiro_rur.RpcClient()
    c.setRequestTimeout(timeout_ms)
    assert c.connect("127.0.0.1", sim.rpc_port) == 0
    assert c.login("u", "p") == 0
    sim.command({"cmd": "clear"})
    sim.set("*", {"result": 0})
    return c


@pytest.fixture
def rtde(sim):
    """A real-time client connected to `sim` and logged in."""
    import zudiro_rur
    r = zudiro_rur.RtdeClient()
    assert r.connect("127.0.0.1", sim.ports["rtde"]) == 0
    assert r.login("u", "p") == 0
    yield r
    r.disconnect()


@pytest.fixture
def script(sim):
    """A script client connected to `sim` and logged in."""
    import zudiro_rur
    c = zudiro_rur.ScriptClient()
    assert c.connect("127.0.0.1", sim.ports["script"]) == 0
    assert c.login("u", "p") == 0
    assert sim.command({"cmd": "wait_script_conns", "n": 1})["ok"]
    yield c
    c.disconnect()
