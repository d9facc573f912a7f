#!/usr/bin/python3
# password-in-memory.py PROGRAM PORTAL
# On an X server of its own (x-server.sh): the program runs without core dumps, and after a login
# with the remember box ticked (the password sealed into data.dat) its memory, taken with gcore
# (core dumps allowed by QUORVEL_ALLOW_CORE_DUMPS=1), holds no copy of the password: neither its
# bytes nor its UTF-16 form. Exit status 0 when both hold.
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM, PORTAL = sys.argv[1], sys.argv[2]
ACCOUNT, PASSWORD = "demo", "demo1234"
failures = []


def check(condition, what):
    print(("PASS: " if condition else "FAIL: ") + what, file=sys.stderr)
    if not condition:
        failures.append(what)


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    return None


def dialog_place():
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    match = re.search(r"609x278\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", tree)
    return (int(match.group(1)), int(match.group(2))) if match else None


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


home = tempfile.mkdtemp()
program_dir = os.path.join(home, "bin")
shutil.copytree(os.path.dirname(os.path.realpath(PROGRAM)), program_dir, symlinks=True)
program_path = os.path.join(program_dir, os.path.basename(PROGRAM))
portal = subprocess.Popen([PORTAL, "--port", "0"], stdout=subprocess.PIPE, text=True)
program = None
try:
    match = None
    while match is None:
        line = portal.stdout.readline()
        if not line:
            sys.exit("the demo portal did not start")
        match = re.match(r"listening on http://(127\.0\.0\.1:\d+)", line)
    env = dict(os.environ, QUORVEL_LOGIN_HOST=match.group(1), QUORVEL_PORTAL_HOST=match.group(1),
               HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("QUORVEL_ALLOW_CORE_DUMPS", None)

    # Started as users start it: no core dumps, whatever limit it was given.
    program = subprocess.Popen([program_path], env=env, cwd=home)
    check(wait_for(dialog_place, 60) is not None, "the login dialog shows")
    with open("/proc/%d/limits" % program.pid) as limits:
        core = re.search(r"Max core file size\s+(\S+)\s+(\S+)", limits.read())
    check(core is not None and core.groups() == ("0", "0"),
          "core dumps are off: %s" % (core.groups() if core else None,))
    program.terminate()
    program.wait(30)
    wait_for(lambda: dialog_place() is None, 30)

    # Allowed for debugging, logged in with the remember box ticked.
    env["QUORVEL_ALLOW_CORE_DUMPS"] = "1"
    program = subprocess.Popen([program_path], env=env, cwd=home)
    place = wait_for(dialog_place, 60)
    check(place is not None, "the login dialog shows again")
    x, y = place
    time.sleep(1)
    xdotool("mousemove", str(x + 120), str(y + 214), "click", "1")
    xdotool("type", "--delay", "30", ACCOUNT)
    xdotool("mousemove", str(x + 310), str(y + 214), "click", "1")
    xdotool("type", "--delay", "30", PASSWORD)
    xdotool("mousemove", str(x + 486), str(y + 212), "click", "1")
    xdotool("key", "Return")

    data = os.path.join(program_dir, "data.dat")

    def sealed():
        try:
            with open(data, "rb") as f:
                content = f.read()
        except OSError:
            return False
        return content.startswith(ACCOUNT.encode() + b"\r\n") and len(content) > 30

    check(wait_for(sealed, 60), "the login went through and the password was sealed")
    check(wait_for(lambda: dialog_place() is None, 30), "the login dialog is gone")
    time.sleep(3)

    core_file = os.path.join(home, "core")
    subprocess.run(["gcore", "-o", core_file, str(program.pid)], capture_output=True, timeout=120)
    dumps = [f for f in os.listdir(home) if f.startswith("core")]
    check(bool(dumps), "gcore took the program's memory")
    if dumps:
        with open(os.path.join(home, dumps[0]), "rb") as f:
            memory = f.read()
        for form, needle in (("bytes", PASSWORD.encode()),
                             ("UTF-16", PASSWORD.encode("utf-16-le"))):
            found = memory.count(needle)
            check(found == 0, "no copy of the password (%s) in memory: %d found" % (form, found))
finally:
    if program is not None:
        program.terminate()
        try:
            program.wait(30)
        except subprocess.TimeoutExpired:
            program.kill()
    portal.terminate()
    shutil.rmtree(home, ignore_errors=True)

sys.exit(1 if failures else 0)
