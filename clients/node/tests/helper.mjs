// Where the tests find the helper they drive, and a clean environment to run it in.
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

export const repo = fileURLToPath(new URL("../../../", import.meta.url));
export const helperPath = process.env.INPUT_HELPER_PATH || `${repo}build/input-helper`;

if (!existsSync(helperPath)) {
  throw new Error(`no helper at ${helperPath}: build it first, or set INPUT_HELPER_PATH`);
}

// No display and no accessibility bus: every command answers as on a machine without either.
export const headless = { PATH: process.env.PATH ?? "/usr/bin:/bin" };
