"""Python programs run in a child interpreter under a hard time limit, so a
deadlock, a hang at exit or an abort fails its test instead of taking pytest
down with it. The child inherits the environment (the ASan run's preload
included) and imports the module from MODULE_DIR."""

import os
import select
import subprocess
import sys
import textwrap
import threading
import time

from conftest import MODULE_DIR

# Python's own SIGINT handler, set again: a test command started as a
# background job (nohup, or & in a script) passes SIGINT on ignored, and
# Python then installs none, so Ctrl-C would never reach the child.
PRELUDE = """
import signal, sys, threading, time
signal.signal(signal.SIGINT, signal.default_int_handler)
sys.path.insert(0, %r)
import zudiro_rur as z
""" % MODULE_DIR

# What an abort at exit writes (an unwinding met by a destructor or a
# catch-all, an exception leaving a thread), and what the sanitizers write
# on the instrumented tree (a report need not change the exit status).
ABORT_TEXTS = ("terminate called", "exception not rethrown", "Fatal Python error",
               "runtime error:", "ERROR: AddressSanitizer")


def source(body):
    return PRELUDE + textwrap.dedent(body)


def run(body, timeout=30):
    """Runs the program to its end; (exit status, stdout, stderr)."""
    proc = subprocess.run([sys.executable, "-c", source(body)], capture_output=True,
                          timeout=timeout, env=dict(os.environ))
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


class Child:
    """A running program that talks to the test line by line."""

    def __init__(self, body):
        self.proc = subprocess.Popen([sys.executable, "-c", source(body)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=dict(os.environ))
        # Drained all along: a full pipe would stall the child's log records.
        self.err = []
        self.drain = threading.Thread(target=lambda: self.err.append(self.proc.stderr.read()))
        self.drain.start()

    def line(self, timeout=30.0):
        """The child's next output line; the child is killed when none comes
        in time."""
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        text = self.proc.stdout.readline().decode() if ready else ""
        if not text:
            self.kill()
            raise AssertionError("child: no line within %.0f s; stderr: %s" % (
                timeout, self.stderr()[-2000:]))
        return text.split()

    def send(self, text="go"):
        self.proc.stdin.write((text + "\n").encode())
        self.proc.stdin.flush()

    def finish(self, timeout=10.0):
        """(exit status, stderr) once the child has ended; killed after
        `timeout` seconds."""
        deadline = time.monotonic() + timeout
        try:
            self.proc.stdin.close()
            self.proc.wait(max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("child: still running after %.0f s" % timeout)
        self.proc.stdout.close()
        return self.proc.returncode, self.stderr()

    def kill(self):
        self.proc.kill()
        self.proc.wait()

    def stderr(self):
        self.drain.join()
        return b"".join(self.err).decode(errors="replace")
