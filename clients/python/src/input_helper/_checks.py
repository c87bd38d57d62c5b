"""The kinds of the values a call takes, checked before anything is sent: the helper reads a
field of another kind as its default, so move("10", 20) would move to (0, 20)."""
from __future__ import annotations

from typing import Any


def _kind(value: Any) -> str:
    return "None" if value is None else type(value).__name__


def number(key: str, value: Any) -> None:
    # bool is an int to Python, never a coordinate or a count to the helper.
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TypeError(f'"{key}" must be a number, not {_kind(value)}')


def text(key: str, value: Any) -> None:
    if not isinstance(value, str):
        raise TypeError(f'"{key}" must be a str, not {_kind(value)}')


def button(value: Any, buttons: tuple = ("left", "right", "middle")) -> None:
    """buttons: those the command presses; the helper would take any other text as the left."""
    if not isinstance(value, str) or value not in buttons:
        shown = repr(value) if isinstance(value, str) else _kind(value)
        names = ", ".join(f'"{b}"' for b in buttons)
        raise TypeError(f'"button" must be one of {names}, not {shown}')


def optional_text(key: str, value: Any) -> None:
    if value is not None:
        text(key, value)
