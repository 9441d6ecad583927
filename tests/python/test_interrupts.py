"""A KeyboardInterrupt (Ctrl-C) or SystemExit raised inside a Python callable
that the library calls during a bound call, where the library cannot pass it
on (a log handler), is raised in the caller once the call returns; the call
itself runs to its end. A Ctrl-C during a call that fails comes after the
call's own exception. Each case runs in a child interpreter (a
KeyboardInterrupt in pytest's own process would end the session)."""

import inspect
import json
import signal
import textwrap
import time

import pytest

from child import ABORT_TEXTS, Child, run as _run

def _socket_to(port, state):
    """Whether a socket of this host to 127.0.0.1:port is in `state` (the
    hex code of /proc/net/tcp: "02" SYN_SENT, "08" CLOSE_WAIT)."""
    remote = "0100007F:%04X" % port
    with open("/proc/net/tcp") as tcp:
        rows = [row.split() for row in tcp.readlines()[1:]]
    return any(row[2] == remote and row[3] == state for row in rows)


def _eventually(test, seconds=10.0):
    deadline = time.monotonic() + seconds
    while not test():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


# A listener on 127.0.0.1 whose accept queue is full: a connect to it waits
# until the kernel gives up (about 7 s), and the failure's log record is
# written on the caller's thread at the end of the call.
FULL_LISTENER = """
import os, signal, socket
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(0)
port = listener.getsockname()[1]
filler = socket.create_connection(("127.0.0.1", port))  # the one queued connection

""" + inspect.getsource(_socket_to)


@pytest.mark.parametrize("kind", ["RpcClient", "RtdeClient", "ScriptClient"])
def test_ctrl_c_during_a_blocked_connect_with_a_log_handler(kind):
    # SIGINT from another thread once the connect waits for the handshake:
    # the interpreter raises it in the next Python code of the main thread,
    # the log handler of the connect's failure record.
    child = Child(FULL_LISTENER + textwrap.dedent("""
        c = z.%s()
        records = []
        c.setLogHandler(lambda *rec: records.append(rec[3]))

        def interrupt():
            deadline = time.monotonic() + 20
            while not _socket_to(port, "02") and time.monotonic() < deadline:
                time.sleep(0.01)
            os.kill(os.getpid(), signal.SIGINT)

        threading.Thread(target=interrupt, daemon=True).start()
        start = time.monotonic()
        try:
            rc = c.connect("127.0.0.1", port)
            for _ in range(1000):  # time for a late interrupt to arrive
                pass
            print("returned", rc, flush=True)
        except KeyboardInterrupt:
            print("interrupted", time.monotonic() - start < 30, flush=True)
    """ % kind))
    try:
        assert child.line(timeout=40) == ["interrupted", "True"]
        rc, err = child.finish()
    finally:
        child.kill()
    assert rc == 0 and not any(t in err for t in ABORT_TEXTS), err[-2000:]


# The handler raises on the first record of the call on the calling thread;
# the records written after it in the same call still reach the handler, the
# call does all it does, and the exception comes out of it.
CALLS = {
    # client, port name, what runs before, the call, its effect afterwards
    "rpc connect": ("RpcClient", "rpc", "", 'c.connect("127.0.0.1", PORT)', "c.hasConnected()"),
    "rtde login": ("RtdeClient", "rtde", 'c.connect("127.0.0.1", PORT)', 'c.login("u", "p")',
                   "c.hasLogined()"),
    "script login": ("ScriptClient", "script", 'c.connect("127.0.0.1", PORT)', 'c.login("u", "p")',
                     "c.hasLogined()"),
}
RAISES = {
    "SIGINT": ("signal.raise_signal(signal.SIGINT)", "KeyboardInterrupt", "KeyboardInterrupt()"),
    "SystemExit": ("sys.exit(3)", "SystemExit", "SystemExit(3)"),
}


@pytest.mark.parametrize("raising", sorted(RAISES))
@pytest.mark.parametrize("call", sorted(CALLS))
def test_an_exception_of_a_log_handler_that_must_not_be_lost(sim, call, raising):
    kind, port, before, action, effect = CALLS[call]
    statement, caught, shown = RAISES[raising]
    rc, out, err = _run("""
        import json, signal
        PORT = %d
        c = z.%s()
        %s
        records = []

        def handler(level, file, line, message):
            if threading.current_thread() is not threading.main_thread():
                return
            records.append(message)
            if len(records) == 1:
                %s

        c.setLogHandler(handler)
        try:
            %s
            print(json.dumps(["returned"]))
        except %s as e:
            print(json.dumps([repr(e), records, %s]))
    """ % (sim.ports[port], kind, before, statement, action, caught, effect))
    assert rc == 0, err
    result = json.loads(out)
    assert result[0] == shown, (out, err)
    if call == "rpc connect":
        assert [m.split(":")[0] for m in result[1]] == [
            "Connect to 127.0.0.1", "SDK INTERFACE VERSION", "SERVER INTERFACE VERSION"]
    else:
        assert len(result[1]) == 1
    assert result[2] is True


def test_an_interrupt_in_a_handler_while_a_client_is_dropped():
    # No bound call to raise from: it comes right after the statement, the
    # very exception on the main thread, its type on another thread.
    rc, out, err = _run("""
        def handler(level, file, line, message):
            if message == "Script Tcp Client logout":
                raise KeyboardInterrupt("dropped")

        def drop():
            c = z.ScriptClient()
            c.setLogHandler(handler)
            try:
                del c
                for _ in range(1000):
                    pass
                print("none")
            except KeyboardInterrupt as e:
                print(repr(e))

        drop()
        t = threading.Thread(target=drop)
        t.start()
        t.join()
    """)
    assert rc == 0, err
    assert out.split() == ["KeyboardInterrupt('dropped')", "KeyboardInterrupt()"], (out, err)


def test_an_interrupt_in_a_handler_during_a_remote_call(sim):
    # The interface methods keep the interpreter lock during the remote call;
    # a reply in pieces makes the transport write "Read more ..." records on
    # the caller's thread. The interrupt comes right after the call, which
    # ended as usual (the next call finds the connection free).
    sim.set("SystemInfo.getInterfaceVersionCode", {"result": 22003, "chunk": 4, "chunk_pause_ms": 5})
    rc, out, err = _run("""
        import json, signal
        c = z.RpcClient()
        c.setRequestTimeout(5000)
        assert c.connect("127.0.0.1", %d) == 0 and c.login("u", "p") == 0
        records = []

        def handler(level, file, line, message):
            records.append(message)
            if message == "Read more ..." and records.count(message) == 1:
                signal.raise_signal(signal.SIGINT)

        c.setLogHandler(handler)
        info = c.getSystemInfo()
        out = []
        try:
            info.getInterfaceVersionCode()
            for _ in range(1000):
                pass
        except KeyboardInterrupt as e:
            out.append(repr(e))
        out.append(records.count("Read more ...") > 1)
        out.append(info.getInterfaceVersionCode())
        print(json.dumps(out))
    """ % sim.rpc_port)
    assert rc == 0, err
    assert json.loads(out) == ["KeyboardInterrupt()", True, 22003], (out, err)


def test_an_interrupt_in_a_handler_of_a_call_that_raises(sim):
    # The controller dropped the connection; a remote call finds that out
    # (its record gets the interrupt), then fails with its own
    # VornException. The interrupt follows that error.
    child = Child("""
        import json, signal
        c = z.RpcClient()
        assert c.connect("127.0.0.1", %d) == 0 and c.login("u", "p") == 0
        info = c.getSystemInfo()
        print("connected", flush=True)
        sys.stdin.readline()

        def handler(level, file, line, message):
            if message.startswith("Check connection with server FAILED"):
                raise KeyboardInterrupt("found out")

        c.setLogHandler(handler)
        error = interrupt = None
        try:
            try:
                info.getInterfaceVersionCode()
            except z.VornException as e:
                error = e  # no call before the interrupt may come
                for _ in range(1000):
                    pass
        except KeyboardInterrupt as e:
            interrupt = e
        print(json.dumps([str(error), repr(interrupt), interrupt.__context__ is error]))
    """ % sim.rpc_port)
    try:
        assert child.line() == ["connected"]
        sim.command({"cmd": "close"})
        # The connection's end has reached the client's socket.
        assert _eventually(lambda: _socket_to(sim.rpc_port, "08"))
        child.send()
        assert json.loads(" ".join(child.line())) == [
            "getInterfaceVersionCode-RPC request timeout.", "KeyboardInterrupt('found out')", True]
        rc, err = child.finish()
    finally:
        child.kill()
    assert rc == 0 and not any(t in err for t in ABORT_TEXTS), err[-2000:]


def test_ctrl_c_during_a_remote_call_that_fails(sim):
    # The controller never answers: the call raises its VornException at its
    # time-out, and the interrupt comes inside the caller's except block.
    sim.set("rob1.MotionControl.moveLine", {"no_reply": True})
    child = Child("""
        import json
        c = z.RpcClient()
        c.setRequestTimeout(3000)
        assert c.connect("127.0.0.1", %d) == 0 and c.login("u", "p") == 0
        motion = c.getRobotInterface("rob1").getMotionControl()
        print("ready", flush=True)
        sys.stdin.readline()
        error = interrupt = None
        where = []
        try:
            try:
                motion.moveLine([0.0] * 6, 1.0, 1.0, 0.0, 0.0)
                where.append("returned")
            except z.VornException as e:
                error = e
                where.append("except")
                for _ in range(1000):
                    pass
                where.append("except ended")
        except KeyboardInterrupt as e:
            interrupt = e
        print(json.dumps([str(error), repr(interrupt), interrupt.__context__ is error, where]))
    """ % sim.rpc_port)
    try:
        assert child.line() == ["ready"]
        sim.command({"cmd": "clear"})
        child.send()
        assert _eventually(lambda: any(r["method"].endswith("moveLine") for r in sim.requests()))
        child.proc.send_signal(signal.SIGINT)
        assert json.loads(" ".join(child.line())) == [
            "moveLine-RPC request timeout.", "KeyboardInterrupt()", True, ["except"]]
        rc, err = child.finish()
    finally:
        child.kill()
    assert rc == 0 and not any(t in err for t in ABORT_TEXTS), err[-2000:]
