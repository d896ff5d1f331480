#!/usr/bin/python3
"""Prints what a screen reader reads of one application over AT-SPI, one line per accessible
object: its role, its name and the names of the objects that label it, tab-separated.

    atspi-tree.py APPLICATION-NAME [SECONDS [NAME]]

Reaches the accessibility bus of the session bus in DBUS_SESSION_BUS_ADDRESS through GLib's own
D-Bus client (Gio), so it needs no AT-SPI client library. Waits up to SECONDS (default 20) for
the application to register, and for an object called NAME to appear in it. Exits 1 when
either never does.
"""
import sys
import time

from gi.repository import Gio, GLib

ACCESSIBLE = "org.a11y.atspi.Accessible"
REGISTRY = "org.a11y.atspi.Registry"
ROOT = "/org/a11y/atspi/accessible/root"
LABELLED_BY = 2  # ATSPI_RELATION_LABELLED_BY
TIMEOUT_MS = 5000


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE,
                                TIMEOUT_MS, None).unpack()[0]
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def call(bus, node, method, reply):
    name, path = node
    return bus.call_sync(name, path, ACCESSIBLE, method, None, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, TIMEOUT_MS, None).unpack()[0]


def name_of(bus, node):
    name, path = node
    value = bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (ACCESSIBLE, "Name")), GLib.VariantType("(v)"),
                          Gio.DBusCallFlags.NONE, TIMEOUT_MS, None).unpack()[0]
    return value


def children_of(bus, node):
    return [tuple(child) for child in call(bus, node, "GetChildren", "(a(so))")]


def labels_of(bus, node):
    labels = []
    for kind, targets in call(bus, node, "GetRelationSet", "(a(ua(so)))"):
        if kind == LABELLED_BY:
            labels.extend(name_of(bus, tuple(target)) for target in targets)
    return labels


def application(bus, wanted, seconds):
    deadline = time.monotonic() + seconds
    while True:
        for node in children_of(bus, (REGISTRY, ROOT)):
            try:
                if name_of(bus, node) == wanted:
                    return node
            except GLib.Error:
                continue
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def walk(bus, node, seen, out):
    if node in seen:
        return
    seen.add(node)
    # The tree is live: an object that goes while it is read (a window closed, a row redrawn)
    # is left out, with what stood under it.
    try:
        role = call(bus, node, "GetRoleName", "(s)")
        line = "\t".join([role, name_of(bus, node)] + labels_of(bus, node))
        children = children_of(bus, node)
    except GLib.Error as error:
        if "UnknownObject" not in str(error):
            raise
        return
    out.append(line)
    for child in children:
        walk(bus, child, seen, out)


def main():
    wanted = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    awaited = sys.argv[3] if len(sys.argv) > 3 else None
    deadline = time.monotonic() + seconds
    bus = accessibility_bus()
    app = application(bus, wanted, seconds)
    if app is None:
        print(f"atspi-tree: no application named {wanted!r} on the accessibility bus",
              file=sys.stderr)
        return 1
    while True:
        lines = []
        walk(bus, app, set(), lines)
        if awaited is None or any(line.split("\t")[1:2] == [awaited] for line in lines):
            print("\n".join(lines))
            return 0
        if time.monotonic() > deadline:
            print(f"atspi-tree: nothing named {awaited!r} in {wanted!r}", file=sys.stderr)
            return 1
        time.sleep(0.3)


if __name__ == "__main__":
    sys.exit(main())
