#!/usr/bin/env python3
"""The include rule: each folder includes only itself and the folders below it.

Data flows one way (socket -> frame -> JSON-RPC -> stub -> facade -> Python,
service or C API); an include that runs back up is reported with its file
and line, and the check fails. A project include names its folder (a bare
"name.h" would hide which layer it reaches); one written in angle brackets
is read as if quoted. System and library headers are not the project's
layers.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folder -> the folders it may include besides itself. A folder not listed
# here (a new one) fails the check until it is given its place.
CHANNELS = ["src/connector_asio", "src/connector_rtde_tcp", "src/connector_script_tcp"]
JSON = "common_interface/json"
BELOW_TRANSPORT = ["common_interface", "src/frame", "src/tcp", "src"]
BELOW_CHANNELS = BELOW_TRANSPORT + [JSON]
RULES = {
    "common_interface": [],
    # The project's own JSON and CBOR code and the bounds on a peer's values:
    # below the JSON-RPC client and every channel.
    JSON: ["common_interface"],
    "robot_math": ["common_interface"],
    "src/frame": ["common_interface", JSON],
    # The client-thread registry at the root of src/.
    "src": ["common_interface"],
    "src/tcp": ["common_interface", "src/frame", "src"],
    # The JSON-RPC 2.0 client library (the project's own): request writing and
    # reply reading, below the call convention and its decoders.
    "jsonrpc_client/jsonrpccxx": ["common_interface", JSON],
    # The remote API's call convention and stubs.
    "jsonrpc_client": ["common_interface", JSON, "jsonrpc_client/jsonrpccxx"],
    # The JSON-RPC transport implements the JSON-RPC client's connector; it
    # moves frames and reads no JSON (the client tells its replies apart).
    "src/connector_asio": BELOW_TRANSPORT + ["jsonrpc_client/jsonrpccxx"],
    "src/connector_rtde_tcp": BELOW_CHANNELS,
    "src/connector_script_tcp": BELOW_CHANNELS,
    "src/rpc": BELOW_CHANNELS + ["jsonrpc_client", "jsonrpc_client/jsonrpccxx"] + CHANNELS,
    "python": BELOW_CHANNELS + ["jsonrpc_client", "jsonrpc_client/jsonrpccxx", "src/rpc"] + CHANNELS,
    "robot_service": ["common_interface", "robot_math", "src/rpc"] + CHANNELS,
}

# Inside robot_service/: the service does not know the C API built on it
# (the shared record types excepted).
C_API_FILE = re.compile(r"robot_service/rs_(?!.*types\.h$)(?!int_enum\.h$)[^/]+$")
SERVICE_FILE = re.compile(r"robot_service/service_[^/]+$")

# The C API reaches the service through its public interface only.
SERVICE_PRIVATE = {"robot_service/service_impl.h"}

# The context table and the call boundary sit below the rs_ areas: they reach
# the context functions, never an area's header or the umbrella over them.
CONTEXT_TABLE = {"robot_service/rs_context.cpp", "robot_service/rs_boundary.h"}
AREA_HEADER = re.compile(r"robot_service/rs_(api|[a-z_]+_api)\.h$")
CONTEXT_HEADER = "robot_service/rs_context_api.h"

# Folders that read no JSON: not even the JSON library's headers.
NO_JSON = {"src/connector_asio"}
JSON_LIBRARY = "nlohmann/"

INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)')


def folder(path):
    parts = path.split("/")
    if parts[0] == "src":
        return "src/" + parts[1] if len(parts) > 2 else "src"
    if parts[0] == "jsonrpc_client" and len(parts) > 2 and parts[1] == "jsonrpccxx":
        return "jsonrpc_client/jsonrpccxx"
    if parts[0] == "common_interface" and len(parts) > 2 and parts[1] == "json":
        return JSON
    return parts[0]


def project_target(path, quoted, name):
    """The project path an include names, or None for a system or library header.

    A quoted name without a folder that is a file beside the includer is the
    project's; so is an angle-bracket path whose top folder is a layer's."""
    if "/" not in name:
        beside = os.path.join(ROOT, os.path.dirname(path), name)
        return os.path.relpath(beside, ROOT) if quoted and os.path.isfile(beside) else None
    return name if folder(name) in RULES else None


def cycles(graph):
    """Include cycles among the project's headers, each reported once."""
    found = []
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for target, number in graph.get(node, []):
            if state.get(target) == 1:
                loop = stack[stack.index(target):] + [target]
                found.append(f"{node}:{number}: include cycle " + " -> ".join(loop))
            elif target not in state:
                visit(target)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return found


def main():
    bad = []
    graph = {}
    tops = sorted({t.split("/")[0] for t in RULES})
    for top in tops:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".hpp", ".c", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), ROOT)
                source = folder(path)
                if source not in RULES:
                    bad.append(f"{path}: folder {source} has no place in the layers")
                    continue
                allowed = set(RULES[source]) | {source}
                with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        quoted = m.group(1) is not None
                        name = m.group(1) if quoted else m.group(2)
                        if source in NO_JSON and name.startswith(JSON_LIBRARY):
                            bad.append(f"{path}:{number}: {source} reads no JSON: {name}")
                        target = project_target(path, quoted, name)
                        if target is None:
                            continue  # a system or library header
                        tfolder = folder(target)
                        if "/" not in name:
                            bad.append(f'{path}:{number}: write the folder: "{target}", not "{name}"')
                        if tfolder not in allowed:
                            bad.append(f"{path}:{number}: {source} may not include {target}")
                        elif SERVICE_FILE.match(path) and C_API_FILE.match(target):
                            bad.append(f"{path}:{number}: the service may not include the C API's {target}")
                        elif path.startswith("robot_service/rs_") and target in SERVICE_PRIVATE:
                            bad.append(f"{path}:{number}: the C API may not include the service's private {target}")
                        elif path in CONTEXT_TABLE and AREA_HEADER.match(target) and target != CONTEXT_HEADER:
                            bad.append(f"{path}:{number}: the context table may include {CONTEXT_HEADER}, not {target}")
                        if target.endswith((".h", ".hpp")):
                            graph.setdefault(path, []).append((target, number))
    bad += cycles(graph)
    for line in bad:
        print(line, file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
