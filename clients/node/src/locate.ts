// Where the helper executable is, when the caller does not say.

import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";
import { fileURLToPath } from "node:url";

export const EXECUTABLE = process.platform === "win32" ? "input-helper.exe" : "input-helper";

function isExecutable(path: string): boolean {
  try {
    accessSync(path, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

/**
 * INPUT_HELPER_PATH, then bin/input-helper inside this package (where an application that
 * ships the helper puts it), then the PATH. Falls back to the bare name, so that starting it
 * fails with the system's own "not found".
 */
export function locateHelper(env: NodeJS.ProcessEnv): string {
  const fromEnv = env.INPUT_HELPER_PATH;
  if (fromEnv) return fromEnv;
  const bundled = fileURLToPath(new URL(`../bin/${EXECUTABLE}`, import.meta.url));
  if (isExecutable(bundled)) return bundled;
  for (const dir of (env.PATH ?? "").split(delimiter)) {
    if (dir && isExecutable(join(dir, EXECUTABLE))) return join(dir, EXECUTABLE);
  }
  return EXECUTABLE;
}
