"""Script-channel listener of the controller simulator.

Written from the wire format alone: the client sends script texts, each
ended by "\\r\\n\\r\\n"; the server sends batches of JSON object texts separated
by white space, the batch ended by "\\r\\n\\r\\n". The listener sends nothing
unasked. Its connections live in the simulator's connection table (same id
counter, same "events"), so the simulator's `send`, `close` and `rst`
commands act on them by id.

Commands (field "cmd"), answered through Sim.command:
  script_received [conn]                 raw bytes per connection [{conn, hex}] and
                                         the scripts split at "\\r\\n\\r\\n" [{conn, hex}]
  wait_scripts n, timeout_ms             wait until n scripts were received
  wait_script_conns n, timeout_ms        wait until n connections were accepted
  script_batch events:[text..] [, sep: " "] [, conn]
                                         send the texts joined by sep (default
                                         "\\n") and ended by "\\r\\n\\r\\n"
  script_raw hex [, chunk, chunk_pause_ms] [, conn]
                                         send raw bytes, in chunks with pauses
  script_stream events:[text..] [, interval_ms] [, conn]
                                         send that batch every interval_ms
                                         (default 1) in the background until
                                         the connection closes
"""

import socket
import threading
import time

TERMINATOR = b"\r\n\r\n"


class ScriptSide:
    def __init__(self, sim):
        self.sim = sim
        self.raw = {}  # conn -> bytearray of every byte received
        self.pending = {}  # conn -> bytes after the last terminator
        self.scripts = []  # {conn, hex}

    def start(self, listener=None):
        """Opens the listener (or listens on the given bound socket); returns
        its port."""
        if listener is None:
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        threading.Thread(target=self.serve, args=(listener,), daemon=True).start()
        return listener.getsockname()[1]

    def serve(self, listener):
        self.sim.accept_conns(listener, self.receive, "script", channel="script")

    def receive(self, cid, sock):
        sim = self.sim
        with sim.lock:
            self.raw[cid] = bytearray()
            self.pending[cid] = b""
            sim.lock.notify_all()
        try:
            while True:
                data = sock.recv(65536)
                if not data:
                    break
                with sim.lock:
                    self.raw[cid] += data
                    buf = self.pending[cid] + data
                    while True:
                        at = buf.find(TERMINATOR)
                        if at < 0:
                            break
                        self.scripts.append({"conn": cid, "hex": buf[:at].hex()})
                        buf = buf[at + len(TERMINATOR):]
                    self.pending[cid] = buf
                    sim.lock.notify_all()
        except OSError:
            pass
        finally:
            sim.closed(cid)
            try:
                sock.close()
            except OSError:
                pass

    def command(self, cmd):
        """The reply to a script command, or None when cmd is not one."""
        name = cmd.get("cmd")
        if name == "script_received":
            with self.sim.lock:
                want = cmd.get("conn")
                raw = [{"conn": c, "hex": bytes(self.raw[c]).hex()} for c in sorted(self.raw)
                       if want is None or c == want]
                scripts = [s for s in self.scripts if want is None or s["conn"] == want]
            return {"ok": True, "raw": raw, "scripts": scripts}
        if name == "wait_scripts":
            return {"ok": self.sim.wait_for(self.scripts, cmd["n"], cmd.get("timeout_ms", 5000))}
        if name == "wait_script_conns":
            return {"ok": self.sim.wait_for(self.raw, cmd["n"], cmd.get("timeout_ms", 5000))}
        if name == "script_stream":
            cid, sock = self.pick(cmd)
            if sock is None:
                return {"ok": False, "error": "no script connection"}
            data = "\n".join(cmd["events"]).encode() + TERMINATOR
            threading.Thread(target=self.stream, daemon=True,
                             args=(sock, data, cmd.get("interval_ms", 1) / 1000.0)).start()
            return {"ok": True}
        if name in ("script_batch", "script_raw"):
            cid, sock = self.pick(cmd)
            if sock is None:
                return {"ok": False, "error": "no script connection"}
            if name == "script_batch":
                sep = cmd.get("sep", "\n")
                data = (sep.join(cmd["events"])).encode() + TERMINATOR
            else:
                data = bytes.fromhex(cmd["hex"])
            chunk = cmd.get("chunk") or len(data) or 1
            pause = cmd.get("chunk_pause_ms", 0) / 1000.0
            for i in range(0, len(data), chunk):
                sock.sendall(data[i:i + chunk])
                if pause and i + chunk < len(data):
                    time.sleep(pause)
            return {"ok": True}
        return None

    @staticmethod
    def stream(sock, data, interval):
        try:
            while True:
                sock.sendall(data)
                time.sleep(interval)
        except OSError:
            pass

    def pick(self, cmd):
        """The given connection, else the latest script connection."""
        with self.sim.lock:
            cid = cmd.get("conn")
            if cid is None:
                open_ids = [c for c in self.sim.conns if c in self.raw]
                cid = max(open_ids) if open_ids else None
            return cid, self.sim.conns.get(cid)
