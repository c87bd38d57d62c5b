// The package as an application gets it: packed, installed from the tarball into a project of
// its own, imported by name and type-checked against its declarations.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, it } from "node:test";
import { fileURLToPath } from "node:url";
import { helperPath, repo } from "./helper.mjs";

const pkg = fileURLToPath(new URL("../", import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), "input-helper-pack-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

const npm = (args, cwd) =>
  execFileSync("npm", [...args, "--no-audit", "--no-fund"], { cwd, encoding: "utf8" });

it("installs from its tarball and drives the helper", () => {
  const [packed] = JSON.parse(npm(["pack", "--json", "--pack-destination", scratch], pkg));
  const files = packed.files.map((f) => f.path).sort();
  assert.ok(files.includes("dist/index.js") && files.includes("dist/index.d.ts"), files.join());
  assert.deepEqual(
    files.filter((f) => !f.startsWith("dist/") && !["package.json", "README.md", "LICENSE"].includes(f)),
    [],
  );
  // The package carries the repository's own licence, word for word.
  assert.equal(readFileSync(join(pkg, "LICENSE"), "utf8"), readFileSync(join(repo, "LICENSE"), "utf8"));
  assert.equal(JSON.parse(readFileSync(join(pkg, "package.json"), "utf8")).license, "MIT");

  const app = join(scratch, "app");
  execFileSync("mkdir", [app]);
  const manifest = { name: "app", type: "module", private: true };
  writeFileSync(join(app, "package.json"), JSON.stringify(manifest));
  // The tarball has no dependencies, so nothing needs fetching.
  npm(["install", "--offline", join(scratch, packed.filename)], app);

  writeFileSync(
    join(app, "main.ts"),
    `import { InputHelper, CommandError, type RunningApp } from "input-helper";
const helper = new InputHelper({ path: process.argv[2], env: {} });
const version: number = await helper.ping();
const apps: RunningApp[] = await helper.apps();
let error = "";
try { await helper.key("nokey"); } catch (e) { if (e instanceof CommandError) error = e.error; }
await helper.close();
console.log(JSON.stringify({ version, apps, error }));
`,
  );
  const tsc = join(pkg, "node_modules", ".bin", "tsc");
  const options = ["--module", "nodenext", "--target", "es2022", "--strict", "--types", "node"];
  execFileSync(tsc, [...options, "--typeRoots", join(pkg, "node_modules", "@types"), "main.ts"], {
    cwd: app,
  });
  const out = execFileSync(process.execPath, ["main.js", helperPath], {
    cwd: app,
    encoding: "utf8",
  });
  assert.deepEqual(JSON.parse(out), { version: 1, apps: [], error: "unknown key combination" });
});
