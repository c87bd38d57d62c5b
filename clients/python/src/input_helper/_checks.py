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


def button(value: Any) -> None:
    if value not in ("left", "right") or not isinstance(value, str):
        shown = repr(value) if isinstance(value, str) else _kind(value)
        raise TypeError(f'"button" must be "left" or "right", not {shown}')
