"""A bool parameter, whatever binding takes it (a method, a sequence's items,
a record's field, a client's method): True and False, a number by its truth
and a numpy bool are taken; None raises TypeError and nothing is sent, so a
missing value (`cfg.get("gripper")`) never switches an output off."""

import re

import numpy as np
import pytest

import zudiro_rur as z
from conftest import logged_in

SHOWN = "Union[bool, SupportsFloat]"

# (value, the bool it stands for)
TAKEN = [(True, True), (False, False), (1, True), (0, False), (0.5, True),
         (np.bool_(True), True), (np.bool_(False), False), (np.int64(0), False)]

TF = z.TaskFrameType.POINT_FORCE

# (binding, a call with the value, the request's params key and what it holds for a bool b)
REMOTE = [
    ("RobotManage.setSim", lambda rc, v: rc.getRobotInterface("rob1").getRobotManage().setSim(v),
     "enable", lambda b: b),
    ("IoControl.setStandardDigitalOutput",
     lambda rc, v: rc.getRobotInterface("rob1").getIoControl().setStandardDigitalOutput(0, v),
     "value", lambda b: b),
    ("ForceControl.setTargetForce", lambda rc, v: rc.getRobotInterface("rob1").getForceControl()
     .setTargetForce([0.0] * 6, [True, v], [0.0] * 6, [0.0] * 6, TF),
     "compliance", lambda b: [True, b]),
    ("RuntimeMachine.newTask", lambda rc, v: rc.getRuntimeMachine().newTask(v), "daemon",
     lambda b: b),
]


@pytest.mark.parametrize("name,call,key,sent", REMOTE, ids=[r[0] for r in REMOTE])
def test_remote_methods_take_truths_and_refuse_none(sim, name, call, key, sent):
    rpc = logged_in(sim)
    for value, truth in TAKEN:
        assert call(rpc, value) == 0, value
        (request,) = sim.requests()
        assert request["json"]["params"][key] == sent(truth), value
        sim.command({"cmd": "clear"})
    with pytest.raises(TypeError, match=re.escape(SHOWN)):  # the signature says what it takes
        call(rpc, None)
    assert sim.requests() == []


def test_a_record_field_takes_truths_and_refuses_none():
    recipe = z.RtdeRecipe()
    for value, truth in TAKEN:
        recipe.to_server = not truth
        recipe.to_server = value
        assert recipe.to_server is truth, value
    with pytest.raises(TypeError):
        recipe.to_server = None
    assert recipe.to_server is False


def test_a_channel_client_takes_truths_and_refuses_none(sim, rtde):
    assert rtde.setTopic(np.bool_(True), ["input_double"], 50.0, 5) == 5
    assert rtde.setTopic(0, ["R1_actual_q"], 50.0, 6) == 6
    assert list(rtde.getRegisteredInputRecipe()) == [5]
    assert list(rtde.getRegisteredOutputRecipe()) == [6]
    for call in (lambda: rtde.setTopic(None, ["R1_actual_q"], 50.0, 7),
                 lambda: rtde.removeTopic(None, 6)):
        with pytest.raises(TypeError):
            call()
    assert list(rtde.getRegisteredOutputRecipe()) == [6]


def test_the_signature_says_what_it_takes():
    assert z.RobotManage.setSim.__doc__.startswith(
        "setSim(self: zudiro_rur.RobotManage, enable: %s, /) -> int\n" % SHOWN)
    assert ("compliance: _Sequence[%s]" % SHOWN) in z.ForceControl.setTargetForce.__doc__
    assert ("to_server: %s" % SHOWN) in z.RtdeClient.setTopic.__doc__
