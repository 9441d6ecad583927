"""The module's registered surface: classes, enumerations, records, the
exception type and the two error-text functions."""

import pytest

import zudiro_rur as z

# Every enumeration with its values in registration order, and whether its
# value names are exported into the module.
ENUMS = [
    ("VornErrorCodes", True, [
        ("VORN_OK", 0), ("VORN_BAD_STATE", 1), ("VORN_QUEUE_FULL", 2), ("VORN_BUSY", 3),
        ("VORN_TIMEOUT", 4), ("VORN_INVL_ARGUMENT", 5), ("VORN_NOT_IMPLETEMENT", 6),
        ("VORN_NO_ACCESS", 7), ("VORN_CONN_REFUSED", 8), ("VORN_CONN_RESET", 9),
        ("VORN_INPROGRESS", 10), ("VORN_EIO", 11), ("VORN_NOBUFFS", 12),
        ("VORN_REQUEST_IGNORE", 13), ("VORN_ALGORITHM_PLAN_FAILED", 14),
        ("VORN_VERSION_INCOMPAT", 15), ("VORN_DIMENSION_ERR", 16), ("VORN_SINGULAR_ERR", 17),
        ("VORN_POS_BOUND_ERR", 18), ("VORN_INIT_POS_ERR", 19), ("VORN_ELP_SETTING_ERR", 20),
        ("VORN_TRAJ_GEN_FAIL", 21), ("VORN_TRAJ_SELF_COLLISION", 22),
        ("VORN_IK_NO_CONVERGE", 23), ("VORN_IK_OUT_OF_RANGE", 24),
        ("VORN_IK_CONFIG_DISMATCH", 25), ("VORN_IK_JACOBIAN_FAILED", 26),
        ("VORN_IK_NO_SOLU", 27), ("VORN_IK_UNKOWN_ERROR", 28), ("VORN_ERR_UNKOWN", 99999)]),
    ("RuntimeState", True, [
        ("Running", 0), ("Retracting", 1), ("Pausing", 2), ("Paused", 3), ("Stepping", 4),
        ("Stopping", 5), ("Stopped", 6), ("Aborting", 7)]),
    ("RobotModeType", True, [
        ("NoController", -1), ("Disconnected", 0), ("ConfirmSafety", 1), ("Booting", 2),
        ("PowerOff", 3), ("PowerOn", 4), ("Idle", 5), ("BrakeReleasing", 6), ("BackDrive", 7),
        ("Running", 8), ("Maintaince", 9), ("Error", 10)]),
    ("SafetyModeType", True, [
        ("Undefined", 0), ("Normal", 1), ("ReducedMode", 2), ("Recovery", 3), ("Violation", 4),
        ("ProtectiveStop", 5), ("SafeguardStop", 6), ("SystemEmergencyStop", 7),
        ("RobotEmergencyStop", 8), ("Fault", 9)]),
    ("OperationalModeType", True, [("Disabled", 0), ("Automatic", 1), ("Manual", 2)]),
    ("RobotControlModeType", True, [
        ("Unknown", 0), ("Position", 1), ("Speed", 2), ("Servo", 3), ("Freedrive", 4),
        ("Force", 5), ("Torque", 6), ("Collision", 7)]),
    ("JointServoModeType", True, [
        ("Unknown", -1), ("Open", 0), ("Current", 1), ("Velocity", 2), ("Position", 3),
        ("Torque", 4)]),
    ("JointStateType", True, [
        ("Poweroff", 0), ("Idle", 2), ("Fault", 3), ("Running", 4), ("Bootload", 5)]),
    ("StandardOutputRunState", True, [
        ("None", 0), ("StopLow", 1), ("StopHigh", 2), ("RunningHigh", 3), ("PausedHigh", 4),
        ("AtHome", 5), ("Handguiding", 6), ("PowerOn", 7), ("RobotEmergencyStop", 8),
        ("SystemEmergencyStop", 9), ("InternalEmergencyStop", 8), ("ExternalEmergencyStop", 9)]),
    ("StandardInputAction", True, [
        ("Default", 0), ("Handguide", 1), ("GoHome", 2), ("StartProgram", 3), ("StopProgram", 4),
        ("PauseProgram", 5), ("PopupDismiss", 6), ("PowerOn", 7), ("PowerOff", 8),
        ("ResumeProgram", 9), ("SlowDown1", 10), ("SlowDown2", 11), ("SafeStop", 12),
        ("RunningGuard", 13), ("MoveToFirstPoint", 14)]),
    ("SafetyInputAction", True, [
        ("Unassigned", 0), ("EmergencyStop", 1), ("SafeguardStop", 2), ("SafeguardReset", 3),
        ("ThreePositionSwitch", 4), ("OperationalMode", 5), ("HandGuide", 6),
        ("ReducedMode", 7), ("AutomaticModeSafeguardStop", 8),
        ("AutomaticModeSafeguardReset", 9)]),
    ("SafetyOutputRunState", True, [
        ("Unassigned", 0), ("SystemEmergencyStop", 1), ("NotSystemEmergencyStop", 2),
        ("RobotMoving", 3), ("RobotNotMoving", 4), ("ReducedMode", 5), ("NotReducedMode", 6),
        ("SafeHome", 7), ("RobotNotStopping", 8)]),
    ("TaskFrameType", True, [
        ("NONE", 0), ("POINT_FORCE", 1), ("FRAME_FORCE", 2), ("MOTION_FORCE", 3)]),
    ("TraceLevel", True, [("FATAL", 0), ("ERROR", 1), ("WARNING", 2), ("INFO", 3), ("DEBUG", 4)]),
    ("ForceControlState", False, [
        ("Stopped", 0), ("Starting", 1), ("Stropping", 2), ("Running", 3)]),
    ("RefFrameType", False, [("None", 0), ("Tool", 1), ("Path", 2), ("Base", 3)]),
]

CLASSES = [
    "RuntimeMachine", "SystemInfo", "Math", "Serial", "Socket", "RegisterControl",
    "RobotInterface", "RobotConfig", "MotionControl", "ForceControl", "IoControl", "SyncMove",
    "RobotAlgorithm", "RobotManage", "RobotState", "Trace", "VornApi", "RpcClient",
    "RtdeClient", "ScriptClient", "ScriptWriter", "InputParser", "OutputBuilder",
    "RobotMsg", "RtdeRecipe",
]


def _exported():
    """Module-level value names: a later export replaces an earlier one."""
    out = {}
    for cls, exported, values in ENUMS:
        if exported:
            for name, number in values:
                out[name] = (cls, number)
    return out


def test_module_namespace_holds_exactly_the_registered_surface():
    assert z.__doc__.startswith("Client of the robot controller")
    public = {n for n in dir(z) if not n.startswith("__")}
    enum_names = [e[0] for e in ENUMS]
    expected = set(CLASSES) | set(enum_names) | set(_exported()) | {
        "VornException", "errorCode2Str", "returnValue2Str"}
    assert public == expected
    assert len(_exported()) == 120
    assert sum(isinstance(getattr(z, c), type) and not hasattr(getattr(z, c), "__members__")
               and c != "VornException" for c in public) == 25


@pytest.mark.parametrize("name,where", sorted(_exported().items()))
def test_module_level_value_names(name, where):
    cls, number = where
    value = getattr(z, name)
    assert type(value) is getattr(z, cls)
    assert int(value) == number


def test_names_shared_by_several_enums_end_with_the_last_export():
    rows = [
        ("Running", z.JointStateType, 4), ("PowerOff", z.StandardInputAction, 8),
        ("PowerOn", z.StandardInputAction, 7), ("Idle", z.JointStateType, 2),
        ("Fault", z.JointStateType, 3), ("ReducedMode", z.SafetyOutputRunState, 5),
        ("SafeguardStop", z.SafetyInputAction, 2),
        ("SystemEmergencyStop", z.SafetyOutputRunState, 1),
        ("RobotEmergencyStop", z.StandardOutputRunState, 8),
        ("Unknown", z.JointServoModeType, -1), ("Position", z.JointServoModeType, 3),
        ("Torque", z.JointServoModeType, 4), ("Unassigned", z.SafetyOutputRunState, 0),
        ("None", z.StandardOutputRunState, 0),
    ]
    for name, cls, number in rows:
        value = getattr(z, name)
        assert (type(value), int(value)) == (cls, number), name
    assert not hasattr(z, "Tool")
    assert not hasattr(z, "Stropping")
    assert z.VORN_BUSY is z.VornErrorCodes.VORN_BUSY


@pytest.mark.parametrize("cls,exported,values", ENUMS, ids=[e[0] for e in ENUMS])
def test_enum_members_in_order(cls, exported, values):
    e = getattr(z, cls)
    assert [(n, int(v)) for n, v in e.__members__.items()] == values
    for name, number in values:
        assert getattr(e, name) == e(number)


def test_enum_aliases_and_odd_names():
    S = z.StandardOutputRunState
    assert len(S.__members__) == 12
    assert S.InternalEmergencyStop == S.RobotEmergencyStop
    assert S.InternalEmergencyStop.name == "RobotEmergencyStop"
    assert S.ExternalEmergencyStop.name == "SystemEmergencyStop"
    assert int(getattr(S, "None")) == 0
    assert int(getattr(z.RefFrameType, "None")) == 0
    assert z.RefFrameType.Tool.value == 1
    assert z.ForceControlState.Stropping.value == 2
    assert not hasattr(z.ForceControlState, "Stopping")


def test_enum_equality_plain_against_scoped():
    # Plain enums compare with numbers; scoped ones only with their own class.
    assert z.VORN_OK == 0 and z.VornErrorCodes.VORN_ERR_UNKOWN == 99999
    assert z.TraceLevel.FATAL == 0 and z.TraceLevel.FATAL == 0.0
    assert z.TraceLevel.FATAL != None  # noqa: E711
    assert z.TaskFrameType.FRAME_FORCE == 2
    assert z.RuntimeState.Running != 0
    assert z.RuntimeState(0) == z.RuntimeState.Running
    assert z.OperationalModeType.Disabled != 0
    assert z.OperationalModeType.Disabled != z.RuntimeState.Running
    for a, b in [(z.TraceLevel.FATAL, z.TraceLevel.ERROR),
                 (z.RuntimeState.Running, z.RuntimeState.Paused)]:
        with pytest.raises(TypeError):
            a < b
    with pytest.raises(TypeError):
        z.RuntimeState.Running + 1


def test_enum_construction():
    assert z.RobotModeType(-1) == z.RobotModeType.NoController
    assert z.RuntimeState(42).name == "???" and int(z.RuntimeState(42)) == 42
    assert z.JointStateType(1).name == "???"
    assert z.VornErrorCodes(-5).name == "???"
    assert z.VornErrorCodes(5000).value == 5000
    assert z.RuntimeState(value=3) == z.RuntimeState.Paused
    for cls, arg in [(z.TraceLevel, -1), (z.TaskFrameType, -1), (z.RuntimeState, 2 ** 31),
                     (z.RuntimeState, "1"), (z.RuntimeState, 1.0)]:
        with pytest.raises(TypeError):
            cls(arg)
    assert str(z.RuntimeState.Paused) == "RuntimeState.Paused"
    assert repr(z.TraceLevel.INFO) == "<TraceLevel.INFO: 3>"


def test_exception_type():
    E = z.VornException
    assert issubclass(E, Exception) and not issubclass(E, RuntimeError)
    assert E.__module__ == "zudiro_rur" and E.__name__ == "VornException"


def test_error_text_functions():
    # The header's text follows the signature line (test_docstrings.py). A C
    # string result is None for a null pointer: returnValue2Str's may be,
    # errorCode2Str's never is.
    assert z.errorCode2Str.__doc__.startswith("errorCode2Str(code: SupportsIndex, /) -> str\n")
    assert z.returnValue2Str.__doc__.startswith(
        "returnValue2Str(value: SupportsIndex, /) -> Optional[str]\n")
    assert z.returnValue2Str(7) == ""
    assert z.returnValue2Str(29) is None
    assert z.returnValue2Str(-1) is None
    assert z.returnValue2Str(99999) == "Unkown error occurred."
    assert z.returnValue2Str(z.VORN_TIMEOUT) == z.returnValue2Str(4) != ""
    assert z.returnValue2Str(True) == z.returnValue2Str(1)
    assert isinstance(z.errorCode2Str(0), str)
    for f in (z.errorCode2Str, z.returnValue2Str):
        for bad in ("1", 1.0, 2 ** 31):
            with pytest.raises(TypeError):
                f(bad)
        for keyword in ("arg0", "code", "value"):
            with pytest.raises(TypeError):
                f(**{keyword: 1})


@pytest.mark.parametrize("cls", ["ScriptWriter", "InputParser", "OutputBuilder"])
def test_callback_only_classes_have_no_constructor(cls):
    with pytest.raises(TypeError, match=r"^zudiro_rur\.%s: No constructor defined!$" % cls):
        getattr(z, cls)()


def test_records_defaults_fields_and_copies():
    m = z.RobotMsg()
    assert (m.timestamp, m.code, m.source, m.args, m.level) == (0, 0, "", [], z.TraceLevel.FATAL)
    m.args.append("x")
    assert m.args == []
    m.args = ["a", "b"]
    assert m.args == ["a", "b"]
    level = m.level
    m.level = z.TraceLevel.DEBUG
    assert level == z.TraceLevel.DEBUG  # refers into the record
    del m
    assert level == z.TraceLevel.DEBUG  # and keeps it alive
    m = z.RobotMsg()
    m.timestamp = 2 ** 64 - 1
    assert m.timestamp == 2 ** 64 - 1
    with pytest.raises(TypeError):
        m.timestamp = -1
    with pytest.raises(AttributeError):
        del m.code
    with pytest.raises(AttributeError):
        m.extra = 1

    r = z.RtdeRecipe()
    assert (r.to_server, r.chanel, r.frequency, r.trigger, r.segments) == (False, 0, 0.0, 0, [])
    r.segments.append("q")
    assert r.segments == []
    r.segments = ["q"]
    assert r.segments == ["q"]
    r.frequency = 50
    assert r.frequency == 50.0 and isinstance(r.frequency, float)
    with pytest.raises(TypeError):
        r.chanel = 1.5


def test_clients_and_records_can_be_made_and_dropped():
    for cls in (z.RpcClient, z.RtdeClient, z.ScriptClient, z.RobotMsg, z.RtdeRecipe):
        obj = cls()
        assert type(obj) is cls
        with pytest.raises(AttributeError):
            obj.extra = 1
        del obj


def test_rpc_client_is_a_vorn_api_and_the_only_subclass():
    assert issubclass(z.RpcClient, z.VornApi)
    assert isinstance(z.RpcClient(), z.VornApi)
    for name in CLASSES:
        cls = getattr(z, name, None)
        if cls is not None and name != "RpcClient":
            assert cls.__bases__ != (z.VornApi,), name
    assert not hasattr(z, "RpcClientImpl") and not hasattr(z, "Math1")


def test_signature_texts_name_python_classes():
    # Every class and enum is created before the first method is bound.
    assert z.RuntimeMachine.getStatus.__doc__.split("\n")[0] == (
        "getStatus(self: zudiro_rur.RuntimeMachine) -> zudiro_rur.RuntimeState")
    assert z.VornApi.getRobotInterface.__doc__.split("\n")[0] == (
        "getRobotInterface(self: zudiro_rur.VornApi, name: Union[str, bytes], /) -> "
        "zudiro_rur.RobotInterface")
    # The level field comes after the enums.
    assert z.RobotMsg.level.fget.__doc__ == (
        "(self: zudiro_rur.RobotMsg) -> zudiro_rur.TraceLevel\n")


def test_bound_calls_take_positional_arguments_only():
    c = z.RpcClient()
    with pytest.raises(TypeError):
        c.getRobotInterface(name="rob1")
    with pytest.raises(TypeError):
        c.setRequestTimeout(arg0=5)
    with pytest.raises(TypeError):
        c.setRequestTimeout(milliseconds=5)


def test_bare_facade_fails_cleanly():
    with pytest.raises(z.VornException, match=r"^getMath-interface object has no implementation$"):
        z.VornApi().getMath()
    with pytest.raises(z.VornException, match="^poseAdd-interface object has no implementation$"):
        z.Math().poseAdd([0.0] * 6, [0.0] * 6)
