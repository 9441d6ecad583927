"""Connect and log in from Python against the simulator, and how the client's
failures reach Python."""

import pytest

import zudiro_rur as z


def _client(sim, timeout_ms=5000):
    c = z.RpcClient()
    assert c.setRequestTimeout(timeout_ms) == 0
    assert c.connect("127.0.0.1", sim.rpc_port) == 0
    return c


def test_connect_login_and_getters(sim):
    c = _client(sim)
    assert c.hasConnected() and not c.hasLogined()
    assert c.login("user", "pw") == 0
    assert c.hasLogined()
    assert c.getRobotNames() == ["rob1"]
    assert z.VornApi.getRobotNames(c) == ["rob1"]
    robot = c.getRobotInterface("rob1")
    assert type(robot) is z.RobotInterface
    assert c.getRobotInterface("rob1") is robot
    getters = [("getMath", z.Math), ("getSystemInfo", z.SystemInfo),
               ("getRuntimeMachine", z.RuntimeMachine), ("getRegisterControl", z.RegisterControl),
               ("getSocket", z.Socket), ("getSerial", z.Serial)]
    for name, cls in getters:
        first = getattr(c, name)()
        assert type(first) is cls, name
        assert getattr(c, name)() is first, name
    methods = [r["json"]["method"] for r in sim.requests()]
    assert methods == ["SystemInfo.getInterfaceVersionCode", "getRobotNames"]
    assert c.logout() == 0 and not c.hasLogined()
    assert c.disconnect() == 0 and not c.hasConnected()


def test_unknown_robot_name(sim):
    c = _client(sim)
    c.login("u", "p")
    with pytest.raises(z.VornException, match=r"^No candidate robot names$"):
        c.getRobotInterface("rob9")


def test_discovery_timeout_is_the_module_exception_not_runtime_error(sim):
    c = _client(sim)
    c.setRequestTimeout(100)
    sim.set("getRobotNames", {"no_reply": True})
    with pytest.raises(z.VornException, match=r"^getRobotNames-RPC request timeout\.$"):
        try:
            c.login("u", "p")
        except RuntimeError:  # must not catch it
            pytest.fail("VornException caught as RuntimeError")
    assert c.getRobotNames() == []


def test_discovery_json_rpc_error(sim):
    c = _client(sim)
    sim.set("getRobotNames", {"error": {"code": -32000, "message": "boom"}})
    with pytest.raises(z.VornException, match=r"^getRobotNames--32000: boom$"):
        c.login("u", "p")


def test_non_numeric_host_is_runtime_error():
    c = z.RpcClient()
    with pytest.raises(RuntimeError) as info:
        c.connect("not a host", 1)
    assert not isinstance(info.value, z.VornException)
