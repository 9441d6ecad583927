"""The stub writer (scripts/gen_stub.py) on pybind11 docstrings of the shapes
the module has; scripts/test checks its whole output against the module with
stubtest."""

import os
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import gen_stub  # noqa: E402

PUSH = (
    "push(*args, **kwargs)\nOverloaded function.\n\n"
    "1. push(self: zudiro_rur.OutputBuilder, value: int, /) -> zudiro_rur.OutputBuilder\n\n"
    "Appends an int.\n2. push(x) in the text is no form.\n\n"
    "2. push(self: zudiro_rur.OutputBuilder, value: str, /) -> zudiro_rur.OutputBuilder\n\n"
    "3. push(self: zudiro_rur.OutputBuilder, value: str, /) -> zudiro_rur.OutputBuilder\n\n"
    'One "character"; a back\\slash and """ quotes.\n')


# A signature's type, as a result (and a Callable's parameters) and as a
# parameter: what the binding's conversion takes there.
TYPES = [
    ("zudiro_rur.RtdeRecipe", "RtdeRecipe", "RtdeRecipe"),
    ("List[float[6]]", "List[float]", "Sequence[float]"),
    ("List[List[float]]", "List[List[float]]", "Sequence[Sequence[float]]"),
    ("List[int]", "List[int]", "Sequence[int]"),
    ("List[str]", "List[str]", "Union[List[str], Tuple[str, ...]]"),
    ("str", "str", "Union[str, bytes]"),
    ("Optional[str]", "Optional[str]", "Optional[Union[str, bytes]]"),
    ("Dict[str, List[float]]", "Dict[str, List[float]]", "Dict[str, List[float]]"),
    ("Set[str]", "Set[str]", "Set[str]"),
    ("Tuple[List[float], int]", "Tuple[List[float], int]", "Tuple[List[float], int]"),
    ("Callable[[zudiro_rur.ScriptWriter], int]", "Callable[[ScriptWriter], int]",
     "Callable[[ScriptWriter], int]"),
    ("Optional[Callable[[str, List[float]], object]]",
     "Optional[Callable[[str, List[float]], object]]",
     "Optional[Callable[[str, List[float]], object]]"),
    ("handle", "object", "object"),
    ("NoReturn", "NoReturn", "NoReturn"),
]


@pytest.mark.parametrize("given,result,param", TYPES, ids=[t[0] for t in TYPES])
def test_types_as_a_stub_writes_them(given, result, param):
    assert gen_stub.py_type(given, "zudiro_rur") == result
    assert gen_stub.param_type(given, "zudiro_rur") == param


def test_a_signature_takes_what_its_conversions_take_and_returns_what_they_give():
    sig = ("moveJoint(self: zudiro_rur.MotionControl, q: List[float[6]], name: str, "
           "done: Optional[Callable[[str], object]], /) -> List[str]")
    assert gen_stub.render_def("moveJoint", sig, "", "zudiro_rur", "", True, False) == [
        "def moveJoint(self, q: Sequence[float], name: Union[str, bytes], "
        "done: Optional[Callable[[str], object]], /) -> List[str]: ..."]


def test_overloads_keep_each_text_and_mark_a_shadowed_form():
    lines = gen_stub.render_defs("push", gen_stub.forms("push", PUSH), "zudiro_rur", "    ", True)
    assert lines == [
        "    @overload",
        "    def push(self, value: int, /) -> OutputBuilder:",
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
        gen_stub.param_type(given, "zudiro_rur")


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
