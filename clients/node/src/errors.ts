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
 * ("the application could not be launched"), the application it tried to launch; else null.
 */
export class CommandError extends HelperError {
  override name = "CommandError";
  constructor(
    readonly command: string,
    readonly error: ErrorText,
    readonly app: App | null = null,
  ) {
    super(error);
  }
}

/** The helper could not be started, has exited, or was closed before it answered. */
export class HelperExitedError extends HelperError {
  override name = "HelperExitedError";
  constructor(
    message: string,
    readonly code: number | null = null,
    readonly signal: NodeJS.Signals | null = null,
    options?: { cause?: unknown },
  ) {
    super(message, options);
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
