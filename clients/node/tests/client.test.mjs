// The client against the built helper, with no display: every method, the errors, overlapping
// calls, the helper's exit and restart, closing.
import assert from "node:assert/strict";
import { chmodSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { describe, it } from "node:test";
import {
  CommandError,
  HelperError,
  HelperExitedError,
  HelperTimeoutError,
  InputHelper,
} from "../dist/index.js";
import { helperDuration } from "../dist/duration.js";
import { headless, helperPath, onMac, postsInput, transcript } from "./helper.mjs";

const start = (options = {}) => new InputHelper({ path: helperPath, env: headless, ...options });

function exitedPromptly(helper) {
  return new Promise((resolve) => helper.once("exit", resolve));
}

// What a command answers about the desktop: headless, as the cases say; on a Mac, whatever that
// Mac's desktop is, which only the schema holds.
const desktops = Symbol("the desktop's own answer");

describe("every command", () => {
  const everyCommand = "answers with its typed result, in lines the schema allows";
  it(everyCommand, { skip: postsInput }, async () => {
    const lines = transcript();
    const helper = start({ trace: lines.trace });
    const desktop = (headlessAnswer) => (onMac ? desktops : headlessAnswer);
    const cases = [
      ["ping", () => helper.ping(), 1],
      ["perms", () => helper.perms(), desktop(false)],
      ["promptAccessibility", () => helper.promptAccessibility(), desktop(false)],
      ["frontmost", () => helper.frontmost(), desktop(null)],
      ["appAt", () => helper.appAt({ x: 10, y: 20 }), desktop(null)],
      ["secureFocus", () => helper.secureFocus(), desktop(false)],
      ["apps", () => helper.apps(), desktop([])],
      ["resolve", () => helper.resolve("no such application"), { found: false, app: null }],
      ["move", () => helper.move({ x: 1.5, y: -2 }), undefined],
      ["click", () => helper.click({ x: 1, y: 2, button: "right", count: 2 }), undefined],
      ["drag", () => helper.drag({ x: 0, y: 0, x2: 100, y2: 50 }), undefined],
      ["scroll", () => helper.scroll({ x: 5, y: 5, dy: -3 }), undefined],
      ["type", () => helper.type("héllo 👋\nworld"), undefined],
      ["key", () => helper.key("cmd+shift+t"), undefined],
      [
        "click",
        () => helper.click({ x: 3, y: 4, button: "middle", modifiers: "shift" }),
        undefined,
      ],
      [
        "drag",
        () => helper.drag({ x: 0, y: 0, x2: 9, y2: 9, button: "middle", modifiers: "cmd+alt" }),
        undefined,
      ],
      ["screens", () => helper.screens(), desktop([])],
      ["pointer", () => helper.pointer(), desktop({ x: 0, y: 0 })],
    ];
    for (const [name, call, expected] of cases) {
      const answer = await call();
      if (expected !== desktops) assert.deepEqual(answer, expected, name);
    }
    await helper.close();
    assert.equal(lines.outsideSchema(), "");
  });

  it("tells each failure by its error text, and goes on", async () => {
    const lines = transcript();
    const helper = start({ trace: lines.trace });
    const cases = [
      ["key", () => helper.key("cmd+nosuchkey"), "unknown key combination"],
      ["key", () => helper.key(""), "unknown key combination"],
      ["open", () => helper.open("no such application"), "no app with that name is installed"],
      ["Ping", () => helper.request({ cmd: "Ping" }), "unknown command"],
    ];
    for (const [command, call, text] of cases) {
      await assert.rejects(call(), (error) => {
        assert.ok(error instanceof CommandError && error instanceof HelperError);
        assert.equal(error.error, text);
        assert.equal(error.message, text);
        assert.equal(error.command, command);
        return true;
      });
      assert.equal(await helper.ping(), 1);
    }
    await helper.close();
    assert.equal(lines.outsideSchema(), "");
  });

  const desktopEntries = onMac && "applications are desktop entries on Linux alone";
  it("names the application whose launch failed", { skip: desktopEntries }, async () => {
    const data = mkdtempSync(join(tmpdir(), "input-helper-"));
    mkdirSync(join(data, "applications"));
    writeFileSync(
      join(data, "applications", "broken.desktop"),
      "[Desktop Entry]\nType=Application\nName=Broken\nExec=/nonexistent/broken\n",
    );
    const lines = transcript();
    const helper = start({
      trace: lines.trace,
      env: { ...headless, XDG_DATA_HOME: data, XDG_DATA_DIRS: join(data, "none") },
    });
    await assert.rejects(helper.open("broken"), (error) => {
      assert.ok(error instanceof CommandError);
      assert.equal(error.error, "the application could not be launched");
      assert.equal(error.command, "open");
      assert.deepEqual(error.app, { name: "Broken", bundleId: "broken" });
      return true;
    });
    await assert.rejects(helper.open("no such application"), (error) => {
      assert.equal(error.app, null);
      return true;
    });
    await helper.close();
    assert.equal(lines.outsideSchema(), "");
  });

  it("refuses values that JSON cannot carry, before the helper sees them", async () => {
    const helper = start();
    const cases = [
      () => helper.type("lone \ud800 surrogate"),
      () => helper.key("\udc00"),
      () => helper.move({ x: Number.NaN, y: 0 }),
      () => helper.click({ x: 0, y: Infinity }),
    ];
    for (const call of cases) {
      await assert.rejects(call(), (e) => e instanceof TypeError || e instanceof RangeError);
    }
    assert.equal(await helper.ping(), 1);
    await helper.close();
  });
});

describe("overlapping calls", () => {
  it("each settle with their own reply", { skip: postsInput }, async () => {
    const helper = start();
    const calls = [];
    for (let i = 0; i < 30; i++) {
      calls.push(helper.ping(), helper.key(i % 2 ? "a" : "nokey"), helper.resolve(`app ${i}`));
    }
    const settled = await Promise.allSettled(calls);
    settled.forEach((outcome, i) => {
      const round = Math.floor(i / 3);
      if (i % 3 === 0) assert.deepEqual(outcome, { status: "fulfilled", value: 1 });
      if (i % 3 === 1 && round % 2) assert.equal(outcome.status, "fulfilled");
      if (i % 3 === 1 && !(round % 2)) {
        assert.equal(outcome.reason.error, "unknown key combination");
      }
      if (i % 3 === 2) assert.deepEqual(outcome.value, { found: false, app: null });
    });
    await helper.close();
  });
});

describe("time limits", () => {
  it("cover the helper's own pauses and the launch wait", () => {
    const cases = [
      [{ cmd: "ping" }, 0],
      [{ cmd: "move" }, 0],
      [{ cmd: "click" }, 110],
      [{ cmd: "click", count: 2.9 }, 190],
      [{ cmd: "click", count: 7 }, 270],
      [{ cmd: "click", count: -5 }, 110],
      [{ cmd: "drag" }, 280],
      [{ cmd: "scroll" }, 30],
      [{ cmd: "type", text: "" }, 0],
      [{ cmd: "type", text: "x".repeat(16) }, 8],
      // 12 ms for each UTF-16 unit outside ASCII, an emoji two, on top of 8 ms a chunk; a pair
      // the 16th unit would split starts the next chunk.
      [{ cmd: "type", text: "x".repeat(15) + "👋" }, 16 + 24],
      [{ cmd: "type", text: "x".repeat(15) + "👋" + "x".repeat(15) }, 24 + 24],
      [{ cmd: "type", text: "👋".repeat(8) }, 8 + 192],
      [{ cmd: "type", text: "x".repeat(16) + "é" }, 16 + 12],
      [{ cmd: "type", text: "中".repeat(4000) }, 2000 + 48000],
      [{ cmd: "key", keys: "a" }, 20],
      [{ cmd: "open", name: "x" }, 10000],
    ];
    for (const [request, ms] of cases) {
      assert.equal(helperDuration(request), ms, JSON.stringify(request));
    }
  });

  it("end a helper that does not answer, failing the calls behind the late one", async () => {
    const folder = mkdtempSync(join(tmpdir(), "input-helper-mute-"));
    const mute = join(folder, "mute-helper");
    writeFileSync(mute, "#!/bin/sh\nexec cat >/dev/null\n");
    chmodSync(mute, 0o755);
    const helper = new InputHelper({ path: mute, margin: 50 });
    // The ping is sent first: the text behind it has 8 s of its own to go when the ping is late.
    const [first, second] = await Promise.allSettled([
      helper.ping(),
      helper.type("x".repeat(16 * 1000)),
    ]);
    assert.ok(first.reason instanceof HelperTimeoutError);
    assert.equal(first.reason.command, "ping");
    assert.ok(second.reason instanceof HelperExitedError);
    await assert.rejects(helper.ping(), HelperExitedError);
  });
});

describe("the helper's life", () => {
  it("asks a helper that does not answer to end before it kills it", async () => {
    // SIGTERM lets the helper release what it holds down; one that ignores it is killed.
    const folder = mkdtempSync(join(tmpdir(), "input-helper-late-"));
    const cases = [
      ["exec sleep 1000", "SIGTERM"],
      ["trap '' TERM; while :; do sleep 0.05; done", "SIGKILL"],
    ];
    for (const [body, signal] of cases) {
      const late = join(folder, "late-helper");
      writeFileSync(late, `#!/bin/sh\n${body}\n`);
      chmodSync(late, 0o755);
      const helper = new InputHelper({ path: late, margin: 50 });
      const exited = exitedPromptly(helper);
      await assert.rejects(helper.ping(), HelperTimeoutError);
      assert.equal((await exited).signal, signal, body);
    }
  });


  it("sends the call after a late reply to a new helper when restarting", async () => {
    // The first run answers nothing and ignores SIGTERM, so it takes its time to end.
    const folder = mkdtempSync(join(tmpdir(), "input-helper-retry-"));
    const twice = join(folder, "late-once");
    const ran = join(folder, "ran");
    writeFileSync(
      twice,
      `#!/bin/sh\nif [ -e "${ran}" ]; then exec "${helperPath}"; fi\ntouch "${ran}"\n` +
        "trap '' TERM\nwhile :; do sleep 0.05; done\n",
    );
    chmodSync(twice, 0o755);
    const helper = new InputHelper({ path: twice, env: headless, margin: 1000, restart: true });
    await assert.rejects(helper.ping(), HelperTimeoutError);
    assert.equal(await helper.ping(), 1);
    await helper.close();
  });

  const rejectsInFlight = "rejects the calls in flight when it exits, and restarts when asked";
  it(rejectsInFlight, { skip: postsInput }, async () => {
    for (const restart of [false, true]) {
      const helper = start({ restart });
      const firstPid = helper.pid;
      const typing = helper.type("x".repeat(16 * 200));
      const exited = exitedPromptly(helper);
      process.kill(firstPid, "SIGKILL");
      await assert.rejects(typing, (error) => {
        assert.ok(error instanceof HelperExitedError);
        assert.equal(error.signal, "SIGKILL");
        return true;
      });
      await exited;
      if (restart) {
        assert.equal(await helper.ping(), 1);
        assert.notEqual(helper.pid, firstPid);
        await helper.close();
      } else {
        await assert.rejects(helper.ping(), HelperExitedError);
      }
    }
  });

  it("closes once what was sent is answered", { skip: postsInput }, async () => {
    const helper = start();
    const typed = helper.type("some text");
    const pinged = helper.ping();
    const closed = helper.close();
    assert.equal(await pinged, 1);
    await typed;
    await closed;
    assert.equal(helper.pid, undefined);
    await assert.rejects(helper.ping(), /closed/);
  });

  it("reports a helper that cannot be started", async () => {
    const helper = new InputHelper({ path: "/nonexistent/input-helper" });
    await assert.rejects(helper.ping(), (e) => e instanceof HelperExitedError && e.code === null);
  });

  it("is found through INPUT_HELPER_PATH or the PATH of this process, not of the helper", async () => {
    const saved = { INPUT_HELPER_PATH: process.env.INPUT_HELPER_PATH, PATH: process.env.PATH };
    const cases = [
      { INPUT_HELPER_PATH: helperPath, PATH: "/nonexistent" },
      { INPUT_HELPER_PATH: "", PATH: `/nonexistent:${dirname(helperPath)}` },
    ];
    try {
      for (const parent of cases) {
        Object.assign(process.env, parent);
        // The helper's own environment names neither, and must not be where it is looked up.
        const helper = new InputHelper({ env: { DISPLAY: ":4242" } });
        assert.equal(resolve(helper.path), resolve(helperPath));
        assert.equal(await helper.ping(), 1);
        await helper.close();
      }
    } finally {
      for (const [name, value] of Object.entries(saved)) {
        if (value === undefined) delete process.env[name];
        else process.env[name] = value;
      }
    }
  });

  it("names every place it looked when there is no helper", () => {
    const saved = { INPUT_HELPER_PATH: process.env.INPUT_HELPER_PATH, PATH: process.env.PATH };
    try {
      Object.assign(process.env, { INPUT_HELPER_PATH: "", PATH: "/nonexistent/a:/nonexistent/b" });
      assert.throws(
        () => new InputHelper({ env: { INPUT_HELPER_PATH: helperPath, PATH: dirname(helperPath) } }),
        (error) => {
          assert.ok(error instanceof HelperExitedError);
          for (const place of ["INPUT_HELPER_PATH", "input-helper-linux-", "/nonexistent/a:/nonexistent/b"]) {
            if (place.includes("linux") && process.platform !== "linux") continue;
            assert.ok(error.message.includes(place), `${place} in ${error.message}`);
          }
          return true;
        },
      );
    } finally {
      for (const [name, value] of Object.entries(saved)) {
        if (value === undefined) delete process.env[name];
        else process.env[name] = value;
      }
    }
  });
});
