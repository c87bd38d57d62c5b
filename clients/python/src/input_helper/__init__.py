"""Drive the input-helper child process: pointer, keyboard, applications and accessibility.

InputHelper blocks; AsyncInputHelper is the same for asyncio."""
from .aio import AsyncInputHelper
from .client import InputHelper
from .errors import (
    ERROR_TEXTS,
    CommandError,
    HelperError,
    HelperExitedError,
    HelperTimeoutError,
)
from .records import App, InstalledApp, Point, Resolved, RunningApp, Screen

__all__ = [
    "ERROR_TEXTS",
    "App",
    "AsyncInputHelper",
    "CommandError",
    "HelperError",
    "HelperExitedError",
    "HelperTimeoutError",
    "InputHelper",
    "InstalledApp",
    "Point",
    "Resolved",
    "RunningApp",
    "Screen",
]
