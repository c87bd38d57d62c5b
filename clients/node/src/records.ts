// The values the helper's replies carry, as the parent application sees them.

/** A running application: what "apps", "frontmost" and "appAt" describe. */
export interface RunningApp {
  name: string;
  bundleId: string;
  pid: number;
  active: boolean;
}

/** An application installed on disk, not running: what "resolve" and "open" may describe. */
export interface InstalledApp {
  name: string;
  bundleId: string;
}

export type App = RunningApp | InstalledApp;

export function isRunning(app: App): app is RunningApp {
  return "pid" in app;
}

/** The result of `resolve`: `found` tells whether anything matched. */
export interface Resolved {
  found: boolean;
  app: App | null;
}

/** The helper sends the empty object when there is no application; that is `null` here. */
export function toApp(record: unknown): App | null {
  if (typeof record !== "object" || record === null) return null;
  const r = record as Record<string, unknown>;
  if (typeof r.name !== "string" || typeof r.bundleId !== "string") return null;
  if (typeof r.pid === "number" && typeof r.active === "boolean") {
    return { name: r.name, bundleId: r.bundleId, pid: r.pid, active: r.active };
  }
  return { name: r.name, bundleId: r.bundleId };
}
