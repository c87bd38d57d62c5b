// Where the tests find the helper they drive, a clean environment to run it in, and a check of
// what passes between the client and the helper against the protocol's schema.
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

export const repo = fileURLToPath(new URL("../../../", import.meta.url));
export const helperPath = process.env.INPUT_HELPER_PATH || `${repo}build/input-helper`;

if (!existsSync(helperPath)) {
  throw new Error(`no helper at ${helperPath}: build it first, or set INPUT_HELPER_PATH`);
}

// No display and no accessibility bus: every command answers as on a machine without either.
export const headless = { PATH: process.env.PATH ?? "/usr/bin:/bin" };

// On macOS there is no display to leave out: the helper serves the desktop in front of the user,
// whose answers (the frontmost application, the trust of the terminal) are that Mac's, and a test
// that clicks, types or presses keys would do it there. Those tests run only when
// INPUT_HELPER_TESTS_POST_INPUT is 1, as on a hosted runner, whose desktop is the job's own.
export const onMac = process.platform === "darwin";
export const postsInput =
  onMac &&
  process.env.INPUT_HELPER_TESTS_POST_INPUT !== "1" &&
  "it would post input to this Mac's desktop; set INPUT_HELPER_TESTS_POST_INPUT=1 to run it";

const python = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const checker = `${repo}tests/support/check_replies.py`;
const schemaPath = `${repo}schema/input-helper.schema.json`;
const commands = JSON.parse(readFileSync(schemaPath, "utf8")).$defs.request.oneOf.map((one) =>
  one.$ref.slice("#/$defs/".length, -"Request".length),
);
// The checker needs Python's jsonschema, which scripts/install-deps brings on Linux.
export const schemaChecked =
  spawnSync(python, ["-c", "import jsonschema"], { stdio: "ignore" }).status === 0;

/** A trace option that keeps every line, and a check of them against the protocol's schema. */
export function transcript() {
  const lines = { sent: [], received: [] };
  return {
    sent: lines.sent,
    trace: (direction, line) => lines[direction].push(line),
    // The lines that the schema does not allow, with why: requests for the commands it names,
    // and every reply.
    outsideSchema() {
      if (!schemaChecked) return "";
      const requests = lines.sent.filter((line) => commands.includes(JSON.parse(line).cmd));
      return [
        ["request", requests],
        ["reply", lines.received],
      ]
        .map(([definition, some]) => {
          const input = some.map((line) => `${line}\n`).join("");
          const run = spawnSync(python, [checker, schemaPath, definition], { input });
          return `${run.stdout}${run.stderr}`;
        })
        .join("");
    },
  };
}
