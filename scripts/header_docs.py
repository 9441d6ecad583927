#!/usr/bin/env python3
"""The function declarations of the installed headers, with their `///`
documentation comments.

One parser serves the docstring generator (scripts/gen_docstrings.py) and
the documentation check (scripts/check_docs.py), so what the check accepts
is exactly what Python shows.

It reads the headers' own shape, not all of C++: namespaces, extern "C",
classes and structs (nested too) with their access sections and public data
members (with their `///<` lines), enums (skipped),
function declarations and inline definitions (bodies skipped), templates,
default arguments, constructors with initialiser lists, operators,
destructors, `= delete` / `= default`, typedefs and using-declarations.
"""
import bisect
import keyword
import re
import sys
from dataclasses import dataclass, field
from typing import List, Optional

# Words that end a declaration's type rather than naming anything.
TYPE_WORDS = {
    "void", "bool", "char", "short", "int", "long", "float", "double", "signed", "unsigned",
    "const", "volatile", "auto", "struct", "class", "enum", "typename", "wchar_t",
    "char16_t", "char32_t", "decltype", "alignas", "__attribute__",
}
NOT_FUNCTIONS = {"typedef", "using", "friend", "static_assert", "return", "namespace"}


@dataclass
class Param:
    name: Optional[str]  # None: unnamed
    type: str  # as written, without the name and the default


@dataclass
class Decl:
    path: str
    line: int  # of the function's name
    scope: List[str]  # enclosing namespaces and classes, outermost first
    cls: Optional[str]  # qualified name of the enclosing class; None for a free function
    name: str
    params: List[Param]
    doc: List[str]  # the `///` lines right above it, without the slashes
    const: bool = False
    static: bool = False
    extern_c: bool = False
    template: bool = False  # a template, or a member of a class template
    namespaces: List[str] = field(default_factory=list)

    @property
    def qualified(self):
        return "::".join(self.scope + [self.name])

    @property
    def needs_doc(self):
        # A constructor without parameters says nothing a reader needs.
        return not (self.cls and self.name == self.cls.split("::")[-1] and not self.params)


@dataclass
class ClassDoc:
    """A class, struct, union or enum defined (with a body) in a header."""
    path: str
    line: int  # of its first line
    scope: List[str]  # enclosing namespaces and classes, outermost first
    name: str
    kind: str  # class, struct, union or enum
    doc: List[str]  # the `///` lines right above it, without the slashes
    template: bool = False  # a template, or inside one

    @property
    def qualified(self):
        return "::".join(self.scope + [self.name])


@dataclass
class FieldDoc:
    """A public data member of a class or struct defined in a header."""
    path: str
    line: int  # of the line that ends its declaration
    cls: str  # qualified name of its class
    name: str
    doc: List[str]  # its `///<` comment at the end of that line, or the `///` lines above it


@dataclass
class NamespaceDoc:
    """One opening of a namespace in a header."""
    path: str
    line: int
    name: str  # qualified
    doc: List[str]  # the `///` lines right above this opening


def _blank(text):
    """Comments, string and char contents and preprocessor lines as spaces
    (newlines kept, so offsets keep their lines); the `///` lines apart, and
    the `///<` comments that end a line."""
    out = list(text)
    docs = {}
    trailing = {}
    i, n = 0, len(text)
    line = 1
    at_line_start = True

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            at_line_start = True
            i += 1
            continue
        if at_line_start and c == "#":
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 2
                    line += 1
                    continue
                j += 1
            blank(i, j)
            i = j
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            own_line = text[text.rfind("\n", 0, i) + 1:i].strip() == ""
            if text.startswith("///", i) and not text.startswith("////", i) and own_line:
                body = text[i + 3:j]
                docs[line] = body[1:] if body.startswith(" ") else body
            elif text.startswith("///<", i) and not own_line:
                body = text[i + 4:j]
                trailing[line] = body[1:] if body.startswith(" ") else body
            blank(i, j)
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            blank(i, j)
            i = j
            continue
        if c in "\"'":
            # A raw string would need more; the headers have none.
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, min(j, n))
            i = j + 1
            continue
        i += 1
    return "".join(out), docs, trailing


TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|>>|<<|\.\.\.|\d[\w.']*|\S")


def _tokens(text, start, end):
    return [(m.group(), m.start() + start) for m in TOKEN.finditer(text[start:end])]


def _split_top(tokens, sep):
    """Splits tokens at `sep` where no bracket of any kind is open."""
    parts, cur, depth = [], [], 0
    for tok in tokens:
        t = tok[0]
        if t in "([{<":
            depth += 1
        elif t in ")]}>":
            depth -= 1
        elif t == ">>":
            depth -= 2
        if t == sep and depth == 0:
            parts.append(cur)
            cur = []
        else:
            cur.append(tok)
    parts.append(cur)
    return parts


def _param(tokens):
    words = [t for t, _ in tokens]
    if "=" in words:  # a default: `=` never appears at depth 0 of a type
        cut = _split_top(tokens, "=")[0]
        words = [t for t, _ in cut]
    if not words or words == ["void"] or words == ["..."]:
        return None
    # A pointer to a function or an array: the name sits in its own
    # parentheses, `(*name)`, outside any bracket. Names inside a function
    # type's parentheses (`std::function<void(int code)>`) are its
    # parameters', not this one's.
    depth = 0
    for i, w in enumerate(words):
        if w == "(" and depth == 0 and i > 0 and words[i + 1:i + 2] in (["*"], ["&"]) and \
                re.match(r"[A-Za-z_]\w*$", "".join(words[i + 2:i + 3])) and \
                words[i + 3:i + 4] == [")"]:
            return Param(words[i + 2], " ".join(words[:i + 2] + words[i + 3:]))
        if w in ("(", "<", "[", "{"):
            depth += 1
        elif w in (")", ">", "]", "}"):
            depth -= 1
        elif w == ">>":
            depth -= 2
    body = words
    suffix = []
    if "[" in body:
        k = body.index("[")
        body, suffix = body[:k], body[k:]
    last = body[-1]
    before = body[-2] if len(body) > 1 else None
    named = (len(body) > 1 and re.match(r"[A-Za-z_]\w*$", last) and last not in TYPE_WORDS
             and before != "::")
    if named:
        return Param(last, " ".join(body[:-1] + suffix))
    return Param(None, " ".join(body + suffix))


@dataclass
class _Scope:
    kind: str  # namespace, class, extern
    name: str = ""
    access: str = "public"
    visible: bool = True  # reachable by a user of the header
    template: bool = False


def parse_text(text, path="<text>"):
    return _parse(text, path)[0]


def parse_classes(text, path="<text>"):
    """The classes, structs, unions and enums defined in text that a user of
    the header reaches, each with its `///` lines."""
    return _parse(text, path)[1]


def parse_fields(text, path="<text>"):
    """The public data members of the classes and structs defined in text,
    each with its `///<` (or `///`) lines."""
    return _parse(text, path)[2]


def parse_namespaces(text, path="<text>"):
    """Each opening of a namespace in text, with the `///` lines above it."""
    return _parse(text, path)[3]


def _field_names(toks):
    """The names a data member declaration declares (`double x, y = 0;`):
    the last word before its initialiser or array bounds, in each
    declarator; none for what declares no data member."""
    words = [t for t, _ in toks]
    if not words or words[0] in NOT_FUNCTIONS or "operator" in words or words[0] in (
            "enum", "class", "struct", "union", "template"):
        return []
    names = []
    for k, part in enumerate(_split_top(toks, ",")):
        cut = []
        depth = 0
        for t, _ in part:
            if depth == 0 and t in ("=", "{", "[", ":"):
                break
            depth += t in "(<"
            depth -= t in ")>"
            cut.append(t)
        idents = [t for t in cut if re.match(r"[A-Za-z_]\w*$", t) and t not in TYPE_WORDS]
        if not idents or (k == 0 and len(cut) < 2):
            return []
        names.append(idents[-1])
    return names


def _parse(text, path):
    clean, docs, trailing = _blank(text)
    line_starts = [0]
    for m in re.finditer("\n", clean):
        line_starts.append(m.end())

    def line_of(pos):
        return bisect.bisect_right(line_starts, pos)

    decls = []
    classes = []
    fields = []
    namespaces = []
    scopes = [_Scope("namespace")]
    n = len(clean)
    i = 0
    stmt_start = 0

    def skip_group(j):
        """From an opening `{` at j to just past its match."""
        depth = 0
        while j < n:
            c = clean[j]
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
                if depth == 0:
                    return j + 1
            j += 1
        return n

    def visible_member():
        s = scopes[-1]
        return s.visible and (s.kind != "class" or s.access == "public")

    def in_template():
        return any(s.template for s in scopes)

    def statement(a, b):
        """Classifies the text a..b (ending before `;` or `{`): returns
        (kind, info) where kind is function, class, namespace, extern, other."""
        toks = _tokens(clean, a, b)
        words = [t for t, _ in toks]
        if not words:
            return "other", None
        template = False
        # template <...> prefix
        while words and words[0] == "template" and len(words) > 1 and words[1] == "<":
            depth, k = 0, 1
            while k < len(words):
                if words[k] == "<":
                    depth += 1
                elif words[k] == ">":
                    depth -= 1
                elif words[k] == ">>":
                    depth -= 2
                if depth <= 0:
                    break
                k += 1
            toks, words = toks[k + 1:], words[k + 1:]
            template = True
        if not words:
            return "other", None
        if words[0] == "namespace":
            return "namespace", "::".join(w for w in words[1:] if w != "::") or ""
        extern_c = False
        if words[0] == "extern" and len(words) >= 3 and words[1] == '"':
            if len(words) == 3:
                return "extern", None
            # One declaration with its own extern "C".
            toks, words, extern_c = toks[3:], words[3:], True
        if words[0] == "enum":
            idents = [w for w in words[1:] if re.match(r"[A-Za-z_]\w*$", w)]
            idents = [w for w in idents if w not in ("class", "struct")]
            return "enum", idents[0] if idents and "(" not in words else ""
        if words[0] in ("class", "struct", "union") and "(" not in words:
            head = _split_top(toks, ":")[0]
            # The class name is the last word before the base clause; a
            # macro such as ZUDIRO_API may come first.
            idents = [w for w, _ in head[1:] if re.match(r"[A-Za-z_]\w*$", w) and w != "final"]
            return "class", (idents[-1] if idents else "", words[0], template)
        if words[0] in NOT_FUNCTIONS:
            return "other", None
        # The first `(` outside template arguments.
        depth = 0
        for k, w in enumerate(words):
            if w == "<" and k > 0 and re.match(r"[A-Za-z_]\w*$", words[k - 1]) \
                    and words[k - 1] != "operator":
                depth += 1
            elif w == ">" and depth > 0:
                depth -= 1
            elif w == ">>" and depth > 0:
                depth = max(0, depth - 2)
            elif w in ("=", "{"):
                return "other", None
            elif w == "(" and depth == 0:
                break
        else:
            return "other", None
        if "operator" in words[:k]:
            return "operator", None
        if k == 0 or not re.match(r"[A-Za-z_]\w*$", words[k - 1]) or words[k - 1] in TYPE_WORDS:
            return "other", None
        name = words[k - 1]
        destructor = k >= 2 and words[k - 2] == "~"
        # The parameter list.
        depth, close = 0, None
        for j in range(k, len(words)):
            if words[j] in "([{":
                depth += 1
            elif words[j] in ")]}":
                depth -= 1
                if depth == 0:
                    close = j
                    break
        if close is None:
            return "other", None
        inner = toks[k + 1:close]
        params = [p for p in (_param(t) for t in _split_top(inner, ",")) if p is not None]
        after = words[close + 1:]
        deleted = "=" in after and any(w in ("delete", "default") for w in after)
        const = False
        for w in after:
            if w == "const":
                const = True
            if w in ("override", "final", "noexcept", "=", "->", ":"):
                break
        return "function", dict(name=name, line=line_of(toks[k - 1][1]), params=params,
                                const=const, static="static" in words[:k],
                                skip=destructor or deleted, template=template,
                                extern_c=extern_c,
                                start_line=line_of(_first_nonspace(clean, a)))

    def doc_above(line):
        out = []
        k = line - 1
        while k in docs:
            out.append(docs[k])
            k -= 1
        return list(reversed(out))

    def record(info):
        if info["skip"] or not visible_member():
            return
        cls_scopes = [s for s in scopes if s.kind == "class"]
        ns = [s.name for s in scopes if s.kind == "namespace" and s.name]
        names = [s.name for s in scopes if s.kind in ("namespace", "class") and s.name]
        decls.append(Decl(
            path=path, line=info["line"], scope=names,
            cls="::".join(names) if cls_scopes else None, name=info["name"],
            params=info["params"], doc=doc_above(info["start_line"]), const=info["const"],
            static=info["static"],
            extern_c=info["extern_c"] or any(s.kind == "extern" for s in scopes),
            template=info["template"] or in_template(), namespaces=ns))

    def record_class(name, kind, template, a):
        if not name or not visible_member():
            return
        start = line_of(_first_nonspace(clean, a))
        classes.append(ClassDoc(
            path=path, line=start, name=name, kind=kind, doc=doc_above(start),
            scope=[s.name for s in scopes if s.kind in ("namespace", "class") and s.name],
            template=template or in_template()))

    def record_fields(a, b):
        if scopes[-1].kind != "class" or not visible_member() or in_template():
            return
        names = _field_names(_tokens(clean, a, b))
        line = line_of(b)
        doc = doc_above(line_of(_first_nonspace(clean, a))) or (
            [trailing[line]] if line in trailing else [])
        cls = "::".join(s.name for s in scopes if s.kind in ("namespace", "class") and s.name)
        fields.extend(FieldDoc(path=path, line=line, cls=cls, name=name, doc=doc)
                      for name in names)

    while i < n:
        c = clean[i]
        if c == ";":
            kind, info = statement(stmt_start, i)
            if kind == "function":
                record(info)
            elif kind == "other":
                record_fields(stmt_start, i)
            i += 1
            stmt_start = i
            continue
        if c == ":" and scopes[-1].kind == "class" and clean[i + 1:i + 2] != ":" \
                and clean[i - 1:i] != ":":
            word = clean[stmt_start:i].strip()
            if word in ("public", "private", "protected"):
                scopes[-1].access = word
                i += 1
                stmt_start = i
                continue
        if c == "(":
            # Skip the parenthesised part whole: braces inside are defaults.
            depth = 0
            while i < n:
                if clean[i] == "(":
                    depth += 1
                elif clean[i] == ")":
                    depth -= 1
                    if depth == 0:
                        break
                i += 1
            i += 1
            continue
        if c == "{":
            # A constructor's member initialiser `m_{x}` comes before its body.
            head = clean[stmt_start:i].rstrip()
            if head and re.match(r"[\w>]", head[-1]) and re.search(r"\)[\s\w]*:(?!:)", head):
                i = skip_group(i)
                continue
            kind, info = statement(stmt_start, i)
            if kind == "namespace":
                start = line_of(_first_nonspace(clean, stmt_start))
                outer = [s.name for s in scopes if s.kind == "namespace" and s.name]
                namespaces.append(NamespaceDoc(path=path, line=start, name="::".join(
                    outer + [info]) if info else "", doc=doc_above(start)))
                scopes.append(_Scope("namespace", info, visible=scopes[-1].visible))
                i += 1
                stmt_start = i
                continue
            if kind == "extern":
                scopes.append(_Scope("extern", visible=scopes[-1].visible))
                i += 1
                stmt_start = i
                continue
            if kind == "class":
                name, key, template = info
                record_class(name, key, template, stmt_start)
                scopes.append(_Scope("class", name, "public" if key != "class" else "private",
                                     visible=visible_member(), template=template))
                i += 1
                stmt_start = i
                continue
            if kind == "function":
                record(info)
                i = skip_group(i)
                stmt_start = i
                continue
            # enum body, a braced initialiser, a lambda: skip it, the
            # statement goes on to its `;`.
            end = skip_group(i)
            if kind == "enum":
                record_class(info, "enum", False, stmt_start)
                i = end
                continue
            i = end
            continue
        if c == "}":
            if len(scopes) > 1:
                scopes.pop()
            i += 1
            stmt_start = i
            continue
        i += 1
    return decls, classes, fields, namespaces


def _first_nonspace(text, pos):
    while pos < len(text) and text[pos].isspace():
        pos += 1
    return pos


def parse_header(path, display=None):
    with open(path, encoding="utf-8") as f:
        return parse_text(f.read(), display or str(path))


def python_name(name):
    """A parameter name as Python can spell it."""
    return name + "_" if keyword.iskeyword(name) else name


if __name__ == "__main__":
    for p in sys.argv[1:]:
        for d in parse_header(p):
            print(f"{d.path}:{d.line}: {d.qualified}({', '.join(str(x.name) for x in d.params)})"
                  f"{' const' if d.const else ''} doc={len(d.doc)}")
