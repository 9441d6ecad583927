"""Plain mistakes, one a line, each ending with the error mypy must report
there: scripts/check_typing.py runs mypy --strict --warn-unused-ignores, so a
mistake the stub lets through, or one reported as another error, fails it.
Never run.
"""
import zudiro_rur as z


def print_text(text: str) -> None:
    print(text)


def forgets_its_result(w: z.ScriptWriter) -> None:
    w.append("x = 1")


def mistakes(rpc: z.RpcClient, rtde: z.RtdeClient, script: z.ScriptClient) -> None:
    motion = rpc.getRobotInterface("R1").getMotionControl()
    q = [0.0] * 6
    # Wrong arguments: a type, a count, keywords where only positions are taken.
    motion.moveJoint(q, "fast", 0.5, 0.0, 0.0)  # type: ignore[arg-type]
    motion.moveJoint(q, 1.0, 0.5, 0.0)  # type: ignore[call-arg]
    motion.moveJoint(q, 1.0, 0.5, 0.0, 0.0, 0.0)  # type: ignore[call-arg]
    rpc.connect(ip="127.0.0.1", port=30004)  # type: ignore[call-arg]
    rpc.conect("127.0.0.1", 30004)  # type: ignore[attr-defined]
    # Sequences the module refuses: a str, a set, names for numbers, a flat
    # list for rows, a bare name for a list of names, bytes.
    motion.moveJoint("0.0", 1.0, 0.5, 0.0, 0.0)  # type: ignore[arg-type]
    motion.moveJoint({0.0, 0.1}, 1.0, 0.5, 0.0, 0.0)  # type: ignore[arg-type]
    motion.moveJoint(rpc.getRobotNames(), 1.0, 0.5, 0.0, 0.0)  # type: ignore[arg-type]
    motion.pathBufferAppend("path", q)  # type: ignore[arg-type]
    rtde.setTopic(True, "input_double", 50.0, 0)  # type: ignore[arg-type]
    motion.moveJoint(b"\0\0\0\0\0\0", 1.0, 0.5, 0.0, 0.0)  # type: ignore[arg-type]
    # A float where an int is taken: the module refuses it.
    rpc.setRequestTimeout(1.5)  # type: ignore[arg-type]
    # None for a bool, also from a key that may be missing: the module refuses it.
    io = rpc.getRobotInterface("R1").getIoControl()
    config: dict[str, bool] = {}
    io.setStandardDigitalOutput(0, None)  # type: ignore[arg-type]
    io.setStandardDigitalOutput(0, config.get("gripper"))  # type: ignore[arg-type]
    # Callables: none where one runs at once, the wrong parameters, a script
    # writer without its int.
    rtde.publish(0, None)  # type: ignore[arg-type]
    rtde.setLogHandler(print_text)  # type: ignore[arg-type]
    script.send("f", forgets_its_result)  # type: ignore[arg-type]
    # Comparisons that never hold: a mode with its name, an int with a mode.
    state = rpc.getRobotInterface("R1").getRobotState()
    state.getRobotModeType() == "Running"  # type: ignore[comparison-overlap]
    state.getRobotModeType().value == z.RobotModeType.Running  # type: ignore[comparison-overlap]
    # Results: a text that may be None, an int.
    z.returnValue2Str(0).upper()  # type: ignore[union-attr]
    motion.getQueueSize() + "1"  # type: ignore[operator]
