#!/usr/bin/python3
"""Does what a screen reader does with a control: runs one of its accessible actions.
The first element of the process PID whose role and name are ROLE and NAME gets the
action named ACTION (compared without regard to case). Exits 0 once the action is done,
1 when there is no such element or no such action.

    atspi-action.py PID ROLE NAME ACTION
"""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find(element, role, name):
    if element.get_role_name() == role and element.get_name() == name:
        return element
    for index in range(element.get_child_count()):
        child = element.get_child_at_index(index)
        if child is not None:
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def main():
    pid, role, name, action = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application.get_process_id() != pid:
            continue
        element = find(application, role, name)
        if element is None:
            continue
        names = [element.get_action_name(i) for i in range(element.get_n_actions())]
        for i, candidate in enumerate(names):
            if candidate.lower() == action.lower():
                return 0 if element.do_action(i) else 1
        print(f"{role} {name!r} offers only {names}", file=sys.stderr)
        return 1
    print(f"no {role} named {name!r} in process {pid}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
