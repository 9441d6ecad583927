"""Correct calls of every kind of parameter the stub types: lists, tuples and
lists of ints as sequences, rows, names, a dict and a set, bytes for a str,
numpy arrays and numbers as robot programs hold joints and poses, numbers
and numpy bools for a bool, None for no callback, callables that return
something, C string results that may be None and one that is never None;
and enumerations compared.

scripts/check_typing.py type-checks this file (mypy --strict): no error.
tests/python/test_typing.py runs it against the controller simulator,
so each call is one the module takes.
"""
from collections.abc import Sequence

import numpy as np

import zudiro_rur as z


def robot_calls(rpc: z.RpcClient) -> list[int]:
    """Sequences and rows, names, a dict, a set, an enumeration, bytes."""
    robot = rpc.getRobotInterface(rpc.getRobotNames()[0])
    motion = robot.getMotionControl()
    joints = [0.0, 0.1, 0.2, 0.0, 0.0, 0.0]
    steps = [0, 1, 0, 0, 0, 0]
    seen: Sequence[float] = joints
    return [
        motion.moveJoint(joints, 1.0, 0.5, 0.0, 0.0),
        motion.moveJoint((0.0, 0.1, 0.2, 0.0, 0.0, 0.0), 1.0, 0.5, 0.0, 0.0),
        motion.moveJoint(steps, 1, 1, 0, 0),
        motion.moveJoint(seen, 1.0, 0.5, 0.0, 0.0),
        motion.pathBufferAppend("path", [joints, (0.0,) * 6, steps]),
        motion.pathBufferAppend(b"path", ()),
        robot.getRobotConfig().setKinematicsCompensate({"th": [0.0] * 6}),
        robot.getSyncMove().syncMoveOn("sync", {"task1", "task2"}),
        robot.getIoControl().setStandardDigitalInputAction(0, z.StandardInputAction.Handguide),
        robot.getTrace().alarm(z.TraceLevel.INFO, 1, ("a", "b")),
        rpc.getRegisterControl().setVecChar("key", ["a", "b"]),
    ]


def numpy_calls(rpc: z.RpcClient) -> list[int]:
    """A 1-D array for a vector, a 2-D array for rows, numpy numbers for a
    float or an int, array arithmetic."""
    motion = rpc.getRobotInterface(rpc.getRobotNames()[0]).getMotionControl()
    q_np = np.array([0.0, 0.1, 0.2, 0.0, 0.0, 0.0])
    return [
        motion.moveJoint(q_np + 0.01, 1.0, 0.5, 0.0, 0.0),
        motion.speedJoint(np.zeros(6), 1.0, np.float64(0.5)),
        motion.pathBufferAppend("p2", np.vstack([q_np, q_np])),
        motion.moveJoint(list(q_np), np.float64(1.0), np.float32(0.5), 0, np.int64(0)),
        rpc.getRegisterControl().setVecInt32("ints", np.arange(3)),
        rpc.setRequestTimeout(np.int32(1000)),
    ]


def bool_calls(rpc: z.RpcClient) -> list[int]:
    """A bool parameter takes a bool, a number by its truth, a numpy bool,
    alone or as a sequence's items."""
    robot = rpc.getRobotInterface(rpc.getRobotNames()[0])
    io = robot.getIoControl()
    return [
        robot.getRobotManage().setSim(True),
        io.setStandardDigitalOutput(0, 1),
        io.setStandardDigitalOutput(1, np.bool_(False)),
        robot.getForceControl().setTargetForce([0.0] * 6, np.array([True, False] * 3), [0.0] * 6,
                                               [0.0] * 6, z.TaskFrameType.POINT_FORCE),
    ]


def log(level: int, file: str, line: int, text: str) -> bool:
    return level <= 2  # the library ignores the result


def writer(w: z.ScriptWriter) -> int:
    w.append(b"textmsg(1)", 10).append("x = 1")
    return 0


def channel_calls(rtde: z.RtdeClient, script: z.ScriptClient) -> list[int]:
    """Callables that return something, None for no callback, bytes to push."""
    received: list[list[float]] = []
    rtde.setLogHandler(log)
    rtde.setLogHandler(None)  # keeps log
    script.setLogHandler(lambda level, file, line, text: len(text))
    to_controller = rtde.setTopic(True, ("input_double", "input_text"), 50.0, 0)
    from_controller = rtde.setTopic(False, ["R1_actual_q"], 50.0, 0)
    results = [
        rtde.publish(to_controller, lambda builder: builder.push(1.5).push(b"bytes")),
        rtde.publish(to_controller, lambda builder: builder.push(np.float64(0.25))
                     .push(np.float32(0.5)).push(np.int64(3)).push(np.ones(2))),
        rtde.subscribe(from_controller, lambda parser: received.append(parser.popVectorDouble())),
        rtde.subscribe(from_controller, None),
        int(rtde.hasConnected1(None)),
        script.subscribeVariableUpdate(lambda name, value: (name, value)),
        script.subscribeVariableUpdate(None),
        script.subscribeScriptError(None),
        script.subscribeScriptError2(None),
        script.send("calls_ok", writer),
    ]
    return results + [rtde.removeTopic(True, to_controller),
                      rtde.removeTopic(False, from_controller)]


def comparisons(rpc: z.RpcClient) -> list[bool]:
    """A mode with modes, its value with a mode's; a plain enumeration's
    value (TraceLevel, VornErrorCodes, TaskFrameType) with a number."""
    mode = rpc.getRobotInterface(rpc.getRobotNames()[0]).getRobotState().getRobotModeType()
    return [
        mode == z.RobotModeType.Running,
        mode != z.RobotModeType.Error,
        mode in (z.RobotModeType.Running, z.RobotModeType.Idle),
        mode.value == z.RobotModeType.Running.value,
        z.TraceLevel.FATAL == 0,
        z.VORN_OK != 1,
    ]


def texts() -> list[str]:
    """A C string result is None when the library has no text; a message
    template always has one."""
    out: list[str] = []
    for value in (0, 4, 29):
        text = z.returnValue2Str(value)
        out.append("(none)" if text is None else text)
    return out + [z.errorCode2Str(0), "%d characters" % len(z.errorCode2Str(5))]
