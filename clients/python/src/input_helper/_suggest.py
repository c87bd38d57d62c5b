"""The nearest valid combination to one the helper did not know, for the error a parent sees:
"Ctrl+A" is "ctrl+a", "enter" is "return"."""
from __future__ import annotations

from typing import Optional, Sequence

from .keys import KEY_ALIASES, KEY_NAMES, MODIFIER_NAMES


def _edit_distance(a: str, b: str) -> int:
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        row = [i]
        for j, cb in enumerate(b, 1):
            row.append(min(previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = row
    return previous[-1]


def _nearest(piece: str, names: Sequence[str]) -> Optional[str]:
    # A one-letter slip in a short name, two in a longer one; never a guess at a single
    # character, which would turn any unknown letter into some other key.
    spelled = piece.strip().lower()
    if spelled in names:
        return spelled
    alias = KEY_ALIASES.get(spelled)
    if alias in names:
        return alias
    if len(spelled) < 2:
        return None
    allowed = 1 if len(spelled) < 5 else 2
    best, best_distance = None, allowed + 1
    for name in names:
        if len(name) < 2:
            continue
        distance = _edit_distance(spelled, name)
        if distance < best_distance:
            best, best_distance = name, distance
    return best


def suggest_combination(combination: str) -> Optional[str]:
    """The valid combination nearest to the one given, or None when none is near."""
    pieces = [piece for piece in combination.split("+") if piece.strip()]
    if not pieces:
        return None
    named = []
    for i, piece in enumerate(pieces):
        found = _nearest(piece, KEY_NAMES if i == len(pieces) - 1 else MODIFIER_NAMES)
        if found is None:
            return None
        named.append(found)
    suggestion = "+".join(named)
    return None if suggestion == combination else suggestion
