export { InputHelper } from "./client.js";
export type {
  CallOptions,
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
export { KEY_NAMES, MODIFIER_NAMES } from "./keys.js";
export type { KeyName, ModifierName } from "./keys.js";
export { locateHelper, platformPackage } from "./locate.js";
export { isRunning } from "./records.js";
export type { App, InstalledApp, Resolved, RunningApp } from "./records.js";
export { suggestCombination } from "./suggest.js";
