#!/usr/bin/python3
"""The include-layering check on small trees made for each case."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

# A tree that keeps its layers: each file with the includes it has.
CLEAN = {
    "engine/core/World.h": [],
    "engine/json/Json.h": [],
    "engine/canvas/Text.h": ["engine/core/World.h"],
    "engine/backend/sdl/Window.cpp": ["engine/canvas/Text.h"],
    "framework/Delegate.h": ["engine/core/World.h"],
    "ui/Panel.h": ["framework/Delegate.h"],
    "platform/VumAppTypes.h": ["engine/json/Json.h"],
    "platform/VumEndpoints.h": ["platform/VumAppTypes.h"],
    "platform/Manager.cpp": ["ui/Panel.h", "platform/VumEndpoints.h"],
    "accounts/Login.cpp": ["platform/Manager.cpp"],
    "scenes/sequencer/Shapes.cpp": ["accounts/Login.cpp"],
    "app/Main.cpp": ["scenes/sequencer/Shapes.cpp"],
    "server/Service.cpp": ["platform/VumAppTypes.h", "engine/json/Json.h"],
    "tests/support/Fixture.h": ["platform/Manager.cpp"],
    "tests/platform/ManagerTests.cpp": ["platform/Manager.cpp", "tests/support/Fixture.h", "ui/Panel.h"],
    "tests/server/ServiceTests.cpp": ["server/Service.cpp", "tests/support/Fixture.h"],
    "bench/manager_bench.cpp": ["platform/Manager.cpp", "engine/core/World.h"],
}


class CheckLayers(unittest.TestCase):
    def run_on(self, tree):
        with tempfile.TemporaryDirectory() as root:
            for path, included in tree.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write("#pragma once\n" + "".join(f'#include "{name}"\n' for name in included))
            result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, check=False)
            return result.returncode, result.stdout

    def test_a_tree_that_keeps_its_layers_passes_silently(self):
        self.assertEqual(self.run_on(CLEAN), (0, ""))

    def test_each_include_against_the_layers_fails_naming_its_file_and_line(self):
        cases = [
            ("upward", {"framework/Delegate.h": ["platform/Manager.cpp"]}, "framework/Delegate.h:3:"),
            ("sideways in a layer", {"accounts/Login.cpp": ["recommendations/Trophies.h"],
                                     "recommendations/Trophies.h": ["platform/Manager.cpp"]}, "accounts/Login.cpp:3:"),
            ("engine up to the platform", {"engine/canvas/Text.h": ["platform/Manager.cpp"]}, "engine/canvas/Text.h:3:"),
            ("server beyond the wire records", {"server/Service.cpp": ["platform/Manager.cpp"]}, "server/Service.cpp:4:"),
            ("server into the engine", {"server/Service.cpp": ["engine/core/World.h"]}, "server/Service.cpp:4:"),
            ("library into the tests", {"platform/Manager.cpp": ["tests/support/Fixture.h"]}, "platform/Manager.cpp:4:"),
            ("test above its library", {"tests/platform/ManagerTests.cpp": ["accounts/Login.cpp"]},
             "tests/platform/ManagerTests.cpp:5:"),
            ("server test into the app", {"tests/server/ServiceTests.cpp": ["app/App.cpp"]},
             "tests/server/ServiceTests.cpp:4:"),
            ("bench on the server and the client", {"bench/manager_bench.cpp": ["server/Service.cpp"]},
             "bench/manager_bench.cpp:2:"),
            ("missing file", {"ui/Panel.h": ["ui/Gone.h"]}, "ui/Panel.h:3:"),
        ]
        for name, changes, line in cases:
            with self.subTest(name):
                tree = dict(CLEAN)
                for path, extra in changes.items():
                    tree[path] = tree.get(path, []) + extra
                code, out = self.run_on(tree)
                self.assertEqual(code, 1, out)
                # The planted line, and no include outside its file (a cycle it closes may follow).
                self.assertIn(line + " #include", out)
                planted_file = line.split(":")[0] + ":"
                offending = [l for l in out.splitlines() if not l.startswith(("cycle between", "  "))]
                self.assertTrue(all(problem.startswith(planted_file) for problem in offending), out)

    def test_a_cycle_between_engine_folders_fails_with_every_include_of_it(self):
        tree = dict(CLEAN)
        tree["engine/core/World.h"] = ["engine/canvas/Text.h"]
        code, out = self.run_on(tree)
        self.assertEqual(code, 1)
        self.assertIn("cycle between engine/canvas, engine/core", out)
        self.assertIn('engine/canvas/Text.h:2: #include "engine/core/World.h"', out)
        self.assertIn('engine/core/World.h:2: #include "engine/canvas/Text.h"', out)

    def test_a_root_that_is_no_folder_is_a_usage_error(self):
        result = subprocess.run([sys.executable, SCRIPT, "/nonexistent/tree"], capture_output=True, text=True,
                                check=False)
        self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    unittest.main()
