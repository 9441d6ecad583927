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


def test_callables_none_and_bytes_on_the_channels(sim, rtde, script):
    # hasConnected1 answers 1 (connected); every other call 0.
    assert calls_ok.channel_calls(rtde, script) == [0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0]
    (frame,) = sim.rtde_frames(0)
    assert frame["value"] == [0, 1.5, "bytes"]


def test_c_string_results():
    assert calls_ok.texts() == [z.returnValue2Str(0), z.returnValue2Str(4), "(none)",
                                z.errorCode2Str(0)]


# A wrong stub: (its text, the text in its place, the file and line where
# mypy must then report, and what).
BROKEN_STUBS = [
    ("def returnValue2Str(value: int, /) -> Optional[str]:",
     "def returnValue2Str(value: int, /) -> str:",
     check_typing.CALLS_WRONG, "z.returnValue2Str(0).upper()", 'Unused "type: ignore" comment'),
    ("q: Sequence[float]", "q: List[float]", check_typing.CALLS_OK, "motion.moveJoint((0.0",
     'Argument 1 to "moveJoint" of "MotionControl" has incompatible type "Tuple['),
]


@pytest.mark.parametrize("old,new,path,code,message", BROKEN_STUBS,
                         ids=["lets-a-mistake-through", "refuses-a-correct-call"])
def test_the_check_fails_on_a_wrong_stub(tmp_path, capsys, old, new, path, code, message):
    with open(os.path.join(MODULE_DIR, "zudiro_rur.pyi"), encoding="utf-8") as f:
        stub = f.read()
    assert old in stub
    (tmp_path / "zudiro_rur.pyi").write_text(stub.replace(old, new), encoding="utf-8")
    assert check_typing.main([str(tmp_path)]) == 1
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        line = next(i for i, text in enumerate(f, 1) if code in text)
    assert "%s:%d: error: %s" % (path, line, message) in capsys.readouterr().out
