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


def test_types_as_a_stub_writes_them():
    rows = [("zudiro_rur.RtdeRecipe", "RtdeRecipe"), ("List[float[6]]", "List[float]"),
            ("Dict[int, zudiro_rur.RtdeRecipe]", "Dict[int, RtdeRecipe]"),
            ("Callable[[zudiro_rur.InputParser], None]", "Callable[[InputParser], None]"),
            ("handle", "object"), ("NoReturn", "NoReturn")]
    for given, written in rows:
        assert gen_stub.py_type(given, "zudiro_rur") == written


def test_overloads_keep_each_text_and_mark_a_shadowed_form():
    lines = gen_stub.render_defs("push", gen_stub.forms("push", PUSH), "zudiro_rur", "    ", True)
    assert lines == [
        "    @overload",
        "    def push(self, value: int, /) -> OutputBuilder:",
        '        """Appends an int.',
        "        2. push(x) in the text is no form.",
        '        """',
        "    @overload",
        "    def push(self, value: str, /) -> OutputBuilder: ...",
        "    @overload",
        "    def push(self, value: str, /) -> OutputBuilder:  # type: ignore[misc]",
        '        """One "character"; a back\\\\slash and \\"\\"\\" quotes."""',
    ]


def test_a_cpp_type_name_stops_the_writer():
    with pytest.raises(SystemExit, match="kesh::common_interface::TrajConfig"):
        gen_stub.py_type("kesh::common_interface::TrajConfig", "zudiro_rur")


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
