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
