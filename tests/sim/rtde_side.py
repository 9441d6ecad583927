"""Real-time (RTDE) side of the controller simulator.

Written from the wire format alone. On accept it sends the connection table
(a JSON object followed by "\n\n"), then reads the client's bytes: type-0
"SOF" frames whose payload is one CBOR item (decoded with cbor2), and the raw
keep-alive "__ping__\\0", which is recorded apart. Connections share the
simulator's connection ids and events, so its send/close/rst commands act on
them by id.

Commands (field "cmd"):
  rtde_table  [table] [text] [omit:[keys]] [chunks:k] [pause_ms] [delay_ms]
              [never] [extra_hex]       how later connections get their table
                                         (text: sent as is, e.g. invalid JSON;
                                         extra_hex: bytes in the same write)
  rtde_frames [conn] [chanel]            decoded frames of the client
  rtde_pings  [conn]                     keep-alive times (s since accept)
  rtde_bytes  [conn]                     every read: {t, hex}
  rtde_stats  [conn]                     {frames, pings, dropped} counts
  rtde_wait_frames n [timeout_ms] [chanel]  wait until n frames were decoded
  rtde_packet value [conn]               send cbor2(value) in a type-0 frame
  rtde_json   text [conn]                send the text in a type-0 frame
  rtde_frame  type, hex [conn]           send a frame of any type and payload
  rtde_raw    hex [chunk] [pause_ms] [conn]  send raw bytes in pieces
  rtde_stream chanel, hz, count, value [conn]  send count packets [chanel]+value
                                         at hz in the background
  rtde_stop_streams [conn]               stop every background sender
  rtde_autostream on                     whether later topic requests start the
                                         periodic sender (default true)
  rtde_push   topic, values [all] [conn] send [chanel] + values on the chanel
                                         the client asked for with a topic whose
                                         first segment is `topic` (the latest
                                         one; all: every such chanel)

Control chanel 100: the packet [100, recipe] with "to_server" false and a
frequency above 0 starts a periodic sender of the recipe's segments on its
chanel (values by name: a float, six doubles, a string, or a list of message
objects for names ending "_message"); frequency 0 stops it. With "to_server"
true the chanel's later packets are recorded with the Python types of their
values ("types" of each frame).
"""

import io
import json
import socket
import struct
import threading
import time

import cbor2

PING = b"__ping__\x00"

DEFAULT_TABLE = {
    "protocol": "rtde",
    "version": 2,
    "input": {"a": 0, "b": 1, "c": 2, "speed_slider": 3, "input_double": 4, "input_text": 5},
    "output": {
        "a": 0, "b": 1, "c": 2, "speed_fraction": 3, "R1_message": 4, "R1_actual_q": 5,
        "R1_actual_qd": 6, "R1_actual_current": 7, "R1_target_q": 8, "R1_actual_TCP_pose": 9,
        "R1_target_TCP_pose": 10, "R1_actual_TCP_speed": 11, "R1_robot_mode": 12,
        "R1_safety_mode": 13, "runtime_state": 14,
    },
}

STRING_VALUES = {"R1_robot_mode": "Running", "R1_safety_mode": "Normal",
                 "runtime_state": "Running"}
FLOAT_NAMES = {"a", "b", "c", "speed_fraction"}


def value_of(name, n):
    """The n-th generated value of a segment."""
    if name.endswith("_message"):
        return [{"timestamp": 1700000000000 + n, "level": "INFO", "code": 0,
                 "source": "sim", "args": [str(n)]}]
    if name in STRING_VALUES:
        return STRING_VALUES[name]
    if name in FLOAT_NAMES:
        return n * 0.5
    return [n + i * 0.25 for i in range(6)]


def type_names(value):
    if isinstance(value, list):
        return [type(v).__name__ for v in value]
    return type(value).__name__


class Conn:
    def __init__(self, cid, sock):
        self.cid = cid
        self.sock = sock
        self.t0 = time.monotonic()
        self.write_lock = threading.Lock()
        self.reads = []
        self.frames = []
        self.pings = []
        self.dropped = 0
        self.buf = bytearray()
        self.senders = {}  # chanel -> threading.Event (set: stop)
        self.recorded = set()  # to_server chanels whose packets are typed
        self.topics = []  # (chanel, segments) of the client's output topics, in order

    def write(self, data, chunk=None, pause_ms=0):
        with self.write_lock:
            if not chunk:
                self.sock.sendall(data)
                return
            for i in range(0, len(data), chunk):
                self.sock.sendall(data[i:i + chunk])
                if pause_ms and i + chunk < len(data):
                    time.sleep(pause_ms / 1000.0)

    def stop_senders(self):
        for ev in self.senders.values():
            ev.set()
        self.senders.clear()


def frame0(payload):
    return b"SOF\x00" + struct.pack(">H", len(payload)) + payload


class RtdeSide:
    def __init__(self, sim, listener=None, table=None, values=None):
        self.sim = sim
        self.values = values or value_of  # (segment name, packet number) -> value
        self.lock = sim.lock  # one condition for the whole simulator
        self.conns = {}
        self.table_cfg = {"table": table} if table else {}
        self.autostream = True
        if listener is None:
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind(("127.0.0.1", 0))
        self.listener = listener
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    # ---- connections ---------------------------------------------------
    def serve(self):
        while True:
            sock, _ = self.listener.accept()
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                cid = self.sim.next_conn
                self.sim.next_conn += 1
                self.sim.conns[cid] = sock
                self.sim.conn_sides[cid] = "rtde"
                conn = Conn(cid, sock)
                self.conns[cid] = conn
                self.sim.events.append({"conn": cid, "event": "open", "side": "rtde"})
                self.lock.notify_all()
                cfg = dict(self.table_cfg)
                # Known to the simulator's rst command, which waits for it
                # to let the socket go (only then does the reset go out).
                thread = threading.Thread(target=self.run_conn, args=(conn, cfg), daemon=True)
                self.sim.conn_threads[cid] = thread
                # Started before the lock lets anyone see the connection: an
                # rst command right after the "open" event joins it.
                thread.start()

    def table_bytes(self, cfg):
        if "text" in cfg:
            data = cfg["text"].encode()
        else:
            table = dict(cfg.get("table", DEFAULT_TABLE))
            for key in cfg.get("omit", []):
                table.pop(key, None)
            data = json.dumps(table, indent=1).encode() + b"\n\n"
        return data + bytes.fromhex(cfg.get("extra_hex", ""))

    def run_conn(self, conn, cfg):
        try:
            if not cfg.get("never"):
                if cfg.get("delay_ms"):
                    time.sleep(cfg["delay_ms"] / 1000.0)
                data = self.table_bytes(cfg)
                chunks = cfg.get("chunks")
                size = -(-len(data) // chunks) if chunks else None
                conn.write(data, size, cfg.get("pause_ms", 0))
            while True:
                data = conn.sock.recv(65536)
                if not data:
                    break
                self.received(conn, data)
        except OSError:
            pass
        finally:
            conn.stop_senders()
            self.sim.closed(conn.cid)
            try:
                conn.sock.close()
            except OSError:
                pass

    def received(self, conn, data):
        now = time.monotonic() - conn.t0
        done = []
        with self.lock:
            conn.reads.append({"t": now, "hex": data.hex()})
            conn.buf += data
            buf = conn.buf
            while buf:
                if buf.startswith(PING):
                    conn.pings.append(now)
                    del buf[:len(PING)]
                    continue
                if not buf.startswith(b"SOF\x00"):
                    if PING.startswith(bytes(buf)) or b"SOF\x00".startswith(bytes(buf)):
                        break  # the start of a ping or a frame
                    conn.dropped += 1
                    del buf[:1]
                    continue
                if len(buf) < 6:
                    break
                (n,) = struct.unpack(">H", bytes(buf[4:6]))
                if len(buf) < 6 + n:
                    break
                payload = bytes(buf[6:6 + n])
                del buf[:6 + n]
                done.append(self.decode(conn, now, payload))
        # Topic requests take effect before their frames show, so a test that
        # waited for a request's frame sees its sender started or stopped.
        for f in done:
            self.control(conn, f)
        with self.lock:
            conn.frames.extend(done)
            self.lock.notify_all()

    @staticmethod
    def decode(conn, now, payload):
        rec = {"t": now, "payload_hex": payload.hex(), "value": None}
        try:
            dec = cbor2.CBORDecoder(io.BytesIO(payload))
            value = dec.decode()
            if dec.fp.tell() != len(payload):
                raise ValueError("bytes after the CBOR item")
            json.dumps(value)  # must travel back as JSON
            rec["value"] = value
            rec["types"] = type_names(value)
        except Exception as e:  # recorded, never fatal
            rec["error"] = "%s: %s" % (type(e).__name__, e)
        return rec

    def control(self, conn, f):
        v = f.get("value")
        if not (isinstance(v, list) and len(v) == 2 and v[0] == 100 and isinstance(v[1], dict)):
            return
        r = v[1]
        ch, freq = r.get("chanel"), r.get("frequency", 0)
        if r.get("to_server"):
            with self.lock:
                if freq:
                    conn.recorded.add(ch)
                else:
                    conn.recorded.discard(ch)
            return
        with self.lock:
            old = conn.senders.pop(ch, None)
            conn.topics = [t for t in conn.topics if t[0] != ch]
            if freq and freq > 0:
                conn.topics.append((ch, list(r.get("segments", []))))
            autostream = self.autostream
        if old:
            old.set()
        if freq and freq > 0 and autostream:
            stop = threading.Event()
            with self.lock:
                conn.senders[ch] = stop
            segs = list(r.get("segments", []))
            threading.Thread(target=self.sender, daemon=True,
                             args=(conn, stop, min(float(freq), 1000.0), None,
                                   lambda n: [ch] + [self.values(s, n) for s in segs])).start()

    def sender(self, conn, stop, hz, count, make):
        period = 1.0 / hz
        start = time.monotonic()
        n = 0
        while not stop.is_set() and (count is None or n < count):
            try:
                conn.write(frame0(cbor2.dumps(make(n))))
            except OSError:
                return
            n += 1
            delay = start + n * period - time.monotonic()
            if delay > 0:
                stop.wait(delay)

    # ---- control channel -----------------------------------------------
    def pick(self, cmd):
        with self.lock:
            cid = cmd.get("conn") or (max(self.conns) if self.conns else None)
            return self.conns.get(cid)

    def command(self, cmd):
        name = cmd["cmd"]
        if name == "rtde_table":
            with self.lock:
                self.table_cfg = {k: v for k, v in cmd.items() if k != "cmd"}
            return {"ok": True}
        if name == "rtde_autostream":
            with self.lock:
                self.autostream = bool(cmd["on"])
            return {"ok": True}
        conn = self.pick(cmd)
        if conn is None:
            return {"ok": False, "error": "no rtde connection"}
        if name == "rtde_push":
            with self.lock:
                chanels = [ch for ch, segs in conn.topics if segs[:1] == [cmd["topic"]]]
            if not chanels:
                return {"ok": False, "error": "no topic %r" % (cmd["topic"],)}
            if not cmd.get("all"):
                chanels = chanels[-1:]
            for ch in chanels:
                conn.write(frame0(cbor2.dumps([ch] + list(cmd["values"]))))
            return {"ok": True, "chanels": chanels}
        if name == "rtde_frames":
            with self.lock:
                frames = [f for f in conn.frames if "chanel" not in cmd or (
                    isinstance(f["value"], list) and f["value"][:1] == [cmd["chanel"]])]
            return {"ok": True, "frames": frames}
        if name == "rtde_pings":
            with self.lock:
                return {"ok": True, "pings": list(conn.pings)}
        if name == "rtde_bytes":
            with self.lock:
                return {"ok": True, "reads": list(conn.reads)}
        if name == "rtde_stats":
            with self.lock:
                return {"ok": True, "frames": len(conn.frames), "pings": len(conn.pings),
                        "dropped": conn.dropped, "pending": len(conn.buf)}
        if name == "rtde_wait_frames":
            deadline = time.monotonic() + cmd.get("timeout_ms", 5000) / 1000.0
            want = cmd.get("chanel")

            def count():
                return sum(1 for f in conn.frames if want is None or (
                    isinstance(f["value"], list) and f["value"][:1] == [want]))
            with self.lock:
                while count() < cmd["n"]:
                    left = deadline - time.monotonic()
                    if left <= 0:
                        return {"ok": False, "error": "timeout", "frames": count()}
                    self.lock.wait(left)
            return {"ok": True}
        if name == "rtde_packet":
            conn.write(frame0(cbor2.dumps(cmd["value"])))
            return {"ok": True}
        if name == "rtde_json":
            conn.write(frame0(cmd["text"].encode()))
            return {"ok": True}
        if name == "rtde_frame":
            payload = bytes.fromhex(cmd.get("hex", ""))
            t = cmd["type"]
            if t == 0:
                data = frame0(payload)
            elif t == 1:
                data = b"SOF\x01" + struct.pack(">I", len(payload)) + payload
            else:
                data = b"SOF" + bytes([t]) + payload
            conn.write(data)
            return {"ok": True}
        if name == "rtde_raw":
            conn.write(bytes.fromhex(cmd["hex"]), cmd.get("chunk"), cmd.get("pause_ms", 0))
            return {"ok": True}
        if name == "rtde_stream":
            stop = threading.Event()
            ch, value = cmd["chanel"], cmd.get("value", [])
            with self.lock:
                conn.senders[("stream", ch, time.monotonic())] = stop
            threading.Thread(target=self.sender, daemon=True,
                             args=(conn, stop, float(cmd["hz"]), cmd.get("count"),
                                   lambda n: [ch] + value)).start()
            return {"ok": True}
        if name == "rtde_stop_streams":
            with self.lock:
                conn.stop_senders()
            return {"ok": True}
        return {"ok": False, "error": "unknown command: %r" % (name,)}
