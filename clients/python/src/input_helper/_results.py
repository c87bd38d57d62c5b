"""What each command's reply gives the caller."""
from __future__ import annotations

from typing import List, Optional

from .records import App, Point, Resolved, RunningApp, Screen, to_app


def version(reply: dict) -> int:
    return reply["version"]


def accessibility(reply: dict) -> bool:
    return reply["accessibility"]


def secure(reply: dict) -> bool:
    return reply["secure"]


def app(reply: dict) -> Optional[App]:
    return to_app(reply.get("app"))


def running_app(reply: dict) -> Optional[RunningApp]:
    found = to_app(reply.get("app"))
    return found if isinstance(found, RunningApp) else None


def apps(reply: dict) -> List[RunningApp]:
    return [a for a in map(to_app, reply["apps"]) if isinstance(a, RunningApp)]


def resolved(reply: dict) -> Resolved:
    return Resolved(reply["found"], to_app(reply.get("app")))


def screens(reply: dict) -> List[Screen]:
    return [
        Screen(s["x"], s["y"], s["width"], s["height"], s["scale"], s["primary"])
        for s in reply["screens"]
    ]


def point(reply: dict) -> Point:
    return Point(reply["x"], reply["y"])


def nothing(reply: dict) -> None:
    return None
