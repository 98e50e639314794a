#!/usr/bin/env python3
"""Runs again, as the unprivileged user nobody, every test case that a run as root skipped.

Some cases need a user whom permissions stop (an unreadable directory, a directory that
cannot be entered); run as root, as CI is, they are skipped. This takes the cases marked
skipped in the JUnit file of that ctest run (`make check` writes BUILD/ctest-junit.xml),
runs each one's command as nobody, and fails if one fails or is still skipped.

Usage: rerun-skipped-as-user.py BUILD_DIR
"""
import json
import os
import pwd
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

USER, GROUP = "nobody", "nogroup"


def skipped_cases(junit):
    root = ET.parse(junit).getroot()
    return [case.get("name") for case in root.iter("testcase") if case.find("skipped") is not None]


def commands(build):
    shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True,
                           capture_output=True, text=True).stdout
    out = {}
    for test in json.loads(shown)["tests"]:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        out[test["name"]] = (test["command"], props.get("ENVIRONMENT", []), props.get("TIMEOUT", 300))
    return out


def blocked_ancestors(path):
    """The directories on the way to `path` that others may not pass through."""
    blocked, parts = [], os.path.realpath(path).split("/")[1:]
    for i in range(1, len(parts)):
        d = "/" + "/".join(parts[:i])
        if not os.stat(d).st_mode & stat.S_IXOTH:
            blocked.append((d, parts[i]))
    return blocked


def open_the_way(path):
    """In this process's own mount namespace, lays each directory that nobody may not pass
    through over with an open one that holds only the way on, so that the build directory
    is reached by its own path (the test programs carry their paths built in)."""
    for directory, child in blocked_ancestors(path):
        hold = tempfile.mkdtemp()
        subprocess.run(["mount", "--bind", os.path.join(directory, child), hold], check=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=0755,size=1m", "tmpfs", directory], check=True)
        os.mkdir(os.path.join(directory, child))
        subprocess.run(["mount", "--move", hold, os.path.join(directory, child)], check=True)
        os.rmdir(hold)


def main():
    build = os.path.abspath(sys.argv[1])
    if os.geteuid() != 0:
        print("not root: no case was skipped for being run as root")
        return 0
    cases = skipped_cases(os.path.join(build, "ctest-junit.xml"))
    if not cases:
        print("no case was skipped")
        return 0
    if blocked_ancestors(build) and os.environ.get("ZINTARA_OWN_MOUNTS") != "1":
        # A mount namespace of its own, left with the process: nothing outside changes.
        os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "env",
                              "ZINTARA_OWN_MOUNTS=1", sys.executable] + sys.argv)
    if blocked_ancestors(build):
        open_the_way(build)

    known = commands(build)
    nobody = pwd.getpwnam(USER)
    failed = []
    for name in cases:
        if name not in known:
            failed.append(name)
            print(f"FAILED: {name}: no such test in {build}")
            continue
        command, environment, timeout = known[name]
        with tempfile.TemporaryDirectory() as home:
            os.chown(home, nobody.pw_uid, nobody.pw_gid)
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8",
                   "XDG_RUNTIME_DIR": home}
            env.update(e.split("=", 1) for e in environment)
            run = subprocess.run(["setpriv", f"--reuid={USER}", f"--regid={GROUP}", "--clear-groups",
                                  "--inh-caps=-all", "--"] + command,
                                 cwd=home, env=env, capture_output=True, text=True, timeout=timeout)
        output = run.stdout + run.stderr
        if run.returncode != 0 or "[  SKIPPED ]" in output:
            failed.append(name)
            print(f"FAILED as {USER}: {name}\n{output}")
        else:
            print(f"ok as {USER}: {name}")
    print(f"{len(cases) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
