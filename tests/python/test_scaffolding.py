import os
import socket
import struct

import zudiro_rur
from conftest import MODULE_DIR, Sim


def test_module_is_the_library_of_this_build_tree():
    assert os.path.dirname(os.path.realpath(zudiro_rur.__file__)) == os.path.realpath(MODULE_DIR)
    assert zudiro_rur.__name__ == "zudiro_rur"
    assert os.path.basename(zudiro_rur.__file__).startswith("zudiro_rur.cpython-")


def _frame(payload):
    return b"SOF\x01" + struct.pack(">I", len(payload)) + payload


def test_simulator_round_trip_and_exit_on_end_of_input():
    s = Sim()
    try:
        s.set("SystemInfo.getControlSoftwareVersionHash", {"result": "abc"})
        with socket.create_connection(("127.0.0.1", s.rpc_port), timeout=5) as c:
            req = b'{"id":"x1","jsonrpc":"2.0","method":"SystemInfo.getControlSoftwareVersionHash"}'
            c.sendall(b"garbage" + _frame(req))
            want = _frame(b'{"id":"x1","jsonrpc":"2.0","result":"abc"}')
            got = b""
            while len(got) < len(want):
                chunk = c.recv(4096)
                assert chunk
                got += chunk
            assert got == want
        recorded = s.requests()
        assert [r["text"] for r in recorded] == [req.decode()]
        assert recorded[0]["raw_hex"] == _frame(req).hex()
    finally:
        s.proc.stdin.close()
        # End of input alone must end it, without a kill.
        assert s.proc.wait(timeout=2) == 0
        s.stop()


def _serve(*args):
    """The simulator in serve mode on free ports, stdin at end of file."""
    import json
    import select
    import subprocess
    from conftest import SIM, SIM_PYTHON
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    proc = subprocess.Popen([SIM_PYTHON, SIM, "--serve", "--base", "0", *args],
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)
    ready, _, _ = select.select([proc.stdout], [], [], 10)
    assert ready, "no port line"
    return proc, json.loads(proc.stdout.readline())


def test_serve_mode_answers_the_examples_robot_and_ends_on_a_signal():
    import signal
    import time
    proc, ports = _serve()
    try:
        base = ports["base"]
        assert (ports["rpc"], ports["rtde"], ports["script"]) == (base + 4, base + 10, base + 2)
        c = zudiro_rur.RpcClient()
        c.setRequestTimeout(2000)
        assert c.connect("127.0.0.1", ports["rpc"]) == 0  # end of input did not end it
        assert c.login("u", "p") == 0
        assert c.getRobotNames() == ["rob1"]
        robot = c.getRobotInterface("rob1")
        state, motion = robot.getRobotState(), robot.getMotionControl()
        home = state.getJointPositions()
        assert home == [0.0, -1.5708, 1.5708, -1.5708, -1.5708, 0.0]
        assert state.getRobotModeType() == zudiro_rur.RobotModeType.Running
        assert state.isPowerOn() is True
        target = [0.3] + home[1:]
        assert motion.moveJoint(target, 1.0, 3.0, 0.0, 0.0) == 0  # 0.3 rad at 3 rad/s: 0.15 s
        assert motion.getExecId() != -1
        deadline = time.monotonic() + 5
        while motion.getExecId() != -1 and time.monotonic() < deadline:
            time.sleep(0.01)
        assert state.getJointPositions() == target
        pose, code = robot.getRobotAlgorithm().forwardKinematics(target)
        assert code == 0 and pose == state.getTcpPose()
        # Refused while powered off; an unknown method is -32601.
        assert robot.getRobotManage().poweroff() == 0
        assert state.isPowerOn() is False and motion.moveJoint(home, 1.0, 1.0, 0.0, 0.0) == 1
        try:
            state.getJointTorqueSensors()
            raise AssertionError("no VornException")
        except zudiro_rur.VornException as e:
            assert str(e) == "getJointTorqueSensors--32601: Method not found"
        del c
    finally:
        proc.send_signal(signal.SIGTERM)
        assert proc.wait(timeout=2) == 0
        assert b"no answer for rob1.RobotState.getJointTorqueSensors" in proc.stderr.read()
        proc.stdout.close()
        proc.stderr.close()
    proc, _ = _serve()
    proc.send_signal(signal.SIGINT)  # Ctrl-C
    assert proc.wait(timeout=2) == 0
    proc.stdout.close()
    proc.stderr.close()


def _reply(c):
    """One type-1 reply frame read from the socket, as JSON."""
    import json
    got = b""
    while len(got) < 8 or len(got) < 8 + struct.unpack(">I", got[4:8])[0]:
        chunk = c.recv(65536)
        assert chunk, "connection closed"
        got += chunk
    return json.loads(got[8:])


def test_serve_mode_answers_a_request_that_is_not_json_with_a_parse_error():
    import signal
    proc, ports = _serve()
    try:
        with socket.create_connection(("127.0.0.1", ports["rpc"]), timeout=5) as c:
            parse_error = {"id": None, "jsonrpc": "2.0",
                           "error": {"code": -32700, "message": "Parse error"}}
            for q in ("[NaN,0,0,0,0,0]", "[Infinity,0,0,0,0,0]", "[-Infinity,0,0,0,0,0]",
                      "[1e400,0,0,0,0,0]", "[0,0,0,0,0"):
                req = ('{"id":"m","jsonrpc":"2.0","method":"rob1.MotionControl.moveJoint",'
                       '"params":{"q":%s,"a":1.0,"v":1.0,"blend_radius":0.0,"duration":0.0}}' % q)
                c.sendall(_frame(req.encode()))
                assert _reply(c) == parse_error, q
            # The connection stays, and the robot did not move.
            c.sendall(_frame(b'{"id":"j","jsonrpc":"2.0",'
                             b'"method":"rob1.RobotState.getJointPositions"}'))
            assert _reply(c) == {"id": "j", "jsonrpc": "2.0",
                                 "result": [0.0, -1.5708, 1.5708, -1.5708, -1.5708, 0.0]}
            c.sendall(_frame(b'{"id":"s","jsonrpc":"2.0","method":"rob1.MotionControl.moveJoint",'
                             b'"params":{"q":[0,0,0,0,0,"x"],"a":1.0,"v":1.0}}'))
            assert _reply(c)["result"] == 5  # invalid argument
    finally:
        proc.send_signal(signal.SIGTERM)
        assert proc.wait(timeout=2) == 0
        proc.stdout.close()
        proc.stderr.close()
