"""What help() shows: every public method of the module's classes and every
module function names its parameters as its C++ declaration does, takes them
positionally only, names Python types, and carries the declaration's `///`
text (scripts/check requires that text on every public function); every
class, enumeration and the exception carries the `///` text of its C++
definition; every record field the `///<` text of its declaration."""

import os
import pydoc
import re
import sys

import pytest

import zudiro_rur as z

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

from header_docs import parse_classes, parse_fields, parse_header, python_name  # noqa: E402

VERSION_HEADER = os.path.join(ROOT, "common_interface", "sdk_version.h")


def _headers():
    with open(os.path.join(ROOT, "cmake", "PublicHeaders.cmake")) as f:
        text = f.read()
    names = re.search(r"set\(ZUDIRO_PUBLIC_HEADERS(.*?)\)", text, re.S).group(1).split()
    return [h for h in names if h.startswith(("common_interface/", "src/"))]


DECLS = [d for h in _headers() for d in parse_header(os.path.join(ROOT, h), h)]


def _classes():
    out = []
    for h in _headers():
        with open(os.path.join(ROOT, h)) as f:
            out += parse_classes(f.read(), h)
    return out


CLASSES = _classes()


def _methods():
    out = []
    for cname in sorted(dir(z)):
        cls = getattr(z, cname)
        if not isinstance(cls, type) or hasattr(cls, "__members__") or cname == "VornException":
            continue
        for mname, member in cls.__dict__.items():
            if mname.startswith("__") or isinstance(member, property):
                continue
            out.append((cname, mname, member))
    return out


METHODS = _methods()
FUNCTIONS = [(None, n, getattr(z, n)) for n in ("errorCode2Str", "returnValue2Str")]


def _forms(name, doc):
    """(signature, text) of each registered form, from pybind11's docstring."""
    head = "%s(*args, **kwargs)\nOverloaded function.\n\n" % name
    if doc.startswith(head):
        parts = re.split(r"\n\n\d+\. (?=%s\()" % name, "\n\n" + doc[len(head):])[1:]
    else:
        parts = [doc]
    forms = []
    for p in parts:
        sig, _, text = p.rstrip("\n").partition("\n\n")
        assert "\n" not in sig, p
        forms.append((sig, text))
    return forms


def _params(sig):
    inner = sig[sig.index("(") + 1:sig.rindex(") -> ")]
    names = []
    depth = 0
    cur = ""
    for ch in inner + ",":
        depth += ch in "[("
        depth -= ch in "])"
        if ch == "," and depth == 0:
            names.append(cur.strip().split(":")[0])
            cur = ""
        else:
            cur += ch
    return [n for n in names if n not in ("self", "/")]


def _declarations(cname, mname):
    found = [d for d in DECLS if d.name == mname and
             (d.cls is None if cname is None else (d.cls or "").split("::")[-1] == cname)]
    # ScriptWriter: the public interface, not the library's own implementation.
    public = [d for d in found if "::detail::" not in (d.cls or "")]
    return public or found


@pytest.mark.parametrize("cname,mname,member", METHODS + FUNCTIONS,
                         ids=["%s.%s" % (c, m) for c, m, _ in METHODS + FUNCTIONS])
def test_each_form_shows_its_declaration(cname, mname, member):
    forms = _forms(mname, member.__doc__)
    decls = _declarations(cname, mname)
    assert decls, "no declaration in the installed headers"
    for sig, text in forms:
        assert "::" not in sig
        assert not re.search(r"\barg\d+\b", sig), sig
        params = _params(sig)
        if params:
            assert sig.endswith(", /) -> " + sig.rsplit(", /) -> ", 1)[-1]), sig
        match = [d for d in decls if [python_name(p.name) for p in d.params] == params]
        assert match, (sig, [[p.name for p in d.params] for d in decls])
        assert text in ["\n".join(d.doc) for d in match]


def test_the_module_names_its_methods_and_functions():
    # The module's whole method surface is covered above.
    assert len(METHODS) == 536
    assert {m for _, m, _ in METHODS} >= {"connect", "moveLine", "push", "append", "subscribe"}


MODULE_CLASSES = sorted(n for n in dir(z) if isinstance(getattr(z, n), type))


def _class_text(cname):
    found = [c for c in CLASSES if c.name == cname and "::detail" not in c.qualified]
    assert len(found) == 1, [c.qualified for c in found]
    return "\n".join(found[0].doc)


@pytest.mark.parametrize("cname", MODULE_CLASSES)
def test_each_class_shows_its_definition(cname):
    cls = getattr(z, cname)
    text = _class_text(cname)
    assert text, "no /// comment above the definition"
    if hasattr(cls, "__members__"):
        # pybind11 lists an enumeration's values after its own text.
        assert cls.__doc__.startswith(text + "\n\nMembers:"), cls.__doc__
    else:
        assert cls.__doc__ == text


def _fields():
    out = {}
    for h in _headers():
        with open(os.path.join(ROOT, h)) as f:
            for m in parse_fields(f.read(), h):
                out[(m.cls.split("::")[-1], m.name)] = "\n".join(m.doc)
    return out


FIELD_TEXTS = _fields()
FIELDS = [(cname, name) for cname in MODULE_CLASSES
          for name, member in vars(getattr(z, cname)).items() if isinstance(member, property)
          and not hasattr(getattr(z, cname), "__members__")]


@pytest.mark.parametrize("cname,name", FIELDS, ids=["%s.%s" % f for f in FIELDS])
def test_each_field_shows_its_declaration(cname, name):
    text = FIELD_TEXTS.get((cname, name))
    assert text, "no ///< comment on the declaration"
    assert getattr(z, cname).__dict__[name].__doc__ == text
    # help() lists it under the field's name.
    assert "%s\n |      %s" % (name, text.replace("\n", "\n |      ")) in \
        pydoc.render_doc(getattr(z, cname), renderer=pydoc.plaintext)


def test_the_records_have_their_ten_fields():
    assert FIELDS == [("RobotMsg", n) for n in ("timestamp", "code", "source", "args", "level")] \
        + [("RtdeRecipe", n) for n in ("to_server", "chanel", "frequency", "trigger", "segments")]


def test_the_module_names_its_classes():
    # 25 classes, 16 enumerations and the exception.
    assert len(MODULE_CLASSES) == 42
    assert {"RpcClient", "RtdeClient", "VornException", "RobotModeType"} <= set(MODULE_CLASSES)


def test_the_exception_says_its_text_and_what_it_carries():
    doc = z.VornException.__doc__
    assert '"<method>-<reason>"' in doc
    assert "code()" in doc and "what()" in doc and "str(e)" in doc
    with pytest.raises(z.VornException) as raised:
        z.RpcClient().getRobotInterface("none")
    assert str(raised.value) == "No candidate robot names"


def test_keywords_are_refused_under_the_shown_names():
    client = z.RpcClient()
    with pytest.raises(TypeError):
        client.connect(ip="127.0.0.1", port=1)
    with pytest.raises(TypeError):
        client.getRobotInterface(name="rob1")
    with pytest.raises(TypeError):
        z.errorCode2Str(code=0)


def test_module_docstring_and_version():
    doc = z.__doc__
    for start in ("RpcClient", "RtdeClient", "ScriptClient", "help("):
        assert start in doc
    with open(VERSION_HEADER) as f:
        version = re.search(r'kSdkInterfaceVersion\[\] = "([^"]+)"', f.read()).group(1)
    assert z.__version__ == version
    assert isinstance(z.__version__, str)
