"""A headless desktop session for looking at the application as a screen reader does.

An X server (Xvfb), a private session bus that can start nothing but the accessibility bus (so no desktop
portal or other service is activated behind the test's back), and the accessibility bus itself, enabled.
Everything started here is stopped by close(), in the reverse order.
"""

import os
import shutil
import subprocess
import tempfile
import time

A11Y_SERVICE = "/usr/share/dbus-1/services/org.a11y.Bus.service"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Unavailable(Exception):
    """The machine lacks something the session needs; the test is skipped, saying what."""


def missing_prerequisites():
    """What this machine lacks for the session, as a list of readable names (empty when nothing)."""
    missing = []
    for program in ("Xvfb", "dbus-daemon", "xdotool"):
        if shutil.which(program) is None:
            missing.append(program)
    for path in (A11Y_SERVICE, BUS_LAUNCHER):
        if not os.path.exists(path):
            missing.append(path + " (at-spi2-core)")
    try:
        import gi  # noqa: F401

        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401
    except (ImportError, ValueError) as error:
        missing.append("pyatspi / gir1.2-atspi-2.0 (%s)" % error)
    return missing


class Session:
    def __init__(self):
        self.scratch = tempfile.mkdtemp(prefix="plivra-a11y-")
        self._processes = []
        self.env = {}
        try:
            self._start_x()
            self._start_bus()
            self._start_a11y_bus()
        except BaseException:
            self.close()
            raise

    # ---- X server

    def _start_x(self):
        read_end, write_end = os.pipe()
        x = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        self._processes.append(x)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Unavailable("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    # ---- Session bus

    def _start_bus(self):
        services = os.path.join(self.scratch, "services")
        os.makedirs(services)
        with open(A11Y_SERVICE) as source, open(os.path.join(services, "org.a11y.Bus.service"), "w") as copy:
            # Without systemd the launcher is started by the bus itself.
            copy.writelines(line for line in source if not line.startswith("SystemdService="))
        config = os.path.join(self.scratch, "session.conf")
        with open(config, "w") as out:
            out.write(
                """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%s</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%s</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""
                % (self.scratch, services)
            )
        bus = subprocess.Popen(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
        )
        self._processes.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise Unavailable("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    # ---- Accessibility bus

    def _start_a11y_bus(self):
        launcher = subprocess.Popen(
            [BUS_LAUNCHER, "--launch-immediately"],
            env=self.environment(),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        self._processes.append(launcher)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self._bus_call("GetAddress") is not None:
                break
            time.sleep(0.1)
        else:
            raise Unavailable("the accessibility bus did not start")
        self._enable_accessibility()

    def _connection(self):
        from gi.repository import Gio

        return Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None,
            None,
        )

    def _bus_call(self, method):
        from gi.repository import Gio, GLib

        try:
            return self._connection().call_sync(
                "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", method, None, None, Gio.DBusCallFlags.NONE, 2000, None
            )
        except GLib.Error:
            return None

    def _enable_accessibility(self):
        from gi.repository import Gio, GLib

        self._connection().call_sync(
            "org.a11y.Bus",
            "/org/a11y/bus",
            "org.freedesktop.DBus.Properties",
            "Set",
            GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
            None,
            Gio.DBusCallFlags.NONE,
            2000,
            None,
        )

    # ----

    def environment(self, **extra):
        """The environment of a program of this session: the display, the bus, a scratch home."""
        env = dict(os.environ)
        env.update(self.env)
        runtime = os.path.join(self.scratch, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        env["HOME"] = os.path.join(self.scratch, "home")
        os.makedirs(env["HOME"], exist_ok=True)
        env.update(extra)
        return env

    def start(self, argv, **extra):
        process = subprocess.Popen(argv, env=self.environment(**extra), stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
        self._processes.append(process)
        return process

    def close(self):
        while self._processes:
            process = self._processes.pop()
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)
