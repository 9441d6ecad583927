"""Motion side of the controller simulator: a model of the robot's current
joints that accepted moves update, and a real-time push tied to a request.

Commands (field "cmd"):
  motion   q:[..], mode, polls, stall_fraction, line_q   turn the model on (or
           reconfigure it) with the current joints q; every field optional
           once it is on
  motion   off: true                    turn the model off
  motion_state                          -> {"q": current, "target": .., "polls": n}
           (n: getJointPositions answered by the model since the last move)

While the model is on, "<robot>.RobotState.getJointPositions" without a
scripted or default action answers the model's current joints. A move is
accepted when its action answers the result 0: "<robot>.MotionControl.moveJoint"
heads for its "q", "<robot>.MotionControl.moveLine" for line_q (no line_q: the
joints stay). How the joints get there (mode):
  arrive   at once (the default)
  polls    linearly over `polls` joint reads; the polls-th read answers the
           target exactly
  stall    at once to stall_fraction (default 0.5) of the way, then never
           further: a robot that stopped short

Action field (any method):
  rtde_push: {topic, values[, all]}     before the reply, push these values on
                                        the real-time topic (as the rtde_push
                                        command does), e.g. a controller
                                        message on "R1_message"
"""

import sys
import threading


def _lerp(a, b, f):
    return [x + (y - x) * f for x, y in zip(a, b)]


class MotionSide:
    def __init__(self, sim):
        self.sim = sim
        self.lock = threading.Lock()
        self.on = False
        self.q = [0.0] * 6
        self.start = list(self.q)
        self.target = list(self.q)
        self.mode = "arrive"
        self.polls = 1
        self.stall_fraction = 0.5
        self.line_q = None
        self.answered = 0

    # ---- control channel -------------------------------------------------
    def command(self, cmd):
        name = cmd.get("cmd")
        if name == "motion":
            with self.lock:
                if cmd.get("off"):
                    self.on = False
                    return {"ok": True}
                mode = cmd.get("mode", self.mode)
                if mode not in ("arrive", "polls", "stall"):
                    return {"ok": False, "error": "unknown mode %r" % (mode,)}
                self.on = True
                self.mode = mode
                self.polls = max(1, int(cmd.get("polls", self.polls)))
                self.stall_fraction = float(cmd.get("stall_fraction", self.stall_fraction))
                if "line_q" in cmd:
                    self.line_q = cmd["line_q"]
                if "q" in cmd:
                    self.q = [float(v) for v in cmd["q"]]
                    self.start = list(self.q)
                    self.target = list(self.q)
                    self.answered = 0
            return {"ok": True}
        if name == "motion_state":
            with self.lock:
                return {"ok": True, "q": self.q, "target": self.target, "polls": self.answered}
        return None

    # ---- requests --------------------------------------------------------
    def answer(self, method):
        """The model's action for a method without a scripted or default
        action, or None."""
        if not isinstance(method, str) or not method.endswith(".RobotState.getJointPositions"):
            return None
        with self.lock:
            if not self.on:
                return None
            self.answered += 1
            if self.mode == "polls" and self.q != self.target:
                if self.answered >= self.polls:
                    self.q = list(self.target)
                else:
                    self.q = _lerp(self.start, self.target, self.answered / self.polls)
            return {"result": list(self.q)}

    def observe(self, method, req, action):
        """Called with every request and the action chosen for it, before
        the reply goes out."""
        push = action.get("rtde_push")
        if push is not None and self.sim.rtde is not None:
            reply = self.sim.rtde.command(dict(push, cmd="rtde_push"))
            if not reply.get("ok"):
                print("sim: rtde_push failed:", reply, file=sys.stderr, flush=True)
        if not isinstance(method, str) or action.get("result") != 0 or "error" in action:
            return
        if "raw" in action or "raw_hex" in action or action.get("after"):
            return
        with self.lock:
            if not self.on:
                return
            if method.endswith(".MotionControl.moveJoint"):
                params = req.get("params") if isinstance(req, dict) else None
                q = params.get("q") if isinstance(params, dict) else None
                if not isinstance(q, list):
                    return
                self._head_for([float(v) for v in q])
            elif method.endswith(".MotionControl.moveLine") and self.line_q is not None:
                self._head_for([float(v) for v in self.line_q])

    def _head_for(self, target):
        self.start = list(self.q)
        self.target = target
        self.answered = 0
        if self.mode == "arrive":
            self.q = list(target)
        elif self.mode == "stall":
            self.q = _lerp(self.start, target, self.stall_fraction)
