#!/ usr / bin / env python3
"""scripts/check-includes on planted trees: every edge against the layers fails naming its file and line."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../scripts/check-includes")

#(case, file, its text, the message expected or None when the tree must pass)
CASES = [
    ("level up to flow", "level/LevelPC.cpp", '#include "flow/LevelControl.h"\n', "flow/ is above level/"),
    ("common up to fixtures", "common/X.cpp", '#include "fixtures/ToiletPC.h"\n', "fixtures/ is above common/"),
    ("services up to presentation", "services/A.h", '#include "presentation/PanelGame.h"\n', "presentation/ is above services/"),
    ("fixtures up to customers", "fixtures/T.cpp", ' # include "customers/PersonPC.h"\n', "customers/ is above fixtures/"),
    ("engine into game", "engine/core/W.cpp", '#include "common/KvFunc.h"\n', "the engine includes no game"),
    ("engine into a backend", "engine/core/W.cpp", '#include "engine/backends/gl/Renderer.h"\n', "engine interfaces include no backend"),
    ("game into a backend", "prefabs/P.cpp", '#include "engine/backends/sqlite/SqlitePrefStore.h"\n', "never engine/backends/"),
    ("tools into app", "tools/T.cpp", '#include "app/headless/Driver.h"\n', "only app/, tests/, fuzz/ and bench/ may include app code"),
    ("server into game", "server/S.cpp", '#include "flow/MainControl.h"\n', "the maker's server sees the engine and itself only"),
    ("relative include up", "level/Sub.cpp", '#include "../flow/LevelControl.h"\n', "flow/ is above level/"),
    ("down the stack", "flow/F.cpp", '#include "level/LevelPC.h"\n#include "common/KvFunc.h"\n#include "engine/core/World.h"\n', None),
    ("app includes everything", "app/headless/D.cpp", '#include "prefabs/GameScene.h"\n#include "engine/backends/sqlite/S.h"\n', None),
    ("tests include everything", "tests/level/T.cpp", '#include "app/headless/Driver.h"\n#include "flow/MainControl.h"\n', None),
    ("system headers", "common/C.cpp", "#include <vector>\n#include \"nlohmann/json.hpp\"\n", None),
    ("same folder", "customers/P.cpp", '#include "PersonPC.h"\n', None),
]


class CheckIncludes(unittest.TestCase):
    def run_on(self, path, text):
        with tempfile.TemporaryDirectory() as root:
#Targets exist where a relative include would find them, as in a real tree.
            for target in ("flow/LevelControl.h", "customers/PersonPC.h"):
                os.makedirs(os.path.join(root, os.path.dirname(target)), exist_ok=True)
                open(os.path.join(root, target), "w").close()
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write("// planted\n" + text)
            return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)

    def test_cases(self):
        for name, path, text, message in CASES:
            with self.subTest(name):
                result = self.run_on(path, text)
                if message is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stderr)
#The planted include is on line 2, after the comment.
                    self.assertIn(f"{path}:2: includes", result.stderr)
                    self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
