"""The controller-wide classes from Python: argument and result conversions
of the exact native types, failures, and object lifetimes."""

import gc

import pytest

import zudiro_rur as z


@pytest.fixture
def client(sim):
    c = z.RpcClient()
    c.setRequestTimeout(5000)
    assert c.connect("127.0.0.1", sim.rpc_port) == 0
    assert c.login("u", "p") == 0
    sim.command({"cmd": "clear"})
    sim.set("*", {"result": 0})
    return c


def _params(sim):
    reqs = sim.requests()
    assert len(reqs) == 1
    return reqs[0]["json"].get("params")


SAME = object()
# Scripted answers of the methods whose result is not an int status.
ANSWER = {"getBoolInput": True, "variableUpdated": True, "transferRefFrame": [1.5]}
GETTER = {"rc": "getRegisterControl", "rm": "getRuntimeMachine", "math": "getMath",
          "serial": "getSerial", "socket": "getSocket"}

# (object, method, arguments, recorded params or an exception type)
CALLS = [
    ("rc", "setInt16Register", (5, -1), {"address": 5, "value": -1}),
    ("rc", "setInt16Register", (5, -32768), {"address": 5, "value": -32768}),
    ("rc", "setInt16Register", (5, 40000), TypeError),
    ("rc", "getBoolInput", (4294967295,), {"address": 4294967295}),
    ("rc", "getBoolInput", (-1,), TypeError),
    ("rc", "getBoolInput", (2 ** 32,), TypeError),
    ("rc", "variableUpdated", ("k", 2 ** 64 - 1), {"key": "k", "since": 2 ** 64 - 1}),
    ("rc", "variableUpdated", ("k", -1), TypeError),
    ("rc", "modbusSetOutputSignal", ("s", 65535), {"signal_name": "s", "value": 65535}),
    ("rc", "modbusSetOutputSignal", ("s", 65536), TypeError),
    ("rc", "modbusSendCustomCommand", ("1.2.3.4", 1, 5, [0, 255]), SAME),
    ("rc", "modbusSendCustomCommand", ("1.2.3.4", 1, 5, bytearray(b"\x00\xff")), SAME),
    ("rc", "modbusSendCustomCommand", ("1.2.3.4", 1, 5, [256]), TypeError),
    ("rc", "modbusSendCustomCommand", ("1.2.3.4", 1, 5, [-1]), TypeError),
    ("rc", "modbusSendCustomCommand", ("1.2.3.4", 1, 5, b"\x00"), TypeError),
    ("rc", "setFloat", ("k", 0.1), {"key": "k", "value": 0.10000000149011612}),
    ("rc", "setFloat", ("k", 1e40), {"key": "k", "value": None}),
    ("serial", "serialOpen", ("tty0", 9600, 1.2, 0, "s0"), SAME),
    ("serial", "serialSendByte", ("é", "tty0"), {"serial_name": "tty0", "value": -23}),
    ("serial", "serialSendByte", (b"\xc3\xa9", "tty0"), {"serial_name": "tty0", "value": -23}),
    ("serial", "serialSendByte", (b"A", "tty0"), {"serial_name": "tty0", "value": 65}),
    ("socket", "socketSendByte", ("A", "k"), {"socket_name": "k", "value": 65}),
    ("serial", "serialSendByte", ("€", "tty0"), ValueError),
    ("serial", "serialSendByte", ("", "tty0"), ValueError),
    ("serial", "serialSendByte", ("ab", "tty0"), ValueError),
    ("serial", "serialSendByte", (None, "tty0"), ValueError),
    ("rc", "setVecChar", ("k", ["A", "\xff"]), {"key": "k", "value": [65, -1]}),
    ("rc", "setVecChar", ("k", ["A", "ab"]), ValueError),
    ("math", "transferRefFrame", ([0.0] * 6, (1, 2), 0), TypeError),
    ("math", "transferRefFrame", ([0.0] * 6, (1, 2, 3), 0),
     {"F_b_a_old": [0.0] * 6, "V_in_a": [1.0, 2.0, 3.0], "type": 0}),
    ("math", "transferRefFrame", ([0.0] * 6, [1, 2, 3], 0),
     {"F_b_a_old": [0.0] * 6, "V_in_a": [1.0, 2.0, 3.0], "type": 0}),
    ("rc", "modbusSetDigitalInputAction", ("rob1", "s", 1), TypeError),
    ("rc", "modbusSetOutputRunstate", ("rob1", "s", z.StandardInputAction.GoHome), TypeError),
    ("rm", "newTask", (None,), TypeError),
    ("rm", "newTask", (0,), {"daemon": False}),
    ("rm", "newTask", ("x",), TypeError),
    ("rm", "triggBegin", (1, 2), {"distance": 1.0, "delay": 2.0}),
    ("rm", "gotoLine", (1.5,), TypeError),
    ("rm", "gotoLine", (z.RuntimeState.Paused,), {"lineno": 3}),
    ("rm", "gotoLine", (True,), {"lineno": 1}),
    ("rm", "loadProgram", (b"abc",), {"program": "abc"}),
    ("rm", "loadProgram", (bytearray(b"abc"),), {"program": "abc"}),
    ("rm", "loadProgram", ("\ud800",), TypeError),
    ("rm", "gotoLine", (), TypeError),
]


@pytest.mark.parametrize("obj,method,args,expected", CALLS,
                         ids=["%s%r" % (c[1], c[2]) for c in CALLS])
def test_argument_conversion(sim, client, obj, method, args, expected):
    bound = getattr(getattr(client, GETTER[obj])(), method)
    if isinstance(expected, type):
        with pytest.raises(expected):
            bound(*args)
        assert sim.requests() == []
        return
    result = ANSWER.get(method, 0)
    sim.set("*", {"result": result})
    assert bound(*args) == result
    params = _params(sim)
    if expected is SAME:
        return _check_special(method, params)
    assert params == expected


def _check_special(method, params):
    if method == "modbusSendCustomCommand":
        assert params["data"] == [0, 255]
        assert (params["IP"], params["slave_number"], params["function_code"]) == ("1.2.3.4", 1, 5)
    elif method == "serialOpen":
        assert params["stop_bits"] == 1.2000000476837158
    else:
        raise AssertionError(method)


def test_char_errors_have_their_texts(sim, client):
    serial = client.getSerial()
    for arg, text in [(None, "Cannot convert None to a character"),
                      ("", "Cannot convert empty string to a character"),
                      ("ab", "Expected a character, but multi-character string found"),
                      ("€", "Character code point not in range(0x100)")]:
        with pytest.raises(ValueError, match="^%s$" % text.replace("(", r"\(").replace(")", r"\)")):
            serial.serialSendByte(arg, "tty0")
    assert sim.requests() == []


def test_enum_argument_sends_its_name(sim, client):
    rc = client.getRegisterControl()
    assert rc.modbusSetDigitalInputAction("rob1", "s", z.StandardInputAction.GoHome) == 0
    assert _params(sim)["action"] == "GoHome"


# (object, method, arguments, scripted result, Python value)
RESULTS = [
    ("rc", "getInt16Register", (0,), 65535, -1),
    ("rc", "getVecChar", ("k", []), [65, 321, -1], ["A", "A", "\xff"]),
    ("rc", "getFloat", ("k", 0.0), 0.1, 0.10000000149011612),
    ("rm", "getPlanContext", (0,), [1, 2, "x"], (1, 2, "x")),
    ("rm", "getExecutionStatus", (), ["a", "b"], ("a", "b")),
    ("math", "calibrateCoordinate", ([[1.0] * 6], 0), [[1.0], 0], ([1.0], 0)),
    ("rm", "getStatus", (), "Paused", z.RuntimeState.Paused),
]


@pytest.mark.parametrize("obj,method,args,result,value", RESULTS,
                         ids=[r[1] for r in RESULTS])
def test_result_conversion(sim, client, obj, method, args, result, value):
    sim.set("*", {"result": result})
    got = getattr(getattr(client, GETTER[obj])(), method)(*args)
    assert got == value and type(got) is type(value)


def test_unsigned_64_bit_result_and_fresh_enum_objects(sim, client):
    sim.set("*", {"result": 18446744073709551615})
    assert client.getSystemInfo().getControlSystemTime() == 2 ** 64 - 1
    sim.set("*", {"result": "Paused"})
    rm = client.getRuntimeMachine()
    a, b = rm.getStatus(), rm.getStatus()
    assert a == b == z.RuntimeState.Paused and a is not b


def test_remote_failures_are_the_module_exception(sim, client):
    rm = client.getRuntimeMachine()
    sim.set("*", {"error": {"code": -32000, "message": "boom"}})
    with pytest.raises(z.VornException, match=r"^start--32000: boom$"):
        rm.start()
    sim.set("*", {"result": "x"})
    with pytest.raises(z.VornException, match=r"^getInt16Register-\[json\.exception\.type_error"
                       r"\.302\] type must be number, but is string$"):
        client.getRegisterControl().getInt16Register(0)
    sim.set("*", {"no_reply": True})
    client.setRequestTimeout(100)
    with pytest.raises(z.VornException, match=r"^start-RPC request timeout\.$"):
        rm.start()


def test_invalid_utf8_bytes_fail_before_sending(sim, client):
    with pytest.raises(z.VornException, match=r"^loadProgram-\[json\.exception\.type_error\.316\] "
                       r"invalid UTF-8 byte at index 0: 0xFF$"):
        client.getRuntimeMachine().loadProgram(b"\xff")
    assert sim.requests() == []


def test_signatures_and_keyword_calls():
    # The signature line: the header's parameter names, positional-only, each
    # typed by what it takes (as the stub is).
    assert z.Math.transferRefFrame.__doc__.split("\n")[0] == (
        "transferRefFrame(self: zudiro_rur.Math, old_frame: _Sequence[SupportsFloat], "
        "vec_in_a: _Sequence[SupportsFloat], type: SupportsIndex, /) -> List[float]")
    assert z.RuntimeMachine.getPlanContext.__doc__.split("\n")[0] == (
        "getPlanContext(self: zudiro_rur.RuntimeMachine, tid: SupportsIndex, /) -> "
        "Tuple[int, int, str]")
    assert z.Math.poseEqual.__doc__.split("\n")[0] == (
        "poseEqual(self: zudiro_rur.Math, p1: _Sequence[SupportsFloat], "
        "p2: _Sequence[SupportsFloat], eps: SupportsFloat, /) -> bool")
    # Keywords are refused, under the shown names as under pybind11's own.
    for kwargs in ({"p1": [0.0] * 6, "p2": [0.0] * 6}, {"arg0": [0.0] * 6, "arg1": [0.0] * 6}):
        with pytest.raises(TypeError) as info:
            z.Math().poseAdd(**kwargs)
        assert "1. (self: zudiro_rur.Math, p1: _Sequence[SupportsFloat], " \
            "p2: _Sequence[SupportsFloat], /) -> List[float]" in str(info.value)


def test_getter_identity_and_type(client):
    m = client.getMath()
    assert type(m) is z.Math and client.getMath() is m
    assert type(client.getRegisterControl()) is z.RegisterControl


def test_bare_facade_method_fails_cleanly():
    with pytest.raises(z.VornException, match=r"^poseAdd-interface object has no implementation$"):
        z.Math().poseAdd([0.0] * 6, [0.0] * 6)
    with pytest.raises(z.VornException, match=r"^start-interface object has no implementation$"):
        z.RuntimeMachine().start()


def test_interface_object_outliving_its_client(sim):
    c = z.RpcClient()
    c.setRequestTimeout(5000)
    assert c.connect("127.0.0.1", sim.rpc_port) == 0
    assert c.login("u", "p") == 0
    rm = c.getRuntimeMachine()
    del c
    gc.collect()
    with pytest.raises(z.VornException, match=r"^start-RPC client has not connected$"):
        rm.start()
