"""The real-time and script clients from Python: values pushed and popped
through the callables' readers and writers, script functions written by a
Python callable, script events, log handlers."""

import decimal
import fractions
import threading
import time

import numpy as np
import pytest

import zudiro_rur as z

INPUTS = ["a", "b", "c", "speed_slider", "input_double", "input_text"]


def test_push_forms_and_publish(sim, rtde):
    ch = rtde.setTopic(True, INPUTS, 50.0, 1)
    assert ch == 1
    recipe = z.RtdeRecipe()
    recipe.chanel, recipe.segments = 7, ["q"]
    seen = []

    def fill(b):
        assert b.push(5) is b
        seen.append(threading.current_thread() is threading.main_thread())
        b.push(True).push(2.5).push([1, 2]).push(()).push("a").push(b"xy").push(2 ** 40)
        b.push(recipe)

    assert rtde.publish(ch, fill) == 0
    assert seen == [True]  # the caller's thread
    (frame,) = sim.rtde_frames(ch)
    assert frame["value"] == [ch, 5, 1, 2.5, [1.0, 2.0], [], "a", "xy", 1099511627776.0,
                              {"chanel": 7, "frequency": 0.0, "segments": ["q"],
                               "to_server": False, "trigger": 0}]
    assert frame["types"][:4] == ["int", "int", "int", "float"]
    assert frame["types"][8] == "float"

    def bad(b):
        b.push(None)

    with pytest.raises(ValueError, match="^Cannot convert None to a character$"):
        rtde.publish(ch, bad)
    time.sleep(0.1)  # a packet would have been written within publish's wait
    assert len(sim.command({"cmd": "rtde_frames", "chanel": ch})["frames"]) == 1
    with pytest.raises(TypeError):
        rtde.publish(ch, 5)


# Numbers that are no Python int or float, and what publish sends for each:
# an integer as an int, any other number as a float (never truncated by the
# int form, which takes only what has __index__).
NUMBERS = [
    (np.int64(3), 3, "int"),
    (np.uint8(200), 200, "int"),
    (np.float64(0.25), 0.25, "float"),
    (np.float32(0.5), 0.5, "float"),
    (fractions.Fraction(3, 2), 1.5, "float"),
    (decimal.Decimal("2.5"), 2.5, "float"),
]


def test_push_takes_a_number_by_what_it_is(sim, rtde):
    ch = rtde.setTopic(True, ["input_double"] * len(NUMBERS), 50.0, 0)

    def fill(b):
        for value, _, _ in NUMBERS:
            b.push(value)

    assert rtde.publish(ch, fill) == 0
    (frame,) = sim.rtde_frames(ch)
    assert frame["value"][1:] == [sent for _, sent, _ in NUMBERS]
    assert frame["types"][1:] == [kind for _, _, kind in NUMBERS]


def test_subscriber_pops_on_the_rtde_thread(sim, rtde):
    got, done = [], threading.Event()

    def sub(p):
        got.append((threading.current_thread() is threading.main_thread(), p.popDouble(),
                    p.popVectorDouble(), p.popRobotModeType(),
                    [(m.code, m.source, m.args, m.level) for m in p.popRobotMsgVector()]))
        try:
            p.popDouble()  # past the end: the empty value
            done.set()
        except Exception as e:  # noqa: BLE001
            got.append(e)

    ch = rtde.setTopic(False, ["speed_fraction", "R1_actual_q", "R1_robot_mode", "R1_message"],
                       50.0, 2)
    assert rtde.subscribe(ch, sub) == 0
    assert done.wait(5)
    on_main, speed, q, mode, msgs = got[0]
    assert not on_main
    assert isinstance(speed, float) and len(q) == 6 and mode == z.RobotModeType.Running
    assert msgs and msgs[0][1] == "sim" and isinstance(msgs[0][3], z.TraceLevel)


def test_wrong_kind_pop_raises_inside_the_subscriber(sim, rtde):
    errors, done = [], threading.Event()

    def sub(p):
        try:
            p.popDouble()
        except RuntimeError as e:
            errors.append(str(e))
        done.set()

    ch = rtde.setTopic(False, ["R1_robot_mode"], 50.0, 3)
    rtde.subscribe(ch, sub)
    assert done.wait(5)
    assert "type must be number, but is string" in errors[0]


def test_dict_results_are_copies(rtde):
    maps = rtde.getInputMaps()
    assert list(maps) == sorted(maps)
    maps["zz"] = 1
    assert "zz" not in rtde.getInputMaps()
    ch = rtde.setTopic(True, ["a"], 10.0, 4)
    recipes = rtde.getRegisteredInputRecipe()
    recipes[ch].segments = ["b"]
    assert rtde.getRegisteredInputRecipe()[ch].segments == ["a"]


def _scripts(sim, n):
    assert sim.command({"cmd": "wait_scripts", "n": n})["ok"]
    return [bytes.fromhex(s["hex"]) for s in sim.command({"cmd": "script_received"})["scripts"]]


def test_send_writes_through_the_python_writer(sim, script):
    writers = []

    def fn(w):
        writers.append(w)
        assert w.append("x = 1").append("abc", 2) is w
        w.append("abc", 10).append(None, 3)
        # NUL bytes are written too, from a str or from bytes.
        w.append("a\0b", 3).append(b"c\0d\0", 4)
        return 0

    assert script.send("f", fn) == 0
    assert _scripts(sim, 1) == [b"def f() \nx = 1\nababca\0bc\0d\0end\n"]
    with pytest.raises(TypeError):
        writers[0].append("abc", -1)

    # A writer that returns no int: a TypeError that says what it must
    # return, and nothing is sent.
    for result, kind in ((None, "NoneType"), ("0", "str"), (0.5, "float")):
        with pytest.raises(TypeError, match=r"^the script writer passed to ScriptClient\.send "
                           r"must return an int \(e\.g\. 0; send ignores it\), not %s$" % kind):
            script.send("g", lambda w, r=result: r)
    assert script.send("h", lambda w: True) == 0  # bool is an int
    # None in place of the writer: a TypeError that says what is needed.
    with pytest.raises(TypeError, match=r"^ScriptClient\.send needs a script writer callable "
                       r"\(it takes the ScriptWriter and returns an int, e\.g\. 0\), not None$"):
        script.send("g", None)
    assert _scripts(sim, 2) == [b"def f() \nx = 1\nababca\0bc\0d\0end\n", b"def h() \nend\n"]


def test_script_events_and_a_raising_callback(sim, script):
    records, errors, values = [], [], []
    script.setLogHandler(lambda *rec: records.append(rec))
    script.setLogHandler(None)  # keeps the handler

    def on_var(name, value):
        values.append((name, value))
        raise ValueError("boom")

    script.subscribeVariableUpdate(on_var)
    script.subscribeScriptError(errors.append)
    sim.command({"cmd": "script_batch", "events": [
        '{"event":"updateVariable","name":"x","type":"number","value":3}',
        '{"event":"error","data":"oops"}']})
    deadline = time.monotonic() + 5
    while not errors and time.monotonic() < deadline:
        time.sleep(0.01)
    assert values == [("x", "3")]
    assert errors == ['"oops"']
    warn = [r for r in records if r[3].startswith("Parse json string |")]
    assert warn and warn[0][0] == 2
    assert "| FAILED:ValueError: boom" in warn[0][3]
    level, file, line, _ = warn[0]
    assert isinstance(file, str) and "/" not in file and isinstance(line, int)
    with pytest.raises(TypeError):
        script.setLogHandler(5)


def test_send_when_not_connected():
    c = z.ScriptClient()
    assert c.send("f", None) == -1


# The signature line of each kind of callable (the header's text follows it,
# test_docstrings.py): None where it means no callback, any result where the
# library ignores it, the declaration's name; the other parameters as what
# they take.
CALLABLE_SIGNATURES = [
    (z.RtdeClient.subscribe, "subscribe(self: zudiro_rur.RtdeClient, chanel: SupportsIndex, "
     "callback: Optional[Callable[[zudiro_rur.InputParser], object]], /) -> int"),
    (z.RtdeClient.publish, "publish(self: zudiro_rur.RtdeClient, chanel: SupportsIndex, "
     "callback: Callable[[zudiro_rur.OutputBuilder], object], /) -> int"),
    (z.ScriptClient.send, "send(self: zudiro_rur.ScriptClient, name: Union[str, bytes], "
     "writer: Callable[[zudiro_rur.ScriptWriter], int], /) -> int"),
    (z.RpcClient.setLogHandler, "setLogHandler(self: zudiro_rur.RpcClient, "
     "handler: Optional[Callable[[int, str, int, str], object]], /) -> None"),
    (z.ScriptClient.subscribeScriptError2, "subscribeScriptError2(self: zudiro_rur.ScriptClient, "
     "callback: Optional[Callable[[str, str], object]], /) -> int"),
]


@pytest.mark.parametrize("method,line", CALLABLE_SIGNATURES,
                         ids=[m.__qualname__ for m, _ in CALLABLE_SIGNATURES])
def test_callable_signature_texts(method, line):
    assert method.__doc__.split("\n")[0] == line


def test_empty_callables():
    r = z.RtdeClient()
    assert r.hasConnected1(None) is False
    assert r.hasConnected1(lambda ok: None) is False
    with pytest.raises(TypeError):
        r.hasConnected1(1)


def _on_main():
    return threading.current_thread() is threading.main_thread()


def test_rtde_log_handler_and_empty_callables(sim):
    records = []

    def handler(level, file, line, message):
        if message == "publish [1,2]":
            raise ValueError("lost")  # only this record is lost
        records.append((_on_main(), level, file, line, message))

    r = z.RtdeClient()
    r.setLogHandler(handler)
    r.setLogHandler(None)  # keeps the handler
    with pytest.raises(TypeError):
        r.setLogHandler(5)  # keeps it too
    with pytest.raises(RuntimeError):
        r.connect("localhost", sim.ports["rtde"])
    assert r.connect("127.0.0.1", sim.ports["rtde"]) == 0  # still usable
    assert r.login("u", "p") == 0
    assert (True, 3, "connector_rtde_tcp.h") == next(
        rec[:3] for rec in records if rec[4] == "RTDE client login succeed.")
    ch = r.setTopic(True, ["a"], 50.0, 1)
    before = [rec for rec in records if rec[0]]
    assert r.publish(ch, None) == -1
    assert [rec for rec in records if rec[0]] == before  # no record
    assert r.publish(ch, lambda b: b.push(2)) == 0
    assert r.publish(ch, lambda b: b.push(3)) == 0
    messages = [rec[4] for rec in records]
    assert "publish [1,2]" not in messages and "publish [1,3]" in messages
    assert [f["value"] for f in sim.rtde_frames(ch, 2)] == [[ch, 2], [ch, 3]]

    out = r.setTopic(False, ["speed_fraction"], 50.0, 2)
    assert r.subscribe(out, None) == 0
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and not any(
            m.startswith('Cannot find chanel %d: "[%d,' % (out, out))
            for m in [rec[4] for rec in records]):
        time.sleep(0.01)
    lost = [rec for rec in records if rec[4].startswith("Cannot find chanel")]
    assert lost and lost[0][:3] == (False, 1, "connector_rtde_tcp.h")
    r.disconnect()


def test_a_subscriber_that_publishes_writes_at_once(sim, rtde):
    # The closed loop: a Python subscriber answers every packet with a
    # publish, which is written on the client's thread itself.
    ch = rtde.setTopic(True, ["a", "b"], 1000.0, 1)
    records, results, done = [], [], threading.Event()
    rtde.setLogHandler(lambda level, f, n, m: level < 3 and records.append(m))
    count = 20

    def sub(p):
        i = p.popInt32()
        t = time.monotonic()
        rc = rtde.publish(ch, lambda b: b.push(i).push(0.5 * i))
        results.append((rc, time.monotonic() - t))
        if len(results) == count:
            done.set()

    assert rtde.subscribe(3, sub) == 0
    for i in range(count):
        sim.command({"cmd": "rtde_packet", "value": [3, i]})
    assert done.wait(5)
    assert [f["value"] for f in sim.rtde_frames(ch, count)] == [
        [ch, i, 0.5 * i] for i in range(count)]
    assert [rc for rc, _ in results] == [0] * count
    assert max(took for _, took in results) < 0.05  # no wait for the thread itself
    assert records == []


@pytest.mark.parametrize("value, sent", [(bytearray(b"ab"), "ab"), (b"\xc3\xa9", "\u00e9")])
def test_push_takes_bytes_as_strings(sim, rtde, value, sent):
    ch = rtde.setTopic(True, ["a"], 50.0, 1)
    assert rtde.publish(ch, lambda b: b.push(value)) == 0
    assert sim.rtde_frames(ch)[0]["value"] == [ch, sent]


def test_push_of_bytes_that_are_not_utf8_fails_publish(sim, rtde):
    ch = rtde.setTopic(True, ["a"], 50.0, 1)
    with pytest.raises(RuntimeError, match=r"type_error\.316\] invalid UTF-8 byte"):
        rtde.publish(ch, lambda b: b.push(1).push(b"\xff\xfe"))
    assert rtde.publish(ch, lambda b: b.push(2)) == 0  # the next packet is whole
    assert [f["value"] for f in sim.rtde_frames(ch)] == [[ch, 2]]


class Own(Exception):
    pass


def test_publish_and_send_raise_the_callables_very_exception(sim, rtde, script):
    err = Own("mine")

    def raising(w):
        w.push(1) if isinstance(w, z.OutputBuilder) else w.append("x = 1")
        raise err

    ch = rtde.setTopic(True, ["a"], 50.0, 1)
    with pytest.raises(Own) as info:
        rtde.publish(ch, raising)
    assert info.value is err
    with pytest.raises(Own) as info:
        script.send("f", raising)
    assert info.value is err
    # Nothing went out, and the connector lock is free again.
    assert script.send("g", lambda w: 0) == 0
    assert rtde.publish(ch, lambda b: b.push(2)) == 0
    assert _scripts(sim, 1) == [b"def g() \nend\n"]
    assert [f["value"] for f in sim.rtde_frames(ch)] == [[ch, 2]]


def test_script_subscriptions_with_none_stop_delivery(sim, script):
    values, errors, errors2 = [], [], []
    script.subscribeScriptError(errors.append)
    script.subscribeScriptError2(lambda d, t: errors2.append(d))
    script.subscribeScriptError2(None)  # back to the one-argument form
    sim.command({"cmd": "script_batch", "events": ['{"event":"error","data":1}']})
    deadline = time.monotonic() + 5
    while not errors and time.monotonic() < deadline:
        time.sleep(0.01)
    script.subscribeScriptError(None)
    script.subscribeVariableUpdate(lambda n, v: values.append((n, v)))
    sim.command({"cmd": "script_batch", "events": [
        '{"event":"error","data":2}',
        '{"event":"updateVariable","name":"x","type":"number","value":3}']})
    while not values and time.monotonic() < deadline:
        time.sleep(0.01)
    assert (errors, errors2, values) == (["1"], [], [("x", "3")])
    script.subscribeVariableUpdate(None)
    sim.command({"cmd": "script_batch", "events": [
        '{"event":"updateVariable","name":"y","type":"number","value":4}']})
    time.sleep(0.1)
    assert values == [("x", "3")]


def test_every_pop_kind_and_the_table_getters(sim, rtde):
    sim.command({"cmd": "rtde_autostream", "on": False})
    got, done = [], threading.Event()

    def sub(p):
        got.extend([p.popInt32(), p.popInt64(), p.popChar(), p.popDouble(),
                    p.popSafetyModeType(), p.popRuntimeState(), p.popVectorJointStateType()])
        done.set()

    ch = rtde.setTopic(False, ["a"], 50.0, 3)
    assert rtde.subscribe(ch, sub) == 0
    # setTopic returns once its request is written; the simulator knows the
    # topic only once it has read it.
    sim.rtde_frames(100)
    sim.command({"cmd": "rtde_push", "topic": "a", "values": [
        7, 2 ** 40, 65, 2.5, "ReducedMode", "Pausing", ["Idle", "Fault"]]})
    assert done.wait(5)
    assert got == [7, 2 ** 40, "A", 2.5, z.SafetyModeType.ReducedMode, z.RuntimeState.Pausing,
                   [z.JointStateType.Idle, z.JointStateType.Fault]]
    assert rtde.getProtocolVersion() == 2
    outputs = rtde.getOutputMaps()
    assert list(outputs) == sorted(outputs) and outputs["R1_robot_mode"] == 12
    recipes = rtde.getRegisteredOutputRecipe()
    assert (recipes[ch].to_server, recipes[ch].segments) == (False, ["a"])
    recipes[ch].segments = ["b"]
    assert rtde.getRegisteredOutputRecipe()[ch].segments == ["a"]


def test_send_string_file_and_every_writer_method(sim, script, tmp_path):
    path = tmp_path / "prog.txt"
    path.write_bytes(b"x = 2\n")

    def fn(w):
        for name in ["moveJoint", "moveLine", "ifCondition", "elseCondition",
                     "elseIfCondition", "whileCondition", "end"]:
            assert getattr(w, name)() is w
        return 0

    assert script.sendString("y = 1") == 0
    assert script.sendFile(str(path)) == 0
    assert script.send("f", fn) == 0
    assert _scripts(sim, 3) == [b"y = 1", b"x = 2\n", b"def f() \nend\nend\n"]
