export { InputHelper } from "./client.js";
export type {
  ClickOptions,
  DragOptions,
  InputHelperOptions,
  Point,
  Reply,
  Screen,
  ScrollOptions,
} from "./client.js";
export { CommandError, HelperError, HelperExitedError, HelperTimeoutError } from "./errors.js";
export type { ErrorText } from "./errors.js";
export { isRunning } from "./records.js";
export type { App, InstalledApp, Resolved, RunningApp } from "./records.js";
