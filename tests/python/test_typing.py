"""The type checks of scripts/check_typing.py: the correct calls that the stub
must accept (tests/typing/calls_ok.py) are calls the module takes, and the
check fails on a stub that lets a mistake through or refuses a correct call."""

import os
import sys

import pytest

import zudiro_rur as z
from conftest import MODULE_DIR, ROOT, logged_in

sys.path.insert(0, os.path.join(ROOT, "tests", "typing"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import calls_ok  # noqa: E402
import check_typing  # noqa: E402


def test_sequences_rows_names_and_bytes_reach_the_controller(sim):
    rpc = logged_in(sim)
    assert calls_ok.robot_calls(rpc) == [0] * 11
    params = [(r["json"]["method"], r["json"]["params"]) for r in sim.requests()]
    moves = [p["q"] for m, p in params if m.endswith("moveJoint")]
    joints = [0.0, 0.1, 0.2, 0.0, 0.0, 0.0]
    assert moves == [joints, joints, [0.0, 1.0, 0.0, 0.0, 0.0, 0.0], joints]
    appended = [p for m, p in params if m.endswith("pathBufferAppend")]
    assert appended == [{"name": "path", "waypoints": [joints, [0.0] * 6, moves[2]]},
                        {"name": "path", "waypoints": []}]
    assert [p["args"] for m, p in params if m.endswith("alarm")] == [["a", "b"]]


def test_numpy_arrays_and_numbers_reach_the_controller(sim):
    rpc = logged_in(sim)
    assert calls_ok.numpy_calls(rpc) == [0] * 6
    sent = [(r["json"]["method"].rpartition(".")[2], r["json"]["params"]) for r in sim.requests()]
    q = [0.0, 0.1, 0.2, 0.0, 0.0, 0.0]
    assert [m for m, _ in sent] == ["moveJoint", "speedJoint", "pathBufferAppend", "moveJoint",
                                    "setVecInt32"]
    assert sent[0][1]["q"] == pytest.approx([v + 0.01 for v in q])
    assert sent[1][1] == {"qd": [0.0] * 6, "a": 1.0, "t": 0.5}
    assert sent[2][1] == {"name": "p2", "waypoints": [q, q]}
    assert sent[3][1] == {"q": q, "a": 1.0, "v": 0.5, "blend_radius": 0.0, "duration": 0.0}
    assert sent[4][1] == {"key": "ints", "value": [0, 1, 2]}


def test_numbers_and_numpy_bools_for_a_bool_reach_the_controller(sim):
    rpc = logged_in(sim)
    assert calls_ok.bool_calls(rpc) == [0] * 4
    sent = [r["json"]["params"] for r in sim.requests()]
    assert sent[:3] == [{"enable": True}, {"index": 0, "value": True},
                        {"index": 1, "value": False}]
    assert sent[3]["compliance"] == [True, False] * 3


def test_callables_none_and_bytes_on_the_channels(sim, rtde, script):
    # hasConnected1 answers 1 (connected); every other call 0.
    assert calls_ok.channel_calls(rtde, script) == [0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0]
    first, second = sim.rtde_frames(0, 2)
    assert first["value"] == [0, 1.5, "bytes"]
    # numpy numbers by what they are: a float32 is no int (pybind11's int
    # conversion would have truncated it to 0), an int64 is one.
    assert second["value"] == [0, 0.25, 0.5, 3, [1.0, 1.0]]
    assert second["types"][1:4] == ["float", "float", "int"]


def test_comparisons_of_enumerations(sim):
    rpc = logged_in(sim)
    sim.set("rob1.RobotState.getRobotModeType", {"result": "Running"})
    assert calls_ok.comparisons(rpc) == [True] * 6


def test_c_string_results():
    assert calls_ok.texts() == [z.returnValue2Str(0), z.returnValue2Str(4), "(none)",
                                z.errorCode2Str(0), "%d characters" % len(z.errorCode2Str(5))]


# Wrong stubs: (a text of the stub, the text in its place, the file and line
# where mypy must then report, and what). They change distinct functions, so
# one mypy run over the stub with all of them in place shows each.
BROKEN_STUBS = [
    # Lets a mistake through.
    ("def returnValue2Str(value: SupportsIndex, /) -> Optional[str]:",
     "def returnValue2Str(value: SupportsIndex, /) -> str:",
     check_typing.CALLS_WRONG, "z.returnValue2Str(0).upper()", 'Unused "type: ignore" comment'),
    # A mode compared with its name or an int with a mode, which never holds:
    # a class that declares __eq__ turns the check off.
    ("class RobotModeType:\n",
     "class RobotModeType:\n    def __eq__(self, other: object) -> bool: ...\n",
     check_typing.CALLS_WRONG, 'getRobotModeType() == "Running"', 'Unused "type: ignore" comment'),
    # Refuses a correct call: a tuple, a numpy number, a text never None, a numpy bool.
    ("q: _Sequence[SupportsFloat]", "q: List[float]", check_typing.CALLS_OK,
     "motion.moveJoint((0.0",
     'Argument 1 to "moveJoint" of "MotionControl" has incompatible type "Tuple['),
    ("v: SupportsFloat", "v: float", check_typing.CALLS_OK, "np.float32(0.5)",
     'Argument 3 to "moveJoint" of "MotionControl" has incompatible type'),
    ("def setStandardDigitalOutput(self, index: SupportsIndex, value: Union[bool, SupportsFloat],",
     "def setStandardDigitalOutput(self, index: SupportsIndex, value: bool,",
     check_typing.CALLS_OK, "np.bool_(False)",
     'Argument 2 to "setStandardDigitalOutput" of "IoControl" has incompatible type "bool_"'),
    ("def errorCode2Str(code: SupportsIndex, /) -> str:",
     "def errorCode2Str(code: SupportsIndex, /) -> Optional[str]:", check_typing.CALLS_OK,
     "len(z.errorCode2Str(5))", 'Argument 1 to "len" has incompatible type "Optional[str]"'),
]


def test_the_check_fails_on_a_wrong_stub(tmp_path, capsys):
    with open(os.path.join(MODULE_DIR, "zudiro_rur.pyi"), encoding="utf-8") as f:
        stub = f.read()
    for old, new, _, _, _ in BROKEN_STUBS:
        assert old in stub
        stub = stub.replace(old, new)
    (tmp_path / "zudiro_rur.pyi").write_text(stub, encoding="utf-8")
    assert check_typing.main([str(tmp_path)]) == 1
    out = capsys.readouterr().out
    for _, _, path, code, message in BROKEN_STUBS:
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            line = next(i for i, text in enumerate(f, 1) if code in text)
        assert "%s:%d: error: %s" % (path, line, message) in out
