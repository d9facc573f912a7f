#!/usr/bin/python3
# atspi-login-dialog.py PROGRAM PORTAL
# The login dialog as a screen reader meets it: run inside a session bus of its own
# (dbus-run-session) and an X server (x-server.sh). Starts the accessibility bus, turns
# assistive technologies on as a desktop's screen reader does (org.a11y.Status IsEnabled), starts
# the program and reads the dialog over AT-SPI: the names and descriptions of its controls, and
# their extents against the X window's own place on the screen. Then logs in to the demo portal
# (PORTAL, the demo portal program) and reads the portal's page: the engine must have built its
# accessibility tree. Exit status 0 when all hold.
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

PROGRAM, PORTAL = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    return None


launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
wait_for(lambda: subprocess.run(
    ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
     "org.a11y.Bus.GetAddress"], capture_output=True).returncode == 0, 20)
subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                "string:IsEnabled", "variant:boolean:true"], check=True, capture_output=True)

portal = subprocess.Popen([PORTAL, "--port", "0"], stdout=subprocess.PIPE, text=True)
match = None
while match is None:
    line = portal.stdout.readline()
    if not line:
        sys.exit("the demo portal did not start")
    match = re.match(r"listening on http://(127\.0\.0\.1:\d+)", line)
host = match.group(1)

env = dict(os.environ, QUORVEL_LOGIN_HOST=host, QUORVEL_PORTAL_HOST=host)
env.pop("QT_QPA_PLATFORM", None)
env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
home = tempfile.mkdtemp()
env.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data")
# The program keeps data.dat beside itself: it runs from a copy of the built folder.
program_dir = os.path.join(home, "bin")
shutil.copytree(os.path.dirname(os.path.realpath(PROGRAM)), program_dir, symlinks=True)
program = subprocess.Popen([os.path.join(program_dir, os.path.basename(PROGRAM))], env=env,
                           cwd=home)


def top_windows(role):
    """Every application's top-level windows of this role, as a screen reader lists them."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and window.get_role() == role:
                yield window


def find_dialog():
    return next((window for window in top_windows(Atspi.Role.DIALOG) if window.get_name()), None)


try:
    dialog = wait_for(find_dialog, 60)
    check(dialog is not None, "a named dialog reachable over AT-SPI")
    if dialog is None:
        sys.exit(1)
    check(dialog.get_name() == "Corvantis 登录", "the dialog's name: %r" % dialog.get_name())
    check(bool(dialog.get_description()), "the dialog's description")

    controls = {}
    for i in range(dialog.get_child_count()):
        child = dialog.get_child_at_index(i)
        if child.get_state_set().contains(Atspi.StateType.SHOWING):
            controls[child.get_name()] = child
    wanted = {
        "账号": Atspi.Role.TEXT,
        "密码": Atspi.Role.PASSWORD_TEXT,
        "记住密码": Atspi.Role.CHECK_BOX,
        "登录": Atspi.Role.PUSH_BUTTON,
        "退出": Atspi.Role.PUSH_BUTTON,
        "忘记密码": Atspi.Role.PUSH_BUTTON,
        "无法登陆": Atspi.Role.PUSH_BUTTON,
        "联系客服": Atspi.Role.PUSH_BUTTON,
    }
    for name, role in wanted.items():
        control = controls.get(name)
        check(control is not None, "a control named %s among %r" % (name, sorted(controls)))
        if control is None:
            continue
        check(control.get_role() == role, "%s is a %s" % (name, role.value_nick))
        check(bool(control.get_description()), "%s has a description" % name)
    for name, control in controls.items():
        check(bool(name), "every control shown has a name (a %s has none)"
              % control.get_role_name())

    # Where the X server has the window, against what AT-SPI says. The program may have other
    # windows mapped (a message box, say): the dialog's is the one of its size.
    extents = dialog.get_extents(Atspi.CoordType.SCREEN)
    window_ids = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                 str(program.pid)], capture_output=True, text=True).stdout.split()
    places = []
    for window_id in window_ids:
        info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True,
                              text=True).stdout
        size = tuple(int(re.search(r"%s:\s+(\d+)" % key, info).group(1))
                     for key in ("Width", "Height"))
        if size == (extents.width, extents.height):
            places.append(tuple(int(re.search(r"Absolute upper-left %s:\s+(-?\d+)" % axis,
                                              info).group(1)) for axis in ("X", "Y")))
    check(len(places) == 1, "one X window of the dialog's size %dx%d: %r"
          % (extents.width, extents.height, places))
    x, y = places[0] if places else (0, 0)
    check((x, y) != (0, 0), "the dialog is centred, not in the corner")
    check((extents.x, extents.y) == (x, y),
          "the dialog's extents (%d,%d) are the X window's (%d,%d)"
          % (extents.x, extents.y, x, y))
    account = controls.get("账号")
    if account is not None:
        field = account.get_extents(Atspi.CoordType.SCREEN)
        check(x < field.x < x + extents.width and y < field.y < y + extents.height,
              "the account field's extents (%d,%d) lie in the window" % (field.x, field.y))

    # Logged in as a user would, the portal's page is read: its document holds the page's text.
    def click(control):
        box = control.get_extents(Atspi.CoordType.SCREEN)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                        str(box.y + box.height // 2), "click", "1"], check=True)

    def type_into(name, text):
        click(controls[name])
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    type_into("账号", "demo")
    type_into("密码", "demo1234")
    subprocess.run(["xdotool", "key", "Return"], check=True)

    def texts(accessible, depth=0):
        found = [accessible.get_name() or ""]
        if depth < 30:
            for i in range(accessible.get_child_count()):
                child = accessible.get_child_at_index(i)
                if child is not None:
                    found += texts(child, depth + 1)
        return found

    def documents(accessible, depth=0):
        if accessible.get_role() == Atspi.Role.DOCUMENT_WEB:
            return [accessible]
        found = []
        if depth < 30:
            for i in range(accessible.get_child_count()):
                child = accessible.get_child_at_index(i)
                if child is not None:
                    found += documents(child, depth + 1)
        return found

    def portal_document():
        for window in top_windows(Atspi.Role.FRAME):
            for document in documents(window):
                if document.get_child_count() > 0:
                    return document
        return None

    document = wait_for(portal_document, 90)
    check(document is not None, "the portal page's document has content over AT-SPI")
    if document is not None:
        check(any(text.strip() for text in texts(document)),
              "the portal page's text is read: %r" % texts(document)[:10])
finally:
    program.terminate()
    portal.terminate()
    try:
        program.wait(10)
    except subprocess.TimeoutExpired:
        program.kill()
    launcher.terminate()
    shutil.rmtree(home, ignore_errors=True)

sys.exit(1 if failures else 0)
