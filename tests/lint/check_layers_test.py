#!/usr/bin/env python3
"""scripts/check-layers on a small tree (a git checkout, and a plain folder): every include
against the rule is reported as file:line, allowed ones are not, and the exit status says
whether there was one."""

import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = sys.argv[1]

FILES = {
    # allowed
    "src/platform/Log.cpp": '#include "platform/Log.h"\n#include <curl/curl.h>\n',
    "src/host/Scene.cpp": '#include "host/Scene.h"\n#include "platform/Log.h"\n',
    "src/gfx/Text.cpp": '#include "gfx/Text.h"\n#include "host/Scene.h"\n#include <vector>\n',
    "src/service/NetWork.cpp": '#include "shell/WindowManager.h"\n#include "host/Task.h"\n',
    "src/account/Login.cpp": '#include "download/DownLoadManager.h"\n#include "service/NetWork.h"\n',
    "src/app/App.cpp": '#include "catalog_demo/Server.h"\n#include "gfx/Text.h"\n#include "account/Login.h"\n',
    "catalog-demo/src/Server.cpp": '#include "catalog_demo/Server.h"\n#include "Form.h"\n',
    "tests/host/T.cpp": '#include "service/NetWork.h"\n',
    # offenders
    "src/platform/Bad.cpp": '// platform knows nothing of the host\n#include "host/Scene.h"\n',
    "src/host/Bad.h": '#pragma once\n#include "gfx/Text.h"\n  #  include <service/NetWork.h>\n',
    "src/gfx/Bad.cpp": '#include "shell/WindowManager.h"\n',
    "src/shell/Bad.cpp": '#include "service/NetWork.h"\n',
    "src/download/Bad.cpp": '#include "account/Login.h"\n#include "app/App.h"\n',
    "catalog-demo/src/Bad.cpp": '#include "platform/Log.h"\n',
    "src/newthing/X.cpp": '#include "host/Scene.h"\n',
}

EXPECTED = {
    "src/platform/Bad.cpp:2:",
    "src/host/Bad.h:2:",
    "src/host/Bad.h:3:",
    "src/gfx/Bad.cpp:1:",
    "src/shell/Bad.cpp:1:",
    "src/download/Bad.cpp:1:",
    "src/download/Bad.cpp:2:",
    "catalog-demo/src/Bad.cpp:1:",
    "src/newthing/X.cpp:1:",
}


def run(root):
    return subprocess.run([sys.executable, CHECK, str(root)], capture_output=True, text=True)


def check(git):
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        if git:
            subprocess.run(["git", "init", "-q", str(root)], check=True)
        for name, text in FILES.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        r = run(root)
        found = {line.split(" ", 1)[0] for line in r.stdout.splitlines()}
        ok = True
        if r.returncode != 1:
            print(f"exit status {r.returncode}, expected 1")
            ok = False
        if found != EXPECTED:
            print("missing:", sorted(EXPECTED - found))
            print("unexpected:", sorted(found - EXPECTED))
            ok = False
        for name in [n for n in FILES if "Bad" in n or "newthing" in n]:
            (root / name).unlink()
        clean = run(root)
        if clean.returncode != 0 or clean.stdout:
            print("the allowed includes were reported:\n" + clean.stdout)
            ok = False
        if not ok:
            print("in a git checkout" if git else "in a plain folder", r.stdout, r.stderr)
        return ok


if __name__ == "__main__":
    # A git checkout lists its files through git; a plain folder (a source archive) is walked.
    sys.exit(0 if check(git=True) and check(git=False) else 1)
