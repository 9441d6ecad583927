#!/usr/bin/python3
"""Fake robot controller for the client's tests.

Written from the wire format alone: it shares no code with the library, so it
checks the client instead of mirroring it.

Start it as `/usr/bin/python3 tests/sim/controller_sim.py [--base-port]
[--no-rpc] [--no-rtde]` with stdin and
stdout as pipes. Its first stdout line is a JSON object with the ports of its
listeners (127.0.0.1), e.g. {"rpc": 40123}. After that each stdin line is one
JSON command and gets one JSON reply line on stdout; raw bytes travel as hex.
With --base-port it picks a port P with
P + 4 and P + 10 free, serves JSON-RPC on P + 4 and the real-time channel on
P + 10 (the robot service's layout; its table holds the nine state topics and
"R1_message") and adds "base": P to the port line; --no-rpc and --no-rtde leave
that listener out (its port is then free and refuses connections).
End of file on stdin ends the process at once, so no simulator outlives the
test that started it. Diagnostics go to stderr only.

Serve mode, to try the examples by hand: `python3 tests/sim/controller_sim.py
--serve [--base P] [--host H]` serves the robot "rob1" of serve_robot.py with
JSON-RPC on P + 4, the real-time channel on P + 10 and the script channel on
P + 2 (P defaults to 30000, the examples' base port; 0 picks free ports), on
H (default 127.0.0.1). It prints the port line, reads no input and runs until
Ctrl-C or SIGTERM.

JSON-RPC channel: frames are "SOF", a type byte, a big-endian length (2 bytes
for type 0, 4 for type 1, none for other types) and the payload. Each request
is answered with one type-1 frame {"id":..,"jsonrpc":"2.0","result":R}. A
request that is not JSON (NaN, Infinity and numbers beyond a double are not
either) gets the parse error {"id":null,"jsonrpc":"2.0","error":{"code":-32700,
"message":"Parse error"}}, and the connection stays.

Commands (field "cmd"):
  ping                                  -> {"ok":true}
  set      method, action               default action for a method ("*": any)
  script   method, actions:[..]         one-shot actions, used before the default
  reset_script                          forget every scripted and default action
  requests [conn]                       recorded requests
  events                                connection opens and closes
  clear                                 forget recorded requests and events
  wait_requests n, timeout_ms           wait until n requests were recorded
  wait_events n, timeout_ms             wait until n events were recorded
  send     hex [, conn]                 write raw bytes on a connection (default: latest)
  close    [conn] / rst [conn]          close (FIN) or reset (RST) a connection
           [side]                       ... the latest open one of a channel: side
                                        "rpc", "rtde" or "script" (drops that
                                        channel, as a controller restart does)
  rtde_*                                the real-time side (tests/sim/rtde_side.py)

An action is an object; every field is optional:
  result: R | error: {..} | raw: "text"  what the reply frame carries
  raw_hex: "..."                        bytes written in place of the reply frame
  no_reply: true                        record, answer nothing (reply kept for late_first)
  late_first: true                      first send the held replies of unanswered requests
  together: true                        ... in the same write as this reply
  delay_ms: N                           wait before replying
  chunk: k, chunk_pause_ms: N           write the reply in k-byte pieces
  prefix_hex: "..."                     bytes written before the reply frame
  extra_payload: "text"                 a second type-1 frame in the same write
  after: "close" | "rst"                after reading the request, close/reset instead of replying
  by_param: {param, cases, default}     choose the action by one request parameter:
      param names a key of an object "params" (or indexes an array "params");
      cases is a list of [value, action] pairs, the first whose value equals
      the parameter's (as JSON: 1 == 1.0, lists element by element) is used;
      default is the action when none matches or the parameter is absent
      (without one the answer is error -32602 "no case for parameter").
      e.g. {"by_param": {"param": "q", "cases": [[[0,0,0,0,0,0], {"result": ..}]],
                         "default": {"error": {"code": -3, "message": "x"}}}}
      A scripted by_param action is used up as a whole by one request.

Script channel: port "script", commands in script_side.py.
Joint model and real-time pushes tied to a request (motion, motion_state, the
action field rtde_push): motion_side.py.
"""

import json
import math
import os
import signal
import socket
import struct
import sys
import threading
import time

import rtde_side
from motion_side import MotionSide
from script_side import ScriptSide
from serve_robot import SERVE_TABLE, Robot

DEFAULT_RESULTS = {
    "SystemInfo.getInterfaceVersionCode": 22003,
    "getRobotNames": ["rob1"],
}


def _not_json(name):
    raise ValueError("%s is not JSON" % name)


def _finite_float(text):
    value = float(text)
    if math.isinf(value):
        raise ValueError("%s does not fit a double" % text)
    return value


def log(*args):
    print("sim:", *args, file=sys.stderr, flush=True)


def frame(payload: bytes, ftype: int = 1) -> bytes:
    if ftype == 0:
        return b"SOF\x00" + struct.pack(">H", len(payload)) + payload
    if ftype == 1:
        return b"SOF\x01" + struct.pack(">I", len(payload)) + payload
    return b"SOF" + bytes([ftype])


def dumps(obj) -> str:
    return json.dumps(obj, separators=(",", ":"), sort_keys=True, ensure_ascii=False)


class FrameReader:
    """Incremental reader of "SOF" frames; keeps the raw bytes of each frame."""

    def __init__(self):
        self.buf = bytearray()

    def feed(self, data: bytes):
        self.buf += data
        out = []
        while True:
            start = self.buf.find(b"SOF")
            if start < 0:
                # keep a possible partial marker
                keep = 2 if self.buf.endswith(b"SO") else 1 if self.buf.endswith(b"S") else 0
                del self.buf[: len(self.buf) - keep]
                return out
            if start > 0:
                del self.buf[:start]
            if len(self.buf) < 4:
                return out
            ftype = self.buf[3]
            if ftype == 0:
                hlen = 6
                if len(self.buf) < hlen:
                    return out
                (n,) = struct.unpack(">H", self.buf[4:6])
            elif ftype == 1:
                hlen = 8
                if len(self.buf) < hlen:
                    return out
                (n,) = struct.unpack(">I", self.buf[4:8])
            else:
                hlen, n = 4, 0
            if len(self.buf) < hlen + n:
                return out
            raw = bytes(self.buf[: hlen + n])
            del self.buf[: hlen + n]
            out.append((ftype, raw, raw[hlen:]))


class Sim:
    def __init__(self):
        self.lock = threading.Condition()
        self.requests = []  # {conn, raw_hex, text, json, method}
        self.events = []  # {conn, event}
        self.defaults = {}
        self.scripts = {}
        self.conns = {}  # id -> socket
        self.conn_threads = {}  # id -> the thread reading it
        self.conn_sides = {}  # id -> "rpc", "rtde" or "script"
        self.next_conn = 1
        self.held = {}  # conn -> [reply bytes] of unanswered requests
        self.motion = MotionSide(self)
        self.robot = None  # serve mode: the robot that answers unscripted calls

    # ---- actions -------------------------------------------------------
    def take_action(self, method, req=None):
        with self.lock:
            for key in (method, "*"):
                queue = self.scripts.get(key)
                if queue:
                    return queue.pop(0)
            if method in self.defaults:
                return self.defaults[method]
            if "*" in self.defaults:
                return self.defaults["*"]
        model = self.motion.answer(method)
        if model is not None:
            return model
        if self.robot is not None:
            params = req.get("params") if isinstance(req, dict) else None
            result = self.robot.answer(method, params)
            if result is not None:
                return {"result": result}
            self.robot.note_unknown(method)
        if method in DEFAULT_RESULTS:
            return {"result": DEFAULT_RESULTS[method]}
        return {"error": {"code": -32601, "message": "Method not found"}}

    @staticmethod
    def by_param(req, action):
        """Resolves (possibly nested) by_param actions against the request."""
        for _ in range(8):
            table = action.get("by_param") if isinstance(action, dict) else None
            if table is None:
                return action
            params = req.get("params")
            key = table.get("param")
            found, value = False, None
            if isinstance(params, dict) and isinstance(key, str) and key in params:
                found, value = True, params[key]
            elif isinstance(params, list) and isinstance(key, int) and 0 <= key < len(params):
                found, value = True, params[key]
            chosen = None
            if found:
                for case in table.get("cases", []):
                    if case[0] == value:
                        chosen = case[1]
                        break
            if chosen is None:
                chosen = table.get("default", {"error": {
                    "code": -32602, "message": "no case for parameter"}})
            action = chosen
        return {"error": {"code": -32602, "message": "by_param nested too deeply"}}

    @staticmethod
    def reply_payload(req, action):
        if "raw" in action:
            return action["raw"].encode()
        rid = req.get("id") if isinstance(req, dict) else None
        if "error" in action:
            return dumps({"id": rid, "jsonrpc": "2.0", "error": action["error"]}).encode()
        return dumps({"id": rid, "jsonrpc": "2.0", "result": action.get("result")}).encode()

    # ---- connections ---------------------------------------------------
    def serve_rpc(self, listener):
        self.accept_conns(listener, self.rpc_conn, "rpc")

    def accept_conns(self, listener, handle, side, **event):
        """Accepts forever: each connection of the channel `side` gets the
        next id, an "open" event (with the given extra fields) and a thread
        running handle(cid, sock)."""
        while True:
            sock, _ = listener.accept()
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                cid = self.next_conn
                self.next_conn += 1
                self.conns[cid] = sock
                self.conn_sides[cid] = side
                self.events.append(dict({"conn": cid, "event": "open"}, **event))
                self.lock.notify_all()
            thread = threading.Thread(target=handle, args=(cid, sock), daemon=True)
            with self.lock:
                self.conn_threads[cid] = thread
                # Started before the lock lets the rst command find it.
                thread.start()

    def closed(self, cid):
        with self.lock:
            if self.conns.pop(cid, None) is not None:
                self.events.append({"conn": cid, "event": "close"})
                self.lock.notify_all()

    def rpc_conn(self, cid, sock):
        reader = FrameReader()
        try:
            while True:
                data = sock.recv(65536)
                if not data:
                    break
                for ftype, raw, payload in reader.feed(data):
                    if not self.handle_request(cid, sock, raw, payload):
                        return
        except OSError as e:
            log("conn", cid, "error", e)
        finally:
            self.closed(cid)
            try:
                sock.close()
            except OSError:
                pass

    def handle_request(self, cid, sock, raw, payload):
        text = payload.decode("utf-8", errors="surrogateescape")
        try:
            req = json.loads(payload.decode("utf-8"), parse_constant=_not_json,
                             parse_float=_finite_float)
        except (ValueError, UnicodeDecodeError):
            req = None
        method = req.get("method") if isinstance(req, dict) else None
        with self.lock:
            self.requests.append({"conn": cid, "raw_hex": raw.hex(), "text": text,
                                  "json": req, "method": method})
            self.lock.notify_all()
        if req is None:
            # Not JSON (NaN and Infinity are not either): JSON-RPC's parse
            # error, and the connection stays.
            self.write(sock, frame(dumps({"id": None, "jsonrpc": "2.0", "error": {
                "code": -32700, "message": "Parse error"}}).encode()), {})
            return True
        action = self.by_param(req, self.take_action(method, req))
        self.motion.observe(method, req, action)
        after = action.get("after")
        if after == "close":
            sock.shutdown(socket.SHUT_RDWR)
            sock.close()
            self.closed(cid)
            return False
        if after == "rst":
            self.reset(sock)
            self.closed(cid)
            return False
        reply = bytes.fromhex(action["raw_hex"]) if "raw_hex" in action else frame(
            self.reply_payload(req, action))
        if "extra_payload" in action:
            reply += frame(action["extra_payload"].encode())
        if action.get("no_reply"):
            with self.lock:
                self.held.setdefault(cid, []).append(reply)
            return True
        if "delay_ms" in action:
            time.sleep(action["delay_ms"] / 1000.0)
        prefix = bytes.fromhex(action.get("prefix_hex", ""))
        late = []
        if action.get("late_first"):
            with self.lock:
                late = self.held.pop(cid, [])
        if action.get("together"):
            self.write(sock, b"".join(late) + prefix + reply, action)
        else:
            for item in late:
                self.write(sock, item, {})
            self.write(sock, prefix + reply, action)
        return True

    @staticmethod
    def write(sock, data, action):
        chunk = action.get("chunk")
        if not chunk:
            sock.sendall(data)
            return
        pause = action.get("chunk_pause_ms", 0) / 1000.0
        for i in range(0, len(data), chunk):
            sock.sendall(data[i:i + chunk])
            if pause and i + chunk < len(data):
                time.sleep(pause)

    @staticmethod
    def reset(sock):
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        try:
            # Wakes a thread blocked reading it; until that read returns the
            # kernel keeps the socket, and the reset would not go out.
            sock.shutdown(socket.SHUT_RD)
        except OSError:
            pass
        sock.close()

    # ---- control channel -----------------------------------------------
    def pick_conn(self, cmd):
        with self.lock:
            ids = list(self.conns)
            if "side" in cmd:
                ids = [c for c in ids if self.conn_sides.get(c) == cmd["side"]]
            cid = cmd.get("conn") or (max(ids) if ids else None)
            return cid, self.conns.get(cid)

    def wait_for(self, items, n, timeout_ms):
        deadline = time.monotonic() + timeout_ms / 1000.0
        with self.lock:
            while len(items) < n:
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self.lock.wait(left)
            return True

    def command(self, cmd):
        name = cmd.get("cmd")
        if name == "ping":
            return {"ok": True}
        if name == "set":
            with self.lock:
                self.defaults[cmd["method"]] = cmd["action"]
            return {"ok": True}
        if name == "script":
            with self.lock:
                self.scripts.setdefault(cmd["method"], []).extend(cmd["actions"])
            return {"ok": True}
        if name == "reset_script":
            with self.lock:
                self.defaults.clear()
                self.scripts.clear()
            return {"ok": True}
        if name == "requests":
            with self.lock:
                reqs = [r for r in self.requests if "conn" not in cmd or r["conn"] == cmd["conn"]]
            return {"ok": True, "requests": reqs}
        if name == "events":
            with self.lock:
                return {"ok": True, "events": list(self.events)}
        if name == "clear":
            with self.lock:
                self.requests.clear()
                self.events.clear()
            return {"ok": True}
        if name == "wait_requests":
            return {"ok": self.wait_for(self.requests, cmd["n"], cmd.get("timeout_ms", 5000))}
        if name == "wait_events":
            return {"ok": self.wait_for(self.events, cmd["n"], cmd.get("timeout_ms", 5000))}
        if name in ("send", "close", "rst"):
            cid, sock = self.pick_conn(cmd)
            if sock is None:
                return {"ok": False, "error": "no connection"}
            if name == "send":
                sock.sendall(bytes.fromhex(cmd["hex"]))
            elif name == "close":
                sock.shutdown(socket.SHUT_RDWR)
            else:
                self.reset(sock)
                self.closed(cid)
                # The reset goes out once the reading thread has let the
                # socket go: answer only then, so the client can rely on it.
                with self.lock:
                    thread = self.conn_threads.get(cid)
                if thread is not None and thread is not threading.current_thread():
                    thread.join(5)
            return {"ok": True}
        if name.startswith("rtde_"):
            if self.rtde is None:
                return {"ok": False, "error": "no real-time listener"}
            return self.rtde.command(cmd)
        if name.startswith("motion"):
            return self.motion.command(cmd) or {"ok": False, "error": "unknown command"}
        side = getattr(self, "script_side", None)
        reply = side.command(cmd) if side else None
        if reply is not None:
            return reply
        return {"ok": False, "error": "unknown command: %r" % (name,)}


SERVICE_TABLE_OUTPUTS = [
    "R1_actual_q", "R1_actual_current", "R1_target_q", "R1_target_qd", "R1_joint_temperatures",
    "R1_actual_TCP_pose", "R1_actual_qd", "R1_actual_joint_voltage", "R1_target_current",
    "R1_message",
]


def listener_on(port, host="127.0.0.1"):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((host, port))
    return sock


def listeners_at(base, offsets, host="127.0.0.1"):
    """One listener on base + each offset, or OSError (none kept open)."""
    socks = []
    try:
        for off in offsets:
            socks.append(listener_on(base + off, host))
        return socks
    except OSError:
        for s in socks:
            s.close()
        raise


def free_base(offsets, host="127.0.0.1"):
    """P with P + each offset free: all bound (kept even when unused, so
    nothing else takes them while the test runs)."""
    import random
    while True:
        base = random.randrange(20000, 60000)
        try:
            return base, listeners_at(base, offsets, host)
        except OSError:
            pass


def base_port_listeners():
    base, (rpc, rtde_sock) = free_base((4, 10))
    return base, rpc, rtde_sock


SERVE_OFFSETS = {"rpc": 4, "rtde": 10, "script": 2}


def option(argv, name, default):
    if name in argv:
        at = argv.index(name)
        if at + 1 >= len(argv):
            sys.exit("controller_sim.py: %s needs a value" % name)
        return argv[at + 1]
    return default


def serve(argv):
    """Serve mode: fixed ports, the robot of serve_robot.py, no input."""
    # Blocked before any thread starts, so only sigwait below takes them.
    stops = {signal.SIGINT, signal.SIGTERM}
    signal.pthread_sigmask(signal.SIG_BLOCK, stops)
    host = option(argv, "--host", "127.0.0.1")
    base = int(option(argv, "--base", "30000"))
    offsets = [SERVE_OFFSETS[k] for k in ("rpc", "rtde", "script")]
    try:
        if base == 0:
            base, socks = free_base(offsets, host)
        else:
            socks = listeners_at(base, offsets, host)
    except OSError as e:
        sys.exit("controller_sim.py: cannot listen on %s ports %s: %s" % (
            host, ", ".join(str(base + o) for o in offsets), e))
    rpc, rtde_sock, script_sock = socks
    sim = Sim()
    sim.robot = Robot()
    rpc.listen(16)
    threading.Thread(target=sim.serve_rpc, args=(rpc,), daemon=True).start()
    sim.rtde = rtde_side.RtdeSide(sim, rtde_sock, SERVE_TABLE, values=sim.robot.value)
    sim.script_side = ScriptSide(sim)
    sim.script_side.start(script_sock)
    ports = {"base": base, "rpc": base + 4, "rtde": base + 10, "script": base + 2}
    print(dumps(ports), flush=True)
    log("serving robot %s on %s: JSON-RPC %d, real-time %d, script %d; Ctrl-C ends" % (
        sim.robot.answer("getRobotNames", None)[0], host, ports["rpc"], ports["rtde"],
        ports["script"]))

    signal.sigwait(stops)
    log("stopped")
    os._exit(0)  # the listener and connection threads end with the process


def main():
    if "--serve" in sys.argv[1:]:
        serve(sys.argv[1:])
        return
    args = set(sys.argv[1:])
    sim = Sim()
    ports = {}
    if "--base-port" in args:
        base, rpc, rtde_sock = base_port_listeners()
        ports["base"] = base
        table = {"protocol": "rtde", "version": 2, "input": {"a": 0},
                 "output": {n: i for i, n in enumerate(SERVICE_TABLE_OUTPUTS)}}
    else:
        rpc, rtde_sock, table = listener_on(0), None, None
    if "--no-rpc" not in args:
        rpc.listen(16)
        threading.Thread(target=sim.serve_rpc, args=(rpc,), daemon=True).start()
        ports["rpc"] = rpc.getsockname()[1]
    else:
        rpc.close()
        ports["rpc"] = ports["base"] + 4 if "base" in ports else 0

    if "--no-rtde" not in args:
        sim.rtde = rtde_side.RtdeSide(sim, rtde_sock, table)
        ports["rtde"] = sim.rtde.port
    else:
        if rtde_sock is not None:
            rtde_sock.close()
        sim.rtde = None
        ports["rtde"] = ports["base"] + 10 if "base" in ports else 0

    sim.script_side = ScriptSide(sim)
    ports["script"] = sim.script_side.start()

    out = sys.stdout
    out.write(dumps(ports) + "\n")
    out.flush()

    stdin = sys.stdin.buffer
    while True:
        line = stdin.readline()
        if not line:
            os._exit(0)  # the test process is gone: end now, whatever threads remain
        line = line.strip()
        if not line:
            continue
        try:
            reply = sim.command(json.loads(line))
        except Exception as e:  # a bad command must not kill the simulator
            reply = {"ok": False, "error": "%s: %s" % (type(e).__name__, e)}
        out.write(dumps(reply) + "\n")
        out.flush()


if __name__ == "__main__":
    main()
