"""The stub writer (scripts/gen_stub.py) on pybind11 docstrings of the shapes
the module has; scripts/test checks its whole output against the module with
stubtest and type-checks code against it (tests/python/test_typing.py)."""

import os
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import gen_stub  # noqa: E402

PUSH = (
    "push(*args, **kwargs)\nOverloaded function.\n\n"
    "1. push(self: zudiro_rur.OutputBuilder, value: SupportsIndex, /) -> zudiro_rur.OutputBuilder\n\n"
    "Appends an int.\n2. push(x) in the text is no form.\n\n"
    "2. push(self: zudiro_rur.OutputBuilder, value: Union[str, bytes], /) -> "
    "zudiro_rur.OutputBuilder\n\n"
    "3. push(self: zudiro_rur.OutputBuilder, value: Union[str, bytes], /) -> "
    "zudiro_rur.OutputBuilder\n\n"
    'One "character"; a back\\slash and """ quotes.\n')


# A signature's type as the stub writes it: as the module shows it (a
# parameter as what its conversion takes, a result as what it is), without
# the module's name, pybind11's `handle` as object.
TYPES = [
    ("zudiro_rur.RtdeRecipe", "RtdeRecipe"),
    ("_Sequence[SupportsFloat]", "_Sequence[SupportsFloat]"),
    ("_Sequence[_Sequence[SupportsFloat]]", "_Sequence[_Sequence[SupportsFloat]]"),
    ("_Sequence[Union[str, bytes]]", "_Sequence[Union[str, bytes]]"),
    ("Optional[Union[str, bytes]]", "Optional[Union[str, bytes]]"),
    ("List[List[float]]", "List[List[float]]"),
    ("List[zudiro_rur.RobotMsg]", "List[RobotMsg]"),
    ("Dict[str, List[float]]", "Dict[str, List[float]]"),
    ("Tuple[List[float], int]", "Tuple[List[float], int]"),
    ("Callable[[zudiro_rur.ScriptWriter], int]", "Callable[[ScriptWriter], int]"),
    ("Optional[Callable[[str, List[float]], object]]",
     "Optional[Callable[[str, List[float]], object]]"),
    ("handle", "object"),
    ("NoReturn", "NoReturn"),
]


@pytest.mark.parametrize("given,written", TYPES, ids=[t[0] for t in TYPES])
def test_types_as_a_stub_writes_them(given, written):
    assert gen_stub.py_type(given, "zudiro_rur") == written


def test_a_signature_is_written_as_the_module_shows_it():
    sig = ("moveJoint(self: zudiro_rur.MotionControl, q: _Sequence[SupportsFloat], "
           "name: Union[str, bytes], done: Optional[Callable[[str], object]], /) -> List[str]")
    assert gen_stub.render_def("moveJoint", sig, "", "zudiro_rur", "", True, False) == [
        "def moveJoint(self, q: _Sequence[SupportsFloat], name: Union[str, bytes], "
        "done: Optional[Callable[[str], object]], /) -> List[str]: ..."]


def test_overloads_keep_each_text_and_mark_a_shadowed_form():
    lines = gen_stub.render_defs("push", gen_stub.forms("push", PUSH), "zudiro_rur", "    ", True)
    assert lines == [
        "    @overload",
        "    def push(self, value: SupportsIndex, /) -> OutputBuilder:",
        '        """Appends an int.',
        "        2. push(x) in the text is no form.",
        '        """',
        "    @overload",
        "    def push(self, value: Union[str, bytes], /) -> OutputBuilder: ...",
        "    @overload",
        "    def push(self, value: Union[str, bytes], /) -> OutputBuilder:  # type: ignore[misc]",
        '        """One "character"; a back\\\\slash and \\"\\"\\" quotes."""',
    ]


@pytest.mark.parametrize("given,message", [
    ("kesh::common_interface::TrajConfig", "type name in a signature: kesh::common_interface"),
    ("List[float", "cannot read the type List\\[float"),
    ("List[float]]", "cannot read the type"),
])
def test_a_type_it_cannot_write_stops_the_writer(given, message):
    with pytest.raises(SystemExit, match=message):
        gen_stub.py_type(given, "zudiro_rur")


def _accessor(doc):
    def f(*args):
        return None
    f.__doc__ = doc
    return f


# A field as pybind11 makes it: getter and setter signatures, the field's text
# as the property's ("" when it has none); a read-only one has no setter.
FIELD = property(_accessor("(self: zudiro_rur.RobotMsg) -> List[str]\n"),
                 _accessor("(self: zudiro_rur.RobotMsg, arg0: _Sequence[Union[str, bytes]])"
                           " -> None\n"),
                 doc="The arguments that fill the code's text.")
READ_ONLY = property(_accessor("(self: zudiro_rur.RobotMsg) -> zudiro_rur.TraceLevel\n"), doc="")


def test_a_field_carries_its_text_and_its_setter_takes_what_it_converts():
    assert gen_stub.render_property("args", FIELD, "zudiro_rur") == [
        "    @property",
        "    def args(self) -> List[str]:",
        '        """The arguments that fill the code\'s text."""',
        "    @args.setter",
        "    def args(self, value: _Sequence[Union[str, bytes]]) -> None: ...",
    ]
    assert gen_stub.render_property("level", READ_ONLY, "zudiro_rur") == [
        "    @property", "    def level(self) -> TraceLevel: ..."]


class _Documented:
    """What the class is.
    A second line with a back\\slash."""


class _Enumeration:
    """Its own text.\n\nMembers:\n\n  A"""
    __members__ = property(lambda self: {})


class _Bare:
    pass


class _Failure(Exception):
    """A failure, "<method>-<reason>"."""


def test_a_class_and_an_exception_carry_their_text():
    assert gen_stub.render_class(_Documented, "zudiro_rur") == [
        "class _Documented:",
        '    """What the class is.',
        "        A second line with a back\\\\slash.",
        '    """',
    ]
    # An enumeration's own text, without the list of values pybind11 adds.
    assert gen_stub.render_class(_Enumeration, "zudiro_rur")[:2] == [
        "class _Enumeration:", '    """Its own text."""']
    assert gen_stub.render_class(_Bare, "zudiro_rur") == ["class _Bare:", "    ..."]
    assert gen_stub.render_exception(_Failure) == [
        "class _Failure(Exception):", '    """A failure, "<method>-<reason>"."""']
    assert gen_stub.render_exception(type("Plain", (Exception,), {})) == [
        "class Plain(Exception): ..."]
