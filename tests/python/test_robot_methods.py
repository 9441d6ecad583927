"""The per-robot classes from Python: the method lists, the argument and
result conversions of their exact native types, failures and lifetimes."""

import gc

import pytest

import zudiro_rur as z
from conftest import logged_in

# Each class's methods in registration order.
METHODS = {
    "RobotInterface": "getRobotConfig getMotionControl getForceControl getIoControl getSyncMove "
    "getRobotAlgorithm getRobotManage getRobotState getTrace",
    "RobotConfig": "getDof getName getCycletime setSlowDownFraction getSlowDownFraction getRobotType "
    "getRobotSubType getControlBoxType getDefaultToolAcc getDefaultToolSpeed getDefaultJointAcc "
    "getDefaultJointSpeed setMountingPose getMountingPose setCollisionLevel getCollisionLevel "
    "setCollisionStopType getCollisionStopType setHomePosition getHomePosition setFreedriveDamp "
    "getFreedriveDamp getTcpForceSensorNames selectTcpForceSensor hasTcpForceSensor setTcpForceOffset "
    "getTcpForceOffset getBaseForceSensorNames selectBaseForceSensor hasBaseForceSensor "
    "setBaseForceOffset getBaseForceOffset setPersistentParameters setKinematicsCompensate "
    "setHardwareCustomParameters getHardwareCustomParameters setRobotZero getKinematicsParam "
    "getKinematicsCompensate getSafetyParametersCheckSum confirmSafetyParameters "
    "calcSafetyParametersCheckSum getJointMaxPositions getJointMinPositions getJointMaxSpeeds "
    "getJointMaxAccelerations getTcpMaxSpeeds getTcpMaxAccelerations toolSpaceInRange setPayload "
    "getPayload getTcpOffset getGravity setGravity setTcpOffset setToolInertial firmwareUpdate "
    "getFirmwareUpdateProcess setTcpForceSensorPose getTcpForceSensorPose",
    "MotionControl": "getEqradius getSpeedFraction setSpeedFraction speedFractionCritical "
    "isSpeedFractionCritical pathOffsetEnable pathOffsetSet pathOffsetDisable jointOffsetEnable "
    "jointOffsetSet jointOffsetDisable getTrajectoryQueueSize getQueueSize getExecId getDuration "
    "getMotionLeftTime getProgress setWorkObjectHold getWorkObjectHold getPauseJointPositions "
    "setServoMode isServoModeEnabled servoJoint followJoint followLine speedJoint resumeSpeedJoint "
    "speedLine resumeSpeedLine moveSpline moveJoint resumeMoveJoint moveLine moveProcess "
    "resumeMoveLine moveCircle setCirclePathMode moveCircle2 pathBufferAlloc pathBufferAppend "
    "pathBufferEval pathBufferValid pathBufferFree pathBufferList movePathBuffer moveIntersection "
    "stopJoint resumeStopJoint stopLine resumeStopLine weaveStart weaveEnd storePath stopMove "
    "startMove clearPath restoPath setFuturePointSamplePeriod getFuturePathPointsJoint "
    "conveyorTrackCircle conveyorTrackLine conveyorTrackStop",
    "ForceControl": "fcEnable fcDisable isFcEnabled setTargetForce setDynamicModel getDynamicModel "
    "setCondForce setCondOrient setCondPlane setCondCylinder setCondSphere setCondTcpSpeed "
    "setCondActive isCondFullfiled setSupvForce setSupvOrient setSupvPosBox setSupvPosCylinder "
    "setSupvPosSphere setSupvReoriSpeed setSupvTcpSpeed setLpFilter resetLpFilter speedChangeTune "
    "speedChangeEnable speedChangeDisable setDamping resetDamping softFloatEnable softFloatDisable "
    "isSoftFloatEnabled",
    "IoControl": "getStandardDigitalInputNum getToolDigitalInputNum getConfigurableDigitalInputNum "
    "getStandardDigitalOutputNum getToolDigitalOutputNum setToolIoInput isToolIoInput "
    "getConfigurableDigitalOutputNum getStandardAnalogInputNum getToolAnalogInputNum "
    "getStandardAnalogOutputNum getToolAnalogOutputNum setDigitalInputActionDefault "
    "setStandardDigitalInputAction setToolDigitalInputAction setConfigurableDigitalInputAction "
    "getStandardDigitalInputAction getToolDigitalInputAction getConfigurableDigitalInputAction "
    "setDigitalOutputRunstateDefault setStandardDigitalOutputRunstate setToolDigitalOutputRunstate "
    "setConfigurableDigitalOutputRunstate getStandardDigitalOutputRunstate "
    "getToolDigitalOutputRunstate getConfigurableDigitalOutputRunstate "
    "setStandardAnalogOutputRunstate setToolAnalogOutputRunstate getStandardAnalogOutputRunstate "
    "getToolAnalogOutputRunstate setStandardAnalogInputDomain setToolAnalogInputDomain "
    "getStandardAnalogInputDomain getToolAnalogInputDomain setStandardAnalogOutputDomain "
    "setToolAnalogOutputDomain setToolVoltageOutputDomain getToolVoltageOutputDomain "
    "getStandardAnalogOutputDomain getToolAnalogOutputDomain setStandardDigitalOutput "
    "setStandardDigitalOutputPulse setToolDigitalOutput setToolDigitalOutputPulse "
    "setConfigurableDigitalOutput setConfigurableDigitalOutputPulse setStandardAnalogOutput "
    "setToolAnalogOutput getStandardDigitalInput getStandardDigitalInputs getToolDigitalInput "
    "getToolDigitalInputs getConfigurableDigitalInput getConfigurableDigitalInputs "
    "getStandardAnalogInput getToolAnalogInput getStandardDigitalOutput getStandardDigitalOutputs "
    "getToolDigitalOutput getToolDigitalOutputs getConfigurableDigitalOutput "
    "getConfigurableDigitalOutputs getStandardAnalogOutput getToolAnalogOutput "
    "getStaticLinkInputNum getStaticLinkOutputNum getStaticLinkInputs getStaticLinkOutputs "
    "hasEncoderSensor setEncDecoderType setEncTickCount getEncDecoderType getEncTickCount "
    "unwindEncDeltaTickCount",
    "SyncMove": "sync syncMoveOn syncMoveSegment syncMoveOff syncMoveUndo waitSyncTasks "
    "isSyncMoveOn syncMoveSuspend syncMoveResume",
    "RobotAlgorithm": "calibrateTcpForceSensor calibrateTcpForceSensor2 payloadIdentify "
    "payloadCalculateFinished getPayloadIdentifyResult generatePayloadIdentifyTraj "
    "payloadIdentifyTrajGenFinished frictionModelIdentify calibWorkpieceCoordinatePara "
    "forwardDynamics forwardKinematics forwardToolKinematics inverseKinematics inverseKinematicsAll "
    "inverseToolKinematics inverseToolKinematicsAll pathMovej pathBlend3Points",
    "RobotManage": "poweron startup poweroff backdrive freedrive setSim setOperationalMode "
    "getOperationalMode getRobotControlMode isSimulationEnabled isFreedriveEnabled "
    "isBackdriveEnabled setUnlockProtectiveStop startRecord stopRecord pauseRecord "
    "restartInterfaceBoard setLinkModeEnable isLinkModeEnabled",
    "RobotState": "getRobotModeType getSafetyModeType isPowerOn isSteady isCollisionOccurred "
    "isWithinSafetyLimits getTcpPose getTargetTcpPose getToolPose getTcpSpeed getTcpForce "
    "getElbowPosistion getElbowVelocity getBaseForce getTcpTargetPose getTcpTargetSpeed "
    "getTcpTargetForce getJointState getJointServoMode getJointPositions getJointSpeeds "
    "getJointAccelerations getJointTorqueSensors getBaseForceSensor getTcpForceSensors "
    "getJointCurrents getJointVoltages getJointTemperatures getJointUniqueIds "
    "getJointFirmwareVersions getJointHardwareVersions getMasterBoardUniqueId "
    "getMasterBoardFirmwareVersion getMasterBoardHardwareVersion getSlaveBoardUniqueId "
    "getSlaveBoardFirmwareVersion getSlaveBoardHardwareVersion getToolUniqueId "
    "getToolFirmwareVersion getToolHardwareVersion getPedestalUniqueId getPedestalFirmwareVersion "
    "getPedestalHardwareVersion getJointTargetPositions getJointTargetSpeeds "
    "getJointTargetAccelerations getJointTargetTorques getJointTargetCurrents "
    "getControlBoxTemperature getControlBoxHumidity getMainVoltage getMainCurrent getRobotVoltage "
    "getRobotCurrent",
    "Trace": "alarm popup textmsg peek",
}
COUNTS = {"RobotInterface": 9, "RobotConfig": 60, "MotionControl": 62, "ForceControl": 31,
          "IoControl": 74, "SyncMove": 9, "RobotAlgorithm": 18, "RobotManage": 19,
          "RobotState": 54, "Trace": 4}
# Interface name -> getter of RobotInterface.
GETTER = {name: "get" + name for name in COUNTS if name != "RobotInterface"}


def _methods(cls):
    return [n for n, v in vars(cls).items() if callable(v) and not n.startswith("__")]


@pytest.mark.parametrize("name", list(METHODS))
def test_each_class_has_exactly_its_methods_in_order(name):
    cls = getattr(z, name)
    assert "__init__" in vars(cls)
    assert _methods(cls) == METHODS[name].split()
    assert len(_methods(cls)) == COUNTS[name]


@pytest.fixture
def rob1(sim):
    """(client, robot interface of "rob1")."""
    c = logged_in(sim)
    return c, c.getRobotInterface("rob1")


def _interface(rob1, name):
    return getattr(rob1[1], GETTER[name])()


def _only_request(sim):
    reqs = sim.requests()
    assert len(reqs) == 1
    return reqs[0]["json"]


POSE = [0.1, 0.2, 0.3, 0.0, 0.0, 0.0]
TF = z.TaskFrameType.POINT_FORCE

# (class, method, arguments, recorded params or an exception type)
CALLS = [
    ("MotionControl", "moveLine", (POSE, 1.2, 0.25, 0.0, 0.0),
     {"pose": POSE, "a": 1.2, "v": 0.25, "blend_radius": 0.0, "duration": 0.0}),
    ("MotionControl", "moveLine", ((1, 2), 1, True, 0, float("inf")),
     {"pose": [1.0, 2.0], "a": 1.0, "v": 1.0, "blend_radius": 0.0, "duration": None}),
    ("MotionControl", "moveLine", ([], 1.0, 1.0, 0.0, 0.0),
     {"pose": [], "a": 1.0, "v": 1.0, "blend_radius": 0.0, "duration": 0.0}),
    ("MotionControl", "moveLine", ("abc", 1.0, 1.0, 0.0, 0.0), TypeError),
    ("MotionControl", "moveLine", (POSE, 1.0, 1.0, 0.0), TypeError),
    ("MotionControl", "setSpeedFraction", (1,), {"fraction": 1.0}),
    ("MotionControl", "setSpeedFraction", ("1",), TypeError),
    ("ForceControl", "setTargetForce", ([0.0] * 6, [1, 1, 0, 0, 0, 0], [0.0] * 6, [0.0] * 6, TF),
     {"feature": [0.0] * 6, "compliance": [True, True, False, False, False, False],
      "wrench": [0.0] * 6, "limits": [0.0] * 6, "type": "POINT_FORCE"}),
    ("ForceControl", "setTargetForce", ([0.0] * 6, [2, 0.0, 0.5], [0.0] * 6, [0.0] * 6, TF),
     {"feature": [0.0] * 6, "compliance": [True, False, True],
      "wrench": [0.0] * 6, "limits": [0.0] * 6, "type": "POINT_FORCE"}),
    ("ForceControl", "setTargetForce", ([0.0] * 6, [2, 0.0, None], [0.0] * 6, [0.0] * 6, TF),
     TypeError),
    ("ForceControl", "setTargetForce", ([0.0] * 6, ["x"], [0.0] * 6, [0.0] * 6, TF), TypeError),
    ("ForceControl", "setTargetForce", ([0.0] * 6, [1], [0.0] * 6, [0.0] * 6, 1), TypeError),
    ("ForceControl", "setSupvPosSphere", (POSE, [1.0, 2.0]), TypeError),
    ("ForceControl", "setSupvPosSphere", (POSE, (1, 2, 3)),
     {"frame": POSE, "sphere": [1.0, 2.0, 3.0]}),
    ("ForceControl", "setSupvPosCylinder", (POSE, [1.0] * 4), TypeError),
    ("ForceControl", "setSupvPosCylinder", (POSE, [1.0] * 5), {"frame": POSE, "cylinder": [1.0] * 5}),
    ("ForceControl", "setSupvPosBox", (POSE, [1.0] * 7), TypeError),
    ("ForceControl", "setSupvPosBox", (POSE, [1.0] * 6), {"frame": POSE, "box": [1.0] * 6}),
    ("SyncMove", "syncMoveOn", ("s", frozenset({"a"})), {"syncident": "s", "taskset": ["a"]}),
    ("SyncMove", "waitSyncTasks", ("s", {"a"}), {"syncident": "s", "taskset": ["a"]}),
    ("SyncMove", "syncMoveOn", ("s", ["a"]), TypeError),
    ("SyncMove", "waitSyncTasks", ("s", ("a",)), TypeError),
    ("Trace", "alarm", (z.TraceLevel.WARNING, 30014, ["3"]),
     {"level": "WARNING", "code": 30014, "args": ["3"]}),
    ("Trace", "alarm", (2, 30014, ["3"]), TypeError),
    ("Trace", "popup", (z.TraceLevel.INFO, b"t", "m", 0),
     {"level": "INFO", "title": "t", "msg": "m", "mode": 0}),
    ("Trace", "peek", (-1, 0), TypeError),
    ("Trace", "peek", (0, -1), TypeError),
    ("Trace", "peek", (2 ** 64 - 1, 0), {"num": 2 ** 64 - 1, "last_time": 0}),
    ("RobotManage", "setOperationalMode", (1,), TypeError),
    ("RobotManage", "setOperationalMode", (z.OperationalModeType.Manual,), {"mode": "Manual"}),
    ("IoControl", "setStandardDigitalInputAction", (3, 1), TypeError),
    ("IoControl", "setStandardDigitalInputAction", (3, z.StandardInputAction.GoHome),
     {"index": 3, "action": "GoHome"}),
    ("IoControl", "setToolDigitalOutputRunstate", (0, 1), TypeError),
    ("IoControl", "setToolDigitalOutputRunstate", (0, z.StandardOutputRunState.PowerOn),
     {"index": 0, "runstate": "PowerOn"}),
    ("RobotConfig", "setCollisionLevel", (z.TraceLevel.ERROR,), {"level": 1}),
    ("RobotConfig", "setCollisionLevel", (1.5,), TypeError),
    ("RobotConfig", "setCollisionLevel", (2 ** 31,), TypeError),
    ("RobotConfig", "setKinematicsCompensate", ({"a": [1, 2]},), {"param": {"a": [1.0, 2.0]}}),
    ("RobotConfig", "setKinematicsCompensate", ([("a", [1.0])],), TypeError),
]


@pytest.mark.parametrize("cls,method,args,expected", CALLS,
                         ids=["%s%r" % (c[1], c[2]) for c in CALLS])
def test_argument_conversion(sim, rob1, cls, method, args, expected):
    bound = getattr(_interface(rob1, cls), method)
    if isinstance(expected, type):
        with pytest.raises(expected):
            bound(*args)
        assert sim.requests() == []
        return
    answer = [] if method == "peek" else 0
    sim.set("*", {"result": answer})
    assert bound(*args) == answer
    req = _only_request(sim)
    assert req["method"] == "rob1.%s.%s" % (cls, method)
    assert req["params"] == expected


def test_unsigned_and_key_order_on_the_wire(sim, rob1):
    trace = _interface(rob1, "Trace")
    sim.set("*", {"result": []})
    trace.peek(2 ** 64 - 1, 2 ** 63)
    text = sim.requests()[0]["text"]
    assert '"params":{"last_time":9223372036854775808,"num":18446744073709551615}' in text


MSG = {"level": "ERROR", "timestamp": 2 ** 64 - 1, "code": 42, "source": "joint3",
       "args": ["x", "1"]}

# (class, method, arguments, scripted result, Python value)
RESULTS = [
    ("IoControl", "getStandardDigitalInputs", (), 4294967295, 4294967295),
    ("IoControl", "getStaticLinkOutputs", (), 2147483648, 2147483648),
    ("RobotConfig", "getSafetyParametersCheckSum", (), 4294967295, 4294967295),
    ("RobotState", "getJointState", (), ["Idle", "Running"],
     [z.JointStateType.Idle, z.JointStateType.Running]),
    ("RobotState", "getJointServoMode", (), ["Position"], [z.JointServoModeType.Position]),
    ("RobotState", "getRobotModeType", (), "Running", z.RobotModeType.Running),
    ("RobotManage", "getOperationalMode", (), "Manual", z.OperationalModeType.Manual),
    ("IoControl", "getToolDigitalInputAction", (0,), "GoHome", z.StandardInputAction.GoHome),
    ("RobotConfig", "getPayload", (), [1.5, [1], [2, 3], []], (1.5, [1.0], [2.0, 3.0], [])),
    ("RobotAlgorithm", "getPayloadIdentifyResult", (), [1.0, [], [], []], (1.0, [], [], [])),
    ("RobotConfig", "getKinematicsParam", (True,), {"a": [1.0], "d": []}, {"a": [1.0], "d": []}),
    ("RobotConfig", "getFirmwareUpdateProcess", (), ["flash", 0.5], ("flash", 0.5)),
    ("MotionControl", "getWorkObjectHold", (), ["m", [1.0]], ("m", [1.0])),
    ("ForceControl", "getDynamicModel", (), [[1], [2], [3]], ([1.0], [2.0], [3.0])),
    ("RobotAlgorithm", "inverseKinematicsAll", (POSE,), [[[0.1], [0.2]], 0],
     ([[0.1], [0.2]], 0)),
    ("RobotAlgorithm", "forwardKinematics", (POSE,), [[0.1], -5], ([0.1], -5)),
    ("RobotAlgorithm", "calibrateTcpForceSensor", ([[1.0]], [[2.0]]), [[1], [2], 3, [4]],
     ([1.0], [2.0], 3.0, [4.0])),
    ("RobotAlgorithm", "calibrateTcpForceSensor2", ([[1.0]], [[2.0]]), [[1], [2], 3, [4], 5],
     ([1.0], [2.0], 3.0, [4.0], 5.0)),
    ("RobotState", "getJointUniqueIds", (), ["a", "b"], ["a", "b"]),
]


@pytest.mark.parametrize("cls,method,args,result,value", RESULTS,
                         ids=[r[1] for r in RESULTS])
def test_result_conversion(sim, rob1, cls, method, args, result, value):
    sim.set("rob1.%s.%s" % (cls, method), {"result": result})
    got = getattr(_interface(rob1, cls), method)(*args)
    assert got == value
    assert type(got) is type(value)


def test_enum_results_are_new_objects_each_call(sim, rob1):
    manage = _interface(rob1, "RobotManage")
    sim.set("rob1.RobotManage.getOperationalMode", {"result": "Manual"})
    first, second = manage.getOperationalMode(), manage.getOperationalMode()
    assert first == second == z.OperationalModeType.Manual
    assert first is not second and first is not z.OperationalModeType.Manual


def test_peek_gives_new_message_objects(sim, rob1):
    trace = _interface(rob1, "Trace")
    sim.set("rob1.Trace.peek", {"result": [MSG, dict(MSG, level="INFO")]})
    msgs = trace.peek(2, 0)
    assert [type(m) for m in msgs] == [z.RobotMsg, z.RobotMsg]
    m = msgs[0]
    assert (m.timestamp, m.code, m.source, m.args, m.level) == (
        2 ** 64 - 1, 42, "joint3", ["x", "1"], z.TraceLevel.ERROR)
    assert msgs[1].level == z.TraceLevel.INFO
    assert trace.peek(2, 0)[0] is not m


RECORD_METHODS = [
    # No value converts to the record: the signature says NoReturn.
    ("RobotConfig", "confirmSafetyParameters", (None,), "parameters: NoReturn, /"),
    ("RobotConfig", "calcSafetyParametersCheckSum", ({},), "parameters: NoReturn, /"),
    ("MotionControl", "moveCircle2", (None,), "param: NoReturn, /"),
    ("RobotAlgorithm", "generatePayloadIdentifyTraj", ("t", None), "traj: NoReturn, /"),
]


@pytest.mark.parametrize("cls,method,args,record", RECORD_METHODS,
                         ids=[r[1] for r in RECORD_METHODS])
def test_methods_taking_a_record_without_python_class_refuse_every_call(sim, rob1, cls, method,
                                                                        args, record):
    bound = getattr(_interface(rob1, cls), method)
    for a in (args, args[:-1] + (object(),), args[:-1] + (0,)):
        with pytest.raises(TypeError) as e:
            bound(*a)
        assert record in str(e.value)
    assert record in bound.__doc__
    assert sim.requests() == []


# Every class and enum exists before the first method: Python names only;
# parameters as what they take, results as what they are.
SIGNATURES = [
    (z.RobotInterface.getRobotConfig,
     "getRobotConfig(self: zudiro_rur.RobotInterface) -> zudiro_rur.RobotConfig"),
    (z.RobotManage.getOperationalMode,
     "getOperationalMode(self: zudiro_rur.RobotManage) -> zudiro_rur.OperationalModeType"),
    (z.ForceControl.setSupvPosBox,
     "setSupvPosBox(self: zudiro_rur.ForceControl, frame: _Sequence[SupportsFloat], "
     "box: _Sequence[SupportsFloat], /) -> int"),
    (z.SyncMove.syncMoveOn,
     "syncMoveOn(self: zudiro_rur.SyncMove, syncident: Union[str, bytes], taskset: Set[str], /)"
     " -> int"),
    (z.Trace.peek,
     "peek(self: zudiro_rur.Trace, num: SupportsIndex, last_time: SupportsIndex, /) -> "
     "List[zudiro_rur.RobotMsg]"),
    (z.RobotAlgorithm.inverseKinematicsAll,
     "inverseKinematicsAll(self: zudiro_rur.RobotAlgorithm, pose: _Sequence[SupportsFloat], /) -> "
     "Tuple[List[List[float]], int]"),
]


def test_signature_texts():
    for method, text in SIGNATURES:
        assert method.__doc__.split("\n")[0] == text


def test_keyword_call_is_type_error_and_sends_nothing(sim, rob1):
    motion = _interface(rob1, "MotionControl")
    with pytest.raises(TypeError) as e:
        motion.moveLine(pose=POSE, a=1.0, v=1.0, blend_radius=0.0, duration=0.0)
    text = str(e.value)
    assert text.startswith("moveLine(): incompatible function arguments.")
    assert "\n    1. (self: zudiro_rur.MotionControl, pose: _Sequence[SupportsFloat], " \
        "a: SupportsFloat, v: SupportsFloat, blend_radius: SupportsFloat, " \
        "duration: SupportsFloat, /) -> int\n" in text
    with pytest.raises(TypeError):
        motion.setSpeedFraction(fraction=0.5)
    assert sim.requests() == []


def test_remote_failures_are_the_module_exception_with_the_bare_name(sim, rob1):
    client, robot = rob1
    motion = robot.getMotionControl()
    sim.set("rob1.MotionControl.moveLine", {"error": {"code": -32000, "message": "boom"}})
    with pytest.raises(z.VornException, match=r"^moveLine--32000: boom$"):
        motion.moveLine(POSE, 1.0, 1.0, 0.0, 0.0)
    client.setRequestTimeout(50)
    sim.set("rob1.RobotState.getJointState", {"no_reply": True})
    with pytest.raises(z.VornException, match=r"^getJointState-RPC request timeout\.$"):
        robot.getRobotState().getJointState()


def test_getters_make_no_call_and_keep_their_object(sim, rob1):
    client, robot = rob1
    first = robot.getRobotConfig()
    assert robot.getRobotConfig() is first
    assert type(first) is z.RobotConfig
    for name, getter in GETTER.items():
        assert type(getattr(robot, getter)()) is getattr(z, name)
    assert sim.requests() == []
    assert client.getRobotInterface("rob1") is robot


def test_objects_outliving_their_client(sim):
    client = logged_in(sim)
    robot = client.getRobotInterface("rob1")
    motion = robot.getMotionControl()
    del client
    gc.collect()
    # The getters need no connection; the methods fail cleanly.
    assert type(robot.getTrace()) is z.Trace
    with pytest.raises(z.VornException, match=r"^moveLine-RPC client has not connected$"):
        motion.moveLine(POSE, 1.0, 1.0, 0.0, 0.0)
    del robot
    gc.collect()
    with pytest.raises(z.VornException, match=r"^moveLine-RPC client has not connected$"):
        motion.moveLine(POSE, 1.0, 1.0, 0.0, 0.0)
    assert sim.requests() == []


def test_bare_facades_fail_cleanly():
    with pytest.raises(z.VornException, match=r"^moveLine-interface object has no implementation$"):
        z.MotionControl().moveLine([0.0] * 6, 1.0, 1.0, 0.0, 0.0)
    with pytest.raises(z.VornException, match=r"^getTrace-interface object has no implementation$"):
        z.RobotInterface().getTrace()
    with pytest.raises(z.VornException, match=r"^peek-interface object has no implementation$"):
        z.Trace().peek(0, 0)
