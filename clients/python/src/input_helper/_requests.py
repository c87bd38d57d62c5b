"""The requests whose fields depend on their arguments, checked and built once for both clients."""
from __future__ import annotations

from typing import Any, Dict, Optional

from . import _checks as check


def click(x: Any, y: Any, button: Any, count: Any, modifiers: Optional[str]) -> Dict[str, Any]:
    check.number("x", x), check.number("y", y), check.button(button)
    check.number("count", count), check.optional_text("modifiers", modifiers)
    request = {"cmd": "click", "x": x, "y": y, "button": button, "count": count}
    if modifiers is not None:
        request["modifiers"] = modifiers
    return request


def drag(x: Any, y: Any, x2: Any, y2: Any, button: Any, modifiers: Optional[str]) -> Dict[str, Any]:
    for key, value in (("x", x), ("y", y), ("x2", x2), ("y2", y2)):
        check.number(key, value)
    check.button(button, ("left", "middle")), check.optional_text("modifiers", modifiers)
    request = {"cmd": "drag", "x": x, "y": y, "x2": x2, "y2": y2}
    if button != "left":
        request["button"] = button
    if modifiers is not None:
        request["modifiers"] = modifiers
    return request
