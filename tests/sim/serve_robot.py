"""The robot of the simulator's serve mode (controller_sim.py --serve).

One six-joint arm named "rob1", powered on and running, standing at a home
pose. What it answers without any scripting:

  SystemInfo.getInterfaceVersionCode   22003 (0.22.3)
  Math.rpyToQuaternion                 the quaternion w, x, y, z of "rpy"
  getRobotNames                        ["rob1"]
  RuntimeMachine.getStatus             "Stopped" (no program runs)
  rob1.RobotState.*                    joints, speeds, tool pose (forward
                                       kinematics of the joints), robot and
                                       safety mode, power, currents, the arm's
                                       current, voltage and control-box
                                       temperature, firmware and hardware
                                       versions and the like
  rob1.RobotManage.poweron/startup/poweroff   change mode and power
  rob1.RobotManage.isSimulationEnabled/setSim  false until set
  rob1.RobotConfig.getCollisionLevel/setCollisionLevel  6 until set
  rob1.RobotConfig.getRobotType/getRobotSubType  "vorn_q6", "sim"
  rob1.IoControl.getToolVoltageOutputDomain/setToolVoltageOutputDomain
                                       0 (tool supply off) until set to 0, 12
                                       or 24
  rob1.MotionControl.moveJoint         0, and the joints travel to "q" at the
                                       speed "v" (rad/s, at most 3.0; a smaller
                                       speed than 0.01 counts as 1.0); 1 (bad
                                       state) while the robot is not running,
                                       5 (invalid argument) for a "q" that is
                                       not six numbers
  rob1.MotionControl.moveLine          0; the joints stay where they are
  rob1.MotionControl.stopJoint/stopLine  0, the joints stop where they are
  rob1.MotionControl.getExecId         the move's id while it runs, else -1
  rob1.RobotAlgorithm.forwardKinematics  [pose, 0]
  rob1.RobotConfig.getTcpOffset        six zeros (no tool)

The real-time channel sends the same joints, speeds and tool pose under the
names "R1_actual_q", "R1_target_q", "R1_actual_qd", "R1_actual_TCP_pose" and
the others of its table; "R1_message" carries no messages. Anything else is
answered -32601 "Method not found" and named once on stderr.
"""

import math
import sys
import threading
import time

ROBOT = "rob1"
# The tool points down, 0.49 m above the base and 0.49 m in front of it.
HOME = [0.0, -1.5708, 1.5708, -1.5708, -1.5708, 0.0]

# Denavit-Hartenberg parameters of a 6-axis arm of about 0.9 m reach.
DH_D = [0.1625, 0.0, 0.0, 0.1333, 0.0997, 0.0996]
DH_A = [0.0, -0.425, -0.3922, 0.0, 0.0, 0.0]
DH_ALPHA = [math.pi / 2, 0.0, 0.0, math.pi / 2, -math.pi / 2, 0.0]

MODE_CODES = {"PowerOff": 3, "PowerOn": 4, "Idle": 5, "Running": 8}


def _matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def forward_kinematics(q):
    """Pose x, y, z, rx, ry, rz (rotation Rz(rz)*Ry(ry)*Rx(rx)) of the tool flange."""
    t = [[1.0 if i == j else 0.0 for j in range(4)] for i in range(4)]
    for i in range(6):
        ct, st = math.cos(q[i]), math.sin(q[i])
        ca, sa = math.cos(DH_ALPHA[i]), math.sin(DH_ALPHA[i])
        t = _matmul(t, [[ct, -st * ca, st * sa, DH_A[i] * ct],
                        [st, ct * ca, -ct * sa, DH_A[i] * st],
                        [0.0, sa, ca, DH_D[i]],
                        [0.0, 0.0, 0.0, 1.0]])
    ry = math.atan2(-t[2][0], math.hypot(t[0][0], t[1][0]))
    rz = math.atan2(t[1][0], t[0][0])
    rx = math.atan2(t[2][1], t[2][2])
    return [t[0][3], t[1][3], t[2][3], rx, ry, rz]


def rpy_to_quaternion(rpy):
    """Quaternion w, x, y, z of the rotation Rz(rz)*Ry(ry)*Rx(rx)."""
    cr, sr = math.cos(rpy[0] / 2), math.sin(rpy[0] / 2)
    cp, sp = math.cos(rpy[1] / 2), math.sin(rpy[1] / 2)
    cy, sy = math.cos(rpy[2] / 2), math.sin(rpy[2] / 2)
    return [cr * cp * cy + sr * sp * sy, sr * cp * cy - cr * sp * sy,
            cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy]


class Robot:
    """Joint motion in time: a move goes from where the joints are to its
    target in a straight line in joint space, smoothed at both ends."""

    def __init__(self):
        self.lock = threading.Lock()
        self.mode = "Running"
        self.start_q = list(HOME)
        self.target = list(HOME)
        self.t0 = 0.0
        self.duration = 0.0
        self.exec_id = 0
        self.unknown = set()
        self.simulation = False
        self.collision_level = 6
        self.tool_voltage = 0

    # ---- motion ----------------------------------------------------------
    def _progress(self, now):
        if self.duration <= 0.0:
            return 1.0
        return min(1.0, max(0.0, (now - self.t0) / self.duration))

    def joints(self, now=None):
        with self.lock:
            return self._joints(time.monotonic() if now is None else now)

    def _joints(self, now):
        s = self._progress(now)
        if s >= 1.0:
            return list(self.target)
        f = s * s * (3.0 - 2.0 * s)
        return [a + (b - a) * f for a, b in zip(self.start_q, self.target)]

    def speeds(self):
        with self.lock:
            now = time.monotonic()
            s = self._progress(now)
            if s >= 1.0 or self.duration <= 0.0:
                return [0.0] * 6
            df = 6.0 * s * (1.0 - s) / self.duration
            return [(b - a) * df for a, b in zip(self.start_q, self.target)]

    def moving(self):
        with self.lock:
            return self._progress(time.monotonic()) < 1.0

    def move_joint(self, q, v):
        with self.lock:
            if self.mode != "Running":
                return 1
            now = time.monotonic()
            start = self._joints(now)
            target = [float(x) for x in q]
            speed = v if v >= 0.01 else 1.0
            speed = min(speed, 3.0)
            travel = max(abs(b - a) for a, b in zip(start, target))
            if not math.isfinite(travel):
                return 5  # no joint gets there: invalid argument
            self.start_q, self.target = start, target
            # The smoothed profile peaks at 1.5 times the mean speed.
            self.duration = 1.5 * travel / speed
            self.t0 = now
            self.exec_id += 1
            return 0

    def stop(self):
        with self.lock:
            now = time.monotonic()
            self.start_q = self._joints(now)
            self.target = list(self.start_q)
            self.duration = 0.0
            return 0

    def set_mode(self, mode):
        with self.lock:
            self.mode = mode
        if mode != "Running":
            self.stop()
        return 0

    # ---- the remote API --------------------------------------------------
    def answer(self, method, params):
        """The result for a method, or None when the robot has no answer."""
        if method == "SystemInfo.getInterfaceVersionCode":
            return 22003
        if method == "getRobotNames":
            return [ROBOT]
        if method == "RuntimeMachine.getStatus":
            return "Stopped"
        if method == "Math.rpyToQuaternion":
            rpy = params.get("rpy") if isinstance(params, dict) else None
            if isinstance(rpy, list) and len(rpy) == 3:
                return rpy_to_quaternion([float(v) for v in rpy])
            return None
        prefix = ROBOT + "."
        if not isinstance(method, str) or not method.startswith(prefix):
            return None
        if method[len(prefix):] in self.SETTINGS:
            return self._setting(method[len(prefix):], params if isinstance(params, dict) else {})
        iface, _, name = method[len(prefix):].partition(".")
        handler = getattr(self, "_%s_%s" % (iface, name), None)
        if handler is None:
            return None
        return handler(params if isinstance(params, dict) else {})

    def _RobotState_getJointPositions(self, p):
        return self.joints()

    _RobotState_getJointTargetPositions = _RobotState_getJointPositions

    def _RobotState_getJointSpeeds(self, p):
        return self.speeds()

    _RobotState_getJointTargetSpeeds = _RobotState_getJointSpeeds

    def _RobotState_getTcpPose(self, p):
        return forward_kinematics(self.joints())

    _RobotState_getTargetTcpPose = _RobotState_getTcpPose
    _RobotState_getToolPose = _RobotState_getTcpPose

    def _RobotState_getRobotModeType(self, p):
        with self.lock:
            return self.mode

    def _RobotState_getSafetyModeType(self, p):
        return "Normal"

    def _RobotState_isPowerOn(self, p):
        with self.lock:
            return self.mode != "PowerOff"

    def _RobotState_isSteady(self, p):
        return not self.moving()

    def _RobotState_isCollisionOccurred(self, p):
        return False

    def _RobotState_isWithinSafetyLimits(self, p):
        return True

    def _RobotState_getJointTemperatures(self, p):
        return [31.5] * 6

    def _RobotState_getJointVoltages(self, p):
        return [48.0] * 6

    def _RobotState_getJointCurrents(self, p):
        return [0.1] * 6

    _RobotState_getJointTargetCurrents = _RobotState_getJointCurrents

    def _RobotState_getRobotCurrent(self, p):
        return 0.6

    def _RobotState_getRobotVoltage(self, p):
        return 48.0

    def _RobotState_getControlBoxTemperature(self, p):
        return 35.0

    def _RobotState_getJointFirmwareVersions(self, p):
        return [1002003] * 6

    def _RobotState_getJointHardwareVersions(self, p):
        return [1000] * 6

    def _RobotState_getToolFirmwareVersion(self, p):
        return 1002003

    def _RobotState_getToolHardwareVersion(self, p):
        return 1000

    # Settings a getter reads back: (attribute, parameter, accepted value).
    SETTINGS = {
        "RobotManage.isSimulationEnabled": ("simulation", None, None),
        "RobotManage.setSim": ("simulation", "enable", lambda v: isinstance(v, bool)),
        "RobotConfig.getCollisionLevel": ("collision_level", None, None),
        "RobotConfig.setCollisionLevel": (
            "collision_level", "level", lambda v: isinstance(v, int) and not isinstance(v, bool)),
        "IoControl.getToolVoltageOutputDomain": ("tool_voltage", None, None),
        "IoControl.setToolVoltageOutputDomain": (
            "tool_voltage", "domain", lambda v: not isinstance(v, bool) and v in (0, 12, 24)),
    }

    def _setting(self, name, p):
        """A stored setting's value, or the answer to its setter: 0, or 5
        (invalid argument) for a value it does not take."""
        attr, param, accepts = self.SETTINGS[name]
        with self.lock:
            if param is None:
                return getattr(self, attr)
            value = p.get(param)
            if not accepts(value):
                return 5
            setattr(self, attr, value)
            return 0

    def _RobotConfig_getRobotType(self, p):
        return "vorn_q6"

    def _RobotConfig_getRobotSubType(self, p):
        return "sim"

    def _RobotManage_poweron(self, p):
        return self.set_mode("PowerOn")

    def _RobotManage_startup(self, p):
        return self.set_mode("Running")

    def _RobotManage_poweroff(self, p):
        return self.set_mode("PowerOff")

    def _MotionControl_moveJoint(self, p):
        q = p.get("q")
        if not (isinstance(q, list) and len(q) == 6 and all(
                isinstance(x, (int, float)) and not isinstance(x, bool) for x in q)):
            return 5  # invalid argument
        v = p.get("v", 1.0)
        return self.move_joint(q, v if isinstance(v, (int, float)) else 1.0)

    def _MotionControl_moveLine(self, p):
        with self.lock:
            return 0 if self.mode == "Running" else 1

    def _MotionControl_stopJoint(self, p):
        return self.stop()

    _MotionControl_stopLine = _MotionControl_stopJoint

    def _MotionControl_getExecId(self, p):
        with self.lock:
            return self.exec_id if self._progress(time.monotonic()) < 1.0 else -1

    def _RobotConfig_getTcpOffset(self, p):
        return [0.0] * 6

    def _RobotAlgorithm_forwardKinematics(self, p):
        q = p.get("q")
        if not (isinstance(q, list) and len(q) >= 6):
            return [[], -1]
        return [forward_kinematics([float(x) for x in q[:6]]), 0]

    def note_unknown(self, method):
        if method not in self.unknown:
            self.unknown.add(method)
            print("sim: no answer for %s (-32601)" % (method,), file=sys.stderr, flush=True)

    # ---- the real-time channel ------------------------------------------
    def value(self, name, n):
        """The value of a real-time segment."""
        if name.endswith("_message"):
            return []
        if name in ("R1_actual_q", "R1_target_q"):
            return self.joints()
        if name in ("R1_actual_qd", "R1_target_qd"):
            return self.speeds()
        if name in ("R1_actual_TCP_pose", "R1_target_TCP_pose"):
            return forward_kinematics(self.joints())
        if name == "R1_joint_temperatures":
            return [31.5] * 6
        if name == "R1_actual_joint_voltage":
            return [48.0] * 6
        if name in ("R1_actual_current", "R1_target_current"):
            return [0.1] * 6
        if name == "R1_actual_TCP_speed":
            return [0.0] * 6
        if name in ("R1_robot_mode", "runtime_state"):
            with self.lock:
                return self.mode if name == "R1_robot_mode" else "Stopped"
        if name == "R1_safety_mode":
            return "Normal"
        return 0.0


SERVE_TABLE = {
    "protocol": "rtde",
    "version": 2,
    "input": {"speed_slider": 0, "input_double": 1, "input_text": 2},
    "output": {name: i for i, name in enumerate([
        "R1_actual_q", "R1_target_q", "R1_actual_qd", "R1_target_qd", "R1_actual_TCP_pose",
        "R1_target_TCP_pose", "R1_actual_TCP_speed", "R1_actual_current", "R1_target_current",
        "R1_actual_joint_voltage", "R1_joint_temperatures", "R1_robot_mode", "R1_safety_mode",
        "runtime_state", "R1_message", "speed_fraction"])},
}
