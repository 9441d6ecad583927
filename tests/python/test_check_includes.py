"""The include check: each fault planted alone in a copy of the tree fails it."""

import os
import shutil
import subprocess
import sys

import pytest

from conftest import ROOT

CHECK = os.path.join("scripts", "check_includes.py")
LAYERS = ["common_interface", "robot_math", "src", "jsonrpc_client", "python", "robot_service"]


@pytest.fixture(scope="module")
def clean_tree(tmp_path_factory):
    tree = tmp_path_factory.mktemp("tree")
    os.makedirs(tree / "scripts")
    shutil.copy(os.path.join(ROOT, CHECK), tree / CHECK)
    for top in LAYERS:
        shutil.copytree(os.path.join(ROOT, top), tree / top,
                        ignore=shutil.ignore_patterns("*.txt", "*.py", "*.md"))
    return tree


def run_check(tree):
    out = subprocess.run([sys.executable, str(tree / CHECK)], capture_output=True, text=True, timeout=60)
    return out.returncode, out.stderr


def plant(tree, path, line):
    """Adds one include line after the first line of a file of the copy."""
    with open(tree / path, encoding="utf-8") as f:
        lines = f.readlines()
    lines.insert(1, line + "\n")
    with open(tree / path, "w", encoding="utf-8") as f:
        f.writelines(lines)


def test_the_tree_passes(clean_tree):
    assert run_check(clean_tree) == (0, "")


@pytest.mark.parametrize("path, line, message", [
    # Without its folder, the C API's include of the service's private header.
    ("robot_service/rs_move_api.cpp", '#include "service_impl.h"',
     'write the folder: "robot_service/service_impl.h"'),
    ("robot_service/rs_move_api.cpp", '#include "service_impl.h"',
     "the C API may not include the service's private robot_service/service_impl.h"),
    # The JSON-RPC client library reaching up to the stubs' decoders.
    ("jsonrpc_client/jsonrpccxx/client.cpp", '#include "jsonrpc_client/json_decode.h"',
     "jsonrpc_client/jsonrpccxx may not include jsonrpc_client/json_decode.h"),
    # An angle-bracket project path is read as if quoted.
    ("robot_service/rs_state_api.cpp", "#include <robot_service/service_impl.h>",
     "the C API may not include the service's private robot_service/service_impl.h"),
    ("common_interface/math.h", "#include <src/rpc/rpc.h>",
     "common_interface may not include src/rpc/rpc.h"),
    # The context table stays below the rs_ areas.
    ("robot_service/rs_context.cpp", '#include "robot_service/rs_move_api.h"',
     "the context table may include robot_service/rs_context_api.h, not robot_service/rs_move_api.h"),
    ("robot_service/rs_boundary.h", '#include "robot_service/rs_api.h"',
     "the context table may include robot_service/rs_context_api.h, not robot_service/rs_api.h"),
    # The JSON code sits below the JSON-RPC client and the channels, above the records.
    ("common_interface/vorn_exception.h", '#include "common_interface/json/json_text.h"',
     "common_interface may not include common_interface/json/json_text.h"),
    ("common_interface/json/json_text.h", '#include "jsonrpc_client/jsonrpccxx/client.h"',
     "common_interface/json may not include jsonrpc_client/jsonrpccxx/client.h"),
    ("common_interface/json/peer_bounds.cpp", '#include "src/frame/frame_codec.h"',
     "common_interface/json may not include src/frame/frame_codec.h"),
    # The JSON-RPC transport moves frames and reads no JSON.
    ("src/connector_asio/connector_asio.cpp", '#include "common_interface/json/top_level_id.h"',
     "src/connector_asio may not include common_interface/json/top_level_id.h"),
    ("src/connector_asio/connector_asio.h", "#include <nlohmann/json.hpp>",
     "src/connector_asio reads no JSON: nlohmann/json.hpp"),
])
def test_a_planted_include_fails(clean_tree, tmp_path, path, line, message):
    tree = tmp_path / "copy"
    shutil.copytree(clean_tree, tree)
    plant(tree, path, line)
    rc, err = run_check(tree)
    assert rc == 1
    assert f"{path}:2: {message}" in err


def test_a_same_folder_cycle_written_without_folders_fails(clean_tree, tmp_path):
    tree = tmp_path / "copy"
    shutil.copytree(clean_tree, tree)
    # service_impl.h already includes service_interface.h.
    plant(tree, "robot_service/service_interface.h", '#include "service_impl.h"')
    rc, err = run_check(tree)
    assert rc == 1
    cycle = [line for line in err.splitlines() if "include cycle" in line]
    assert len(cycle) == 1
    assert "robot_service/service_impl.h -> robot_service/service_interface.h" in cycle[0] \
        or "robot_service/service_interface.h -> robot_service/service_impl.h" in cycle[0]
