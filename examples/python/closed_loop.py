"""A closed loop on the real-time channel: list the names the controller
takes, open a topic to the controller and one from it, and answer every
packet of joint positions from the subscriber with one published value, for
one second.

Usage: closed_loop.py [base_port [host]]: the real-time channel on
base_port + 10 (the simulator's serve mode; base port 30000 unless given).
"""
import sys
import threading
import time

import zudiro_rur as z


def main() -> None:
    base = int(sys.argv[1]) if len(sys.argv) > 1 else 30000
    host = sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1"  # numeric IPv4 only

    # [quickstart]
    rtde = z.RtdeClient()

    def log(level: int, file: str, line: int, text: str) -> None:  # on the writing thread
        if level <= 2:  # every publish writes an Info record (3): keep 1 Error, 2 Warning
            print("rtde:", text, file=sys.stderr)

    rtde.setLogHandler(log)
    if rtde.connect(host, base + 10) != 0 or rtde.login("user", "password") != 0:
        sys.exit("real-time channel: no connection")

    # The names a topic to the controller may carry are the input names of
    # the connection table read by connect (getOutputMaps(): the names the
    # controller streams). Any other name makes setTopic return -1.
    print("input names:", " ".join(sorted(rtde.getInputMaps())))

    # setTopic(to_server, names, frequency in Hz, wished-for chanel) returns
    # the topic's chanel (0 to 99, counted apart per direction), -1 or -2.
    to_controller = rtde.setTopic(True, ["input_double"], 50.0, 0)
    from_controller = rtde.setTopic(False, ["R1_actual_q"], 50.0, 0)
    if to_controller < 0 or from_controller < 0:
        sys.exit("setTopic failed: %d, %d" % (to_controller, from_controller))
    lock = threading.Lock()
    got = {"packets": 0, "published": 0}

    def on_joints(parser: z.InputParser) -> None:  # on the client's "rtde" thread, once per packet
        q = parser.popVectorDouble()
        # One value per name of the topic, in its order. The frame is written
        # on this thread before publish returns 0 (-1: failed, an Error record).
        rc = rtde.publish(to_controller, lambda builder: builder.push(q[0]))
        with lock:
            got["packets"] += 1
            if rc == 0:
                got["published"] += 1

    rtde.subscribe(from_controller, on_joints)
    time.sleep(1.0)
    rtde.removeTopic(False, from_controller)  # ends the stream, so the loop
    rtde.removeTopic(True, to_controller)
    with lock:
        print("closed loop in 1 s: %d packets, %d published" % (got["packets"], got["published"]))
    rtde.disconnect()
    # [/quickstart]


if __name__ == "__main__":
    main()
