"""A first program against a controller: connect, log in, list the robots,
read joints, tool pose, mode and power, move joint 1 a little, watch the
joints on the real-time channel for one second, send a script, disconnect.

Usage: basic_client.py [base_port [host]]: JSON-RPC on base_port + 4, the
real-time channel on base_port + 10, the script channel on base_port + 2 (the
simulator's serve mode; base port 30000 unless given).
"""
import sys
import threading
import time

import zudiro_rur as z


def main() -> None:
    base = int(sys.argv[1]) if len(sys.argv) > 1 else 30000
    host = sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1"  # numeric IPv4 only

    # [quickstart]
    def fmt(values: list[float]) -> str:  # four decimals each
        return "[" + ", ".join("%.4f" % v for v in values) + "]"

    rpc = z.RpcClient()
    rpc.setRequestTimeout(1000)  # ms; the default of 10 ms suits a controller on this machine only
    rc = rpc.connect(host, base + 4)  # 0, -8 refused, -15 interface version
    if rc != 0:
        sys.exit("connect to %s:%d failed: %d" % (host, base + 4, rc))
    try:
        rpc.login("user", "password")  # sends nothing but the robot discovery
        print("controller interface version code:",
              rpc.getSystemInfo().getInterfaceVersionCode())
        names = rpc.getRobotNames()
        print("robots:", " ".join(names))

        robot = rpc.getRobotInterface(names[0])
        state = robot.getRobotState()
        q = state.getJointPositions()
        print("joint positions:", fmt(q))
        print("tcp pose:       ", fmt(state.getTcpPose()))
        print("robot mode:     ", state.getRobotModeType().name)  # z.RobotModeType.Running
        print("powered on:     ", "yes" if state.isPowerOn() else "no")

        # moveJoint(q, acceleration, speed, blend radius, duration), positional
        # arguments only, returns 0 once the controller accepted the move;
        # getExecId stays the move's id until it has ended, then -1.
        motion = robot.getMotionControl()
        q[0] += 0.1
        print("joint move:", motion.moveJoint(q, 1.0, 0.5, 0.0, 0.0))
        for _ in range(200):
            if motion.getExecId() == -1:
                break
            time.sleep(0.05)
        print("joint positions:", fmt(state.getJointPositions()))
    except z.VornException as e:  # str(e): "<method>-<reason>"
        sys.exit("remote call failed: %s" % e)

    # Real-time channel: the joint positions at 50 Hz, for one second. The
    # callback runs on the client's "rtde" thread (it takes the interpreter
    # lock for each packet).
    rtde = z.RtdeClient()
    if rtde.connect(host, base + 10) != 0 or rtde.login("user", "password") != 0:
        sys.exit("real-time channel: no connection")
    chanel = rtde.setTopic(False, ["R1_actual_q"], 50.0, 0)
    lock = threading.Lock()
    got = {"packets": 0}
    latest: list[float] = []

    def on_packet(parser: z.InputParser) -> None:  # valid only during the call
        values = parser.popVectorDouble()
        with lock:
            got["packets"] += 1
            latest[:] = values

    rtde.subscribe(chanel, on_packet)
    time.sleep(1.0)
    rtde.removeTopic(False, chanel)  # stops the stream and drops the subscription
    with lock:
        print("real-time packets in 1 s: %d, last: %s" % (got["packets"], fmt(latest)))

    # Script channel: "def hello() \n" + what the writer appends + "end\n".
    script = z.ScriptClient()
    if script.connect(host, base + 2) != 0 or script.login("user", "password") != 0:
        sys.exit("script channel: no connection")

    def writer(w: z.ScriptWriter) -> int:
        w.append('textmsg("hello from Python")')
        return 0  # an int, or send raises TypeError

    print("script sent:", script.send("hello", writer))

    script.disconnect()
    rtde.disconnect()
    rpc.logout()
    rpc.disconnect()
    # [/quickstart]


if __name__ == "__main__":
    main()
