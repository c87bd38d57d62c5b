// Three ways a call fails: the helper answered with an error, it is gone, or it did not answer
// in time. All are HelperError, so one catch can take them all.

import type { App } from "./records.js";

/** The error texts the helper sends. */
export type ErrorText =
  | "unknown command"
  | "unknown key combination"
  | "no app with that name is installed"
  | "the application could not be launched"
  | "text could not be typed";

export class HelperError extends Error {
  override name = "HelperError";
}

/**
 * The helper performed the request and answered "ok" false. The helper itself is fine. `app` is
 * the record a failed reply still carries: for "open" whose launch the system reported as failed
 * ("the application could not be launched"), the application it tried to launch; else null. For
 * an unknown key combination `suggestion` is the nearest valid one, when one is near.
 */
export class CommandError extends HelperError {
  override name = "CommandError";
  constructor(
    readonly command: string,
    readonly error: ErrorText,
    readonly app: App | null = null,
    readonly suggestion: string | null = null,
  ) {
    super(suggestion === null ? error : `${error} (did you mean "${suggestion}"?)`);
  }
}

/**
 * The helper could not be found or started, has exited, or was closed before it answered.
 * `pid` is the helper's process id, when it had one; `stderr` the last lines it wrote to its
 * standard error, which the message shows too (a helper that cannot start says why there).
 */
export class HelperExitedError extends HelperError {
  override name = "HelperExitedError";
  readonly pid: number | null;
  readonly stderr: string;
  constructor(
    message: string,
    readonly code: number | null = null,
    readonly signal: NodeJS.Signals | null = null,
    options?: { cause?: unknown; pid?: number | null; stderr?: string },
  ) {
    const stderr = options?.stderr ?? "";
    super(stderr ? `${message}; its standard error ended:\n${stderr}` : message, options);
    this.reason = message;
    this.pid = options?.pid ?? null;
    this.stderr = stderr;
  }

  /** The message without the helper's standard error. */
  readonly reason: string;

  /** The same error afresh, for a later call that finds the helper gone. */
  again(): HelperExitedError {
    return new HelperExitedError(this.reason, this.code, this.signal, {
      pid: this.pid,
      stderr: this.stderr,
    });
  }
}

/** No answer within the call's time; the helper is then ended, since it no longer keeps up. */
export class HelperTimeoutError extends HelperError {
  override name = "HelperTimeoutError";
  constructor(
    readonly command: string,
    readonly timeout: number,
  ) {
    super(`no reply to "${command}" within ${timeout} ms`);
  }
}
