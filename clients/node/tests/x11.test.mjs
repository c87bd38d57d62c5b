// The client driving a real GTK window on a private X server: the toolkit sees the click, the
// typed text and the key, and the window's owner is the application at the point.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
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

describe("on an X server", { skip: !existsSync(XVFB) && "no Xvfb" }, () => {
  let server, probe, helper;
  const lines = transcript();

  before(async () => {
    const x = await startXvfb();
    server = x.server;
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

  it("speaks in lines the schema allows", () => assert.equal(lines.outsideSchema(), ""));
});
