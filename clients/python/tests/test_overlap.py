"""Calls in flight together each get their own reply: from threads with the blocking client,
from tasks with the asyncio one."""
import asyncio
import os
from concurrent.futures import ThreadPoolExecutor

import pytest

from conftest import HEADLESS, HELPER, posts_input

from input_helper import AsyncInputHelper, CommandError, InputHelper, Resolved


def calls(helper):
    """Thirty rounds of three calls whose replies differ in shape."""
    for i in range(30):
        yield i, 0, helper.ping
        yield i, 1, lambda i=i: helper.key("a" if i % 2 else "nokey")
        yield i, 2, lambda i=i: helper.resolve(f"app {i}")


def check(round_, kind, outcome):
    if kind == 0:
        assert outcome == 1
    elif kind == 1 and round_ % 2:
        assert outcome is None
    elif kind == 1:
        assert isinstance(outcome, CommandError) and outcome.error == "unknown key combination"
    else:
        assert outcome == Resolved(False, None)


def settle(call):
    try:
        return call()
    except CommandError as error:
        return error


@posts_input
def test_threads_share_one_blocking_helper():
    with InputHelper(HELPER, env=HEADLESS) as helper, ThreadPoolExecutor(8) as pool:
        work = list(calls(helper))
        for (round_, kind, _), outcome in zip(work, pool.map(lambda w: settle(w[2]), work)):
            check(round_, kind, outcome)


@posts_input
def test_tasks_share_one_asyncio_helper():
    async def main():
        async with AsyncInputHelper(HELPER, env=HEADLESS) as helper:
            work = list(calls(helper))
            outcomes = await asyncio.gather(*(w[2]() for w in work), return_exceptions=True)
            for (round_, kind, _), outcome in zip(work, outcomes):
                check(round_, kind, outcome)
            # What was sent before close() is still answered.
            typed, pinged, _ = await asyncio.gather(
                helper.type("x" * 100), helper.ping(), helper.close()
            )
            assert (typed, pinged, helper.pid) == (None, 1, None)

    asyncio.run(main())


def live_helpers():
    """This process's children that run the helper."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            exe = os.path.realpath(f"/proc/{entry}/exe")
            if parent == os.getpid() and exe == os.path.realpath(HELPER):
                found.append(int(entry))
        except (OSError, ValueError, IndexError):
            continue
    return found


@pytest.mark.skipif(not os.path.isdir("/proc/self"), reason="reads children from /proc")
def test_asyncio_calls_cancelled_while_the_helper_starts_leave_no_helper_behind():
    async def body():
        helper = AsyncInputHelper(HELPER, env=HEADLESS)
        first = asyncio.ensure_future(helper.ping())
        await asyncio.sleep(0)  # the call is now waiting for the helper to start
        first.cancel()
        with pytest.raises(asyncio.CancelledError):
            await first
        assert await helper.ping() == 1
        running = live_helpers()
        await helper.close()
        return running, helper.pid

    running, pid = asyncio.run(body())
    assert len(running) == 1 and pid is None
    assert live_helpers() == []
