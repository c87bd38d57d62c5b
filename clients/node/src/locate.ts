// Where the helper executable is, when the caller does not say: INPUT_HELPER_PATH in this
// process's environment, then the helper package for this platform (an optional dependency of
// this one, which npm installs only where its os and cpu match), then this process's PATH.

import { accessSync, constants } from "node:fs";
import { createRequire } from "node:module";
import { delimiter, dirname, join } from "node:path";
import { HelperExitedError } from "./errors.js";

export const EXECUTABLE = process.platform === "win32" ? "input-helper.exe" : "input-helper";

/** The package holding the helper for a platform and processor, as npm names them. */
export function platformPackage(
  platform: string = process.platform,
  arch: string = process.arch,
): string | null {
  if (platform === "linux" && (arch === "x64" || arch === "arm64")) {
    return `input-helper-linux-${arch}`;
  }
  // One universal binary serves Macs with Apple silicon and with Intel processors.
  if (platform === "darwin" && (arch === "x64" || arch === "arm64")) return "input-helper-darwin";
  return null;
}

function isExecutable(path: string): boolean {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

// The packaged helper, or where it was looked for.
function fromPackage(name: string): { path: string | null; place: string } {
  let folder: string;
  try {
    folder = dirname(createRequire(import.meta.url).resolve(`${name}/package.json`));
  } catch {
    return { path: null, place: `the package ${name} (not installed)` };
  }
  const path = join(folder, "bin", EXECUTABLE);
  return { path: isExecutable(path) ? path : null, place: path };
}

/**
 * The helper's path; a HelperExitedError naming every place searched when there is none. The
 * environment is this process's own, whatever environment the helper is given.
 */
export function locateHelper(env: NodeJS.ProcessEnv = process.env): string {
  if (env.INPUT_HELPER_PATH) return env.INPUT_HELPER_PATH;
  const places = ["INPUT_HELPER_PATH (not set)"];
  const name = platformPackage();
  if (name) {
    const packaged = fromPackage(name);
    if (packaged.path) return packaged.path;
    places.push(packaged.place);
  } else {
    places.push(`a helper package (none is made for ${process.platform} ${process.arch})`);
  }
  const dirs = (env.PATH ?? "").split(delimiter).filter((dir) => dir !== "");
  for (const dir of dirs) {
    if (isExecutable(join(dir, EXECUTABLE))) return join(dir, EXECUTABLE);
  }
  places.push(`the PATH (${dirs.length ? dirs.join(delimiter) : "empty"})`);
  throw new HelperExitedError(`no ${EXECUTABLE} found; looked at ${places.join(", ")}`);
}
