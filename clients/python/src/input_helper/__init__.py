"""Drive the input-helper child process: pointer, keyboard, applications and accessibility.

InputHelper blocks; AsyncInputHelper is the same for asyncio."""
from .aio import AsyncInputHelper
from .client import InputHelper
from ._suggest import suggest_combination
from .errors import (
    ERROR_TEXTS,
    CommandError,
    HelperCancelledError,
    HelperError,
    HelperExitedError,
    HelperTimeoutError,
)
from .keys import KEY_NAMES, MODIFIER_NAMES, KeyName, ModifierName
from .records import App, InstalledApp, Point, Resolved, RunningApp, Screen

__all__ = [
    "ERROR_TEXTS",
    "App",
    "AsyncInputHelper",
    "CommandError",
    "HelperCancelledError",
    "HelperError",
    "HelperExitedError",
    "HelperTimeoutError",
    "InputHelper",
    "InstalledApp",
    "KEY_NAMES",
    "KeyName",
    "MODIFIER_NAMES",
    "ModifierName",
    "Point",
    "Resolved",
    "RunningApp",
    "Screen",
    "suggest_combination",
]
