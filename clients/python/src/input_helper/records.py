"""The values the helper's replies carry, as the parent application sees them."""
from __future__ import annotations

from dataclasses import dataclass
from typing import Any, Optional, Union


@dataclass(frozen=True)
class RunningApp:
    """A running application: what apps(), frontmost() and app_at() describe."""

    name: str
    bundle_id: str
    pid: int
    active: bool


@dataclass(frozen=True)
class InstalledApp:
    """An application installed on disk, not running: what resolve() and open() may describe."""

    name: str
    bundle_id: str


App = Union[RunningApp, InstalledApp]


@dataclass(frozen=True)
class Screen:
    """One display, in the coordinate space of move() and click(); scale is its backing scale
    (1, 2, 1.5, ...)."""

    x: float
    y: float
    width: float
    height: float
    scale: float
    primary: bool


@dataclass(frozen=True)
class Point:
    """A place in the coordinate space of move() and click()."""

    x: float
    y: float


@dataclass(frozen=True)
class Resolved:
    """The result of resolve(): found tells whether anything matched."""

    found: bool
    app: Optional[App]


def to_app(record: Any) -> Optional[App]:
    """The helper sends the empty object when there is no application; that is None here."""
    if not isinstance(record, dict):
        return None
    name, bundle_id = record.get("name"), record.get("bundleId")
    if not isinstance(name, str) or not isinstance(bundle_id, str):
        return None
    pid, active = record.get("pid"), record.get("active")
    if isinstance(pid, int) and isinstance(active, bool):
        return RunningApp(name, bundle_id, pid, active)
    return InstalledApp(name, bundle_id)
