// What a call takes and what it leaves behind, against the built helper with no display:
// values of the wrong kind, cancellation, the helper's standard error when it exits, the order
// of its exit events, and the nearest valid name for a combination the helper does not know.
import assert from "node:assert/strict";
import { chmodSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, it } from "node:test";
import {
  CommandError,
  HelperExitedError,
  HelperTimeoutError,
  InputHelper,
  KEY_NAMES,
  MODIFIER_NAMES,
  suggestCombination,
} from "../dist/index.js";
import { headless, helperPath, repo, transcript } from "./helper.mjs";

const start = (options = {}) => new InputHelper({ path: helperPath, env: headless, ...options });
const folder = mkdtempSync(join(tmpdir(), "input-helper-lifetime-"));

function standIn(name, body) {
  const path = join(folder, name);
  writeFileSync(path, `#!/bin/sh\n${body}\n`);
  chmodSync(path, 0o755);
  return path;
}

// Gone: no process, or one that has exited and waits only to be reaped.
function gone(pid) {
  try {
    return readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1]?.startsWith("Z") ?? true;
  } catch {
    return true;
  }
}

describe("values of the wrong kind", () => {
  it("are refused with a TypeError before anything is sent", async () => {
    const lines = transcript();
    const helper = start({ trace: lines.trace });
    const cases = [
      ["a coordinate as a text", () => helper.move({ x: "10", y: 20 })],
      ["a missing coordinate", () => helper.appAt({ x: 1 })],
      ["a number for a point", () => helper.move(5)],
      ["no options at all", () => helper.click()],
      ["a button the helper has not", () => helper.click({ x: 0, y: 0, button: "back" })],
      ["a button drags cannot hold", () => helper.drag({ x: 0, y: 0, x2: 5, y2: 5, button: "right" })],
      ["modifiers as an array", () => helper.click({ x: 0, y: 0, modifiers: ["shift"] })],
      ["a button as a number", () => helper.click({ x: 0, y: 0, button: 2 })],
      ["a count as a text", () => helper.click({ x: 0, y: 0, count: "2" })],
      ["a second point left out", () => helper.drag({ x: 0, y: 0, x2: 5 })],
      ["lines as a text", () => helper.scroll({ x: 0, y: 0, dy: "3" })],
      ["a number to type", () => helper.type(42)],
      ["keys as an array", () => helper.key(["ctrl", "a"])],
      ["no name", () => helper.resolve(undefined)],
      ["an object for a name", () => helper.open({ name: "x" })],
    ];
    for (const [what, call] of cases) {
      await assert.rejects(call(), TypeError, what);
    }
    assert.deepEqual(
      lines.sent.map((line) => JSON.parse(line).cmd),
      [],
      "nothing reached the helper",
    );
    assert.equal(await helper.ping(), 1);
    await helper.close();
  });
});

describe("cancellation", () => {
  it("ends the helper mid-type; the next call gets a new one at once", async () => {
    for (const restart of [false, true]) {
      const helper = start({ restart });
      const first = helper.pid;
      const controller = new AbortController();
      // 16 s of the helper's own pauses: only an ended helper stops that early.
      const typing = helper.type("x".repeat(16 * 2000), { signal: controller.signal });
      const exited = new Promise((resolve) => helper.once("exit", resolve));
      setTimeout(() => controller.abort(), 200);
      await assert.rejects(typing, { name: "AbortError" });
      assert.equal(await helper.ping(), 1, `restart: ${restart}`);
      assert.notEqual(helper.pid, first);
      const exit = await exited;
      assert.equal(exit.pid, first);
      assert.ok(gone(first));
      await helper.close();
    }
  });

  it("fails the calls sent after the cancelled one, and refuses an aborted signal", async () => {
    const helper = start();
    const controller = new AbortController();
    const typing = helper.type("x".repeat(16 * 2000), { signal: controller.signal });
    const behind = helper.ping();
    controller.abort(new Error("the user pressed stop"));
    await assert.rejects(typing, /the user pressed stop/);
    await assert.rejects(behind, (error) => {
      assert.ok(error instanceof HelperExitedError);
      assert.match(error.message, /"type" was cancelled/);
      return true;
    });
    await assert.rejects(helper.ping({ signal: AbortSignal.abort() }), { name: "AbortError" });
    assert.equal(await helper.ping({ signal: new AbortController().signal }), 1);
    await helper.close();
  });
});

describe("the helper's exit", () => {
  it("shows the end of what the helper wrote to its standard error", async () => {
    const lines = Array.from({ length: 30 }, (_, i) => `line ${i + 1}`).join("\\n");
    const cases = [
      [standIn("no-library", `echo "loader: libfoo.so.1: cannot open" >&2; exit 127`), 127,
        "loader: libfoo.so.1: cannot open"],
      [standIn("chatty", `printf "${lines}\\n" >&2; exit 3`), 3, "line 21\nline 22"],
    ];
    for (const [path, code, tail] of cases) {
      const helper = new InputHelper({ path });
      await assert.rejects(helper.ping(), (error) => {
        assert.ok(error instanceof HelperExitedError);
        assert.equal(error.code, code);
        assert.ok(error.stderr.startsWith(tail.split("\n")[0]), error.stderr);
        assert.ok(error.message.includes(tail), error.message);
        assert.ok(!error.stderr.includes("line 20\n"), "only the last ten lines");
        return true;
      });
      // A later call finds the helper gone, and hears the same.
      await assert.rejects(helper.ping(), (error) => error.stderr.startsWith(tail.split("\n")[0]));
    }
  });

  it("tells of a real helper whose library is missing", async () => {
    // The built helper, one of its libraries renamed: the system's loader says which.
    const binary = readFileSync(helperPath);
    const needed = Buffer.from("libXtst.so.6\0");
    const at = binary.indexOf(needed);
    assert.ok(at >= 0, "the helper links libXtst");
    Buffer.from("libXnone.so\0\0").copy(binary, at);
    const broken = join(folder, "broken-helper");
    writeFileSync(broken, binary, { mode: 0o755 });
    const helper = new InputHelper({ path: broken, env: headless });
    await assert.rejects(helper.ping(), (error) => {
      assert.ok(error instanceof HelperExitedError);
      assert.match(error.message, /libXnone\.so/);
      return true;
    });
  });

  it("tells each helper's exit, with its pid, in the order they started", async () => {
    // The first run answers nothing and ignores SIGTERM, so it ends 2 s after the second began.
    const ran = join(folder, "ran");
    const lateOnce = standIn(
      "late-once",
      `if [ -e "${ran}" ]; then exec "${helperPath}"; fi\ntouch "${ran}"\n` +
        "trap '' TERM\nwhile :; do sleep 0.05; done",
    );
    const helper = new InputHelper({ path: lateOnce, env: headless, margin: 200, restart: true });
    const exits = [];
    helper.on("exit", (error) => exits.push(error));
    const first = helper.pid;
    await assert.rejects(helper.ping(), HelperTimeoutError);
    assert.equal(await helper.ping(), 1);
    const second = helper.pid;
    process.kill(second, "SIGKILL");
    await assert.rejects(helper.ping(), HelperExitedError);
    while (exits.length < 2) await new Promise((resolve) => helper.once("exit", resolve));
    assert.deepEqual(
      exits.map((error) => [error.pid, error.signal]),
      [
        [first, "SIGKILL"],
        [second, "SIGKILL"],
      ],
    );
    await helper.close();
  });
});

describe("key names", () => {
  it("are the schema's, and the helper knows every one", async () => {
    const schema = JSON.parse(readFileSync(`${repo}schema/input-helper.schema.json`, "utf8"));
    assert.deepEqual([...KEY_NAMES], schema.$defs.keyName.enum);
    assert.deepEqual([...MODIFIER_NAMES], schema.$defs.modifierName.enum);
    const helper = start();
    const combinations = [...KEY_NAMES, ...MODIFIER_NAMES.map((m) => `${m}+a`)];
    await Promise.all(combinations.map((keys) => helper.key(keys)));
    await helper.close();
  });

  it("suggest the nearest valid combination for one the helper does not know", async () => {
    const cases = [
      ["Ctrl+A", "ctrl+a"],
      ["enter", "return"],
      ["esc", "escape"],
      ["cmd+Shift+T", "cmd+shift+t"],
      ["control+retrun", "ctrl+return"],
      ["option+arrowleft", "alt+left"],
      ["shift+F5", "shift+f5"],
      ["pgdn", "pagedown"],
      // Nothing near: no guess.
      ["nokey", null],
      ["ctrl+ä", null],
      ["hyper+a", null],
      ["", null],
    ];
    for (const [keys, nearest] of cases) assert.equal(suggestCombination(keys), nearest, keys);

    const helper = start();
    await assert.rejects(helper.key("Ctrl+A"), (error) => {
      assert.ok(error instanceof CommandError);
      assert.equal(error.error, "unknown key combination");
      assert.equal(error.suggestion, "ctrl+a");
      assert.equal(error.message, 'unknown key combination (did you mean "ctrl+a"?)');
      return true;
    });
    await assert.rejects(helper.key("nokey"), { message: "unknown key combination", suggestion: null });
    await helper.close();
  });
});
