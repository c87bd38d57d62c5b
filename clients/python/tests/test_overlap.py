"""Calls in flight together each get their own reply: from threads with the blocking client,
from tasks with the asyncio one."""
import asyncio
from concurrent.futures import ThreadPoolExecutor

from conftest import HEADLESS, HELPER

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


def test_threads_share_one_blocking_helper():
    with InputHelper(HELPER, env=HEADLESS) as helper, ThreadPoolExecutor(8) as pool:
        work = list(calls(helper))
        for (round_, kind, _), outcome in zip(work, pool.map(lambda w: settle(w[2]), work)):
            check(round_, kind, outcome)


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
