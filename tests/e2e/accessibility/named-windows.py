#!/usr/bin/python3
"""The windows of a made-up application, for the tests of how the workspace names
applications: a main window "Notizen" whose WM_CLASS class is --window-class and, with
--dialog-class, a dialog "Notiz speichern" transient for it, with a class of its own, which
then has the keyboard. Ends when its standard input closes.

    named-windows.py --window-class CLASS [--dialog-class CLASS]
"""

import argparse
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window-class", required=True)
    parser.add_argument("--dialog-class")
    arguments = parser.parse_args()

    window = Gtk.Window(title="Notizen")
    window.set_wmclass("notizen", arguments.window_class)
    window.set_default_size(320, 200)
    window.show_all()
    if arguments.dialog_class:
        dialog = Gtk.Window(title="Notiz speichern", transient_for=window)
        dialog.set_type_hint(Gdk.WindowTypeHint.DIALOG)
        dialog.set_wmclass("dialog", arguments.dialog_class)
        dialog.set_default_size(240, 120)
        dialog.show_all()

    def quit_on_close(*_):
        Gtk.main_quit()
        return False

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, quit_on_close)
    Gtk.main()


if __name__ == "__main__":
    main()
