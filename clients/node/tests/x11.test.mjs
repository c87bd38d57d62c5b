// The client driving a real GTK window on a private X server: the toolkit sees the click, the
// typed text and the key, and the window's owner is the application at the point.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { createInterface } from "node:readline";
import { after, before, describe, it } from "node:test";
import { InputHelper } from "../dist/index.js";
import { helperPath, repo, transcript } from "./helper.mjs";

const XVFB = "/usr/bin/Xvfb";
const PROBE = `${repo}tests/x11/gtk_probe.py`;

// Xvfb writes its display number to the descriptor named by -displayfd once it is ready.
function startXvfb() {
  const args = ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"];
  const server = spawn(XVFB, args, { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  return new Promise((resolve, reject) => {
    let number = "";
    server.stdio[3].setEncoding("utf8");
    server.stdio[3].on("data", (chunk) => {
      number += chunk;
      if (number.includes("\n")) resolve({ server, display: `:${number.trim()}` });
    });
    server.once("exit", () => reject(new Error("Xvfb ended before it was ready")));
  });
}

// The probe answers one JSON line per command line.
function startProbe(display) {
  const child = spawn("/usr/bin/python3", [PROBE], {
    stdio: ["pipe", "pipe", "ignore"],
    env: { ...process.env, DISPLAY: display },
  });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const next = async () => JSON.parse((await lines.next()).value);
  return {
    child,
    ready: next(),
    ask: (command) => (child.stdin.write(`${command}\n`), next()),
  };
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Gone: no process, or one that has exited and waits only to be reaped.
function gone(pid) {
  try {
    return readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1]?.startsWith("Z") ?? true;
  } catch {
    return true;
  }
}

async function goneWithin(pid, ms) {
  for (const end = Date.now() + ms; !gone(pid) && Date.now() < end; ) await pause(20);
  return gone(pid);
}

describe("on an X server", { skip: !existsSync(XVFB) && "no Xvfb" }, () => {
  let server, probe, helper, display;
  const lines = transcript();

  before(async () => {
    const x = await startXvfb();
    server = x.server;
    display = x.display;
    probe = startProbe(x.display);
    assert.equal(await probe.ready, "ready");
    const env = { ...process.env, DISPLAY: x.display };
    helper = new InputHelper({ path: helperPath, env, trace: lines.trace });
  });

  after(async () => {
    await helper?.close();
    probe?.child.stdin.end();
    server?.kill();
  });

  it("clicks, types and presses keys into a GTK window", async () => {
    await helper.click({ x: 100, y: 100 });
    await helper.click({ x: 100, y: 100, button: "right" });
    assert.deepEqual(await probe.ask("presses"), [
      [1, 1],
      [3, 1],
    ]);
    await helper.type("héllo wörld ✓ 👋");
    await helper.key("shift+a");
    await helper.key("space");
    await helper.key("backspace");
    assert.equal(await probe.ask("text"), "héllo wörld ✓ 👋A");
  });

  it("names the window's owner as the application at a point", async () => {
    const app = await helper.appAt({ x: 100, y: 300 });
    assert.equal(app?.pid, probe.child.pid);
    const apps = await helper.apps();
    assert.ok(apps.some((running) => running.pid === probe.child.pid));
  });

  // Waits until the first of the text has reached the window, and answers it: the end under
  // test comes mid-type however slowly the helper got going.
  async function typingStarted() {
    let typed = "";
    for (const end = Date.now() + 20000; typed === "" && Date.now() < end; ) {
      await pause(20);
      typed = await probe.ask("text");
    }
    assert.notEqual(typed, "", "nothing typed within 20 s");
    return typed;
  }

  // What reached the window after `started`, and that nothing more arrives: the typing has
  // stopped.
  async function typingStopped(started, length) {
    await pause(300);
    const typed = started + (await probe.ask("text"));
    assert.ok(typed.length > 0 && typed.length < length, `${typed.length} of ${length} typed`);
    await pause(500);
    assert.equal(await probe.ask("text"), "", "typed after the end");
  }

  it("stops typing when the program ends or is killed mid-type, leaving no helper", async () => {
    const client = new URL("../dist/index.js", import.meta.url).href;
    // Killed, it runs no handler of its own: the helper sees that no one reads its replies.
    const ends = [
      "process.exit(0)",
      "throw new Error('the parent failed')",
      "process.kill(process.pid, 'SIGKILL')",
    ];
    for (const end of ends) {
      const program =
        `import { InputHelper } from ${JSON.stringify(client)};\n` +
        `const helper = new InputHelper({ path: ${JSON.stringify(helperPath)} });\n` +
        "console.log(helper.pid);\n" +
        `helper.type("x".repeat(10000)).catch(() => {});\n` +
        `process.stdin.once("data", () => { ${end}; });\n`;
      // The program ends when told to, once the typing has begun.
      const parent = spawn(process.execPath, ["--input-type=module", "-e", program], {
        env: { ...process.env, DISPLAY: display },
        stdio: ["pipe", "pipe", "ignore"],
      });
      const closed = new Promise((resolve) => parent.once("close", resolve));
      const out = createInterface({ input: parent.stdout })[Symbol.asyncIterator]();
      const pid = Number((await out.next()).value);
      assert.ok(pid > 0);
      const started = await typingStarted();
      parent.stdin.end("end\n");
      await closed;
      assert.ok(await goneWithin(pid, 5000), `helper ${pid} still runs after ${end}`);
      await typingStopped(started, 10000);
    }
  });

  it("stops typing when a call is cancelled, and answers the next at once", async () => {
    const first = helper.pid;
    const controller = new AbortController();
    const typing = helper.type("x".repeat(10000), { signal: controller.signal });
    const started = await typingStarted();
    controller.abort();
    await assert.rejects(typing, { name: "AbortError" });
    assert.equal(await helper.ping(), 1);
    assert.ok(await goneWithin(first, 5000));
    await typingStopped(started, 10000);
  });

  it("speaks in lines the schema allows", () => assert.equal(lines.outsideSchema(), ""));
});
