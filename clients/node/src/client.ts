// One running helper, driven over its stdin and stdout: each call is a request line with an id
// of its own, and the reply line with the same id settles it. Calls may overlap; the helper
// answers them in the order they were sent.

import { spawn, type ChildProcess } from "node:child_process";
import { EventEmitter } from "node:events";
import {
  checkButton,
  checkFields,
  checkNumber,
  checkObject,
  checkOptionalString,
  checkString,
} from "./checks.js";
import { helperDuration } from "./duration.js";
import { CommandError, HelperExitedError, HelperTimeoutError, type ErrorText } from "./errors.js";
import { locateHelper } from "./locate.js";
import { toApp, type App, type Resolved, type RunningApp } from "./records.js";
import { suggestCombination } from "./suggest.js";

export interface InputHelperOptions {
  /**
   * The helper executable; otherwise INPUT_HELPER_PATH, the helper package for this platform,
   * then the PATH (the variables as this process has them, not as `env` sets them).
   */
  path?: string;
  /** The helper's environment (DISPLAY on X11, say); this process's own by default. */
  env?: NodeJS.ProcessEnv;
  /** Start a new helper for the next call when the one running has exited. */
  restart?: boolean;
  /** Milliseconds a reply may take beyond the helper's own pauses and waits; 5000 by default. */
  margin?: number;
  /** Hears every line sent to the helper and every line read from it, without the line feed. */
  trace?: (direction: "sent" | "received", line: string) => void;
}

/** What every call takes besides its own values. */
export interface CallOptions {
  /**
   * Cancels the call: it rejects with the signal's reason, and the helper, which cannot stop a
   * command halfway, is ended (with the other calls in flight); the next call starts a new one.
   */
  signal?: AbortSignal;
}

export interface Point {
  x: number;
  y: number;
}
export interface ClickOptions extends Point {
  /** "right" or "middle", or the left button. */
  button?: "left" | "right" | "middle";
  /** 1, 2 or 3: single, double or triple click. */
  count?: number;
  /** Modifier names joined by "+" as in key(), held for the whole click: "shift", "cmd+alt". */
  modifiers?: string;
}
export interface DragOptions extends Point {
  x2: number;
  y2: number;
  /** "middle", or the left button. */
  button?: "left" | "middle";
  /** Modifier names joined by "+" as in key(), held for the whole drag. */
  modifiers?: string;
}
/** One display, in the coordinate space of move() and click(). */
export interface Screen {
  x: number;
  y: number;
  width: number;
  height: number;
  /** Device pixels per unit: 1, 2, 1.5, ... */
  scale: number;
  primary: boolean;
}
export interface ScrollOptions extends Point {
  /** Lines to scroll sideways: positive scrolls left, negative right. */
  dx?: number;
  /** Lines to scroll up and down: positive scrolls up, negative down. */
  dy?: number;
}

/** A reply as the helper sent it. */
export type Reply = { id: unknown; ok: boolean; [key: string]: unknown };

interface Pending {
  command: string;
  fields: Record<string, unknown>;
  // Set once the helper has taken the call up, when every call before it is answered.
  timeout: number;
  timer: NodeJS.Timeout | null;
  resolve(reply: Reply): void;
  reject(error: Error): void;
  unlisten(): void;
}

interface Session {
  child: ChildProcess;
  // In the order sent, which is the order the helper answers in.
  pending: Map<number, Pending>;
  unread: string;
  stderr: string;
  endedBy: string | null;
  // Ended by a cancelled call: the next call starts a new helper even without `restart`.
  cancelled: boolean;
  killTimer: NodeJS.Timeout | null;
  exit: HelperExitedError | null;
  over: boolean;
  ended: Promise<void>;
  end(): void;
}

// How long a helper that did not answer in time has to end after SIGTERM before it is killed.
const TERMINATION_GRACE_MS = 2000;
// The end of the helper's standard error kept for the error of its exit.
const STDERR_KEPT = 4096;
const STDERR_LINES = 10;

// Every helper running in this process, ended when the process exits: a parent that exits, or
// throws an exception nothing catches, must not leave its helper typing. A helper already asked
// to end is killed; the others are asked, so that they release what they hold down.
const running = new Set<Session>();
function endAtExit(): void {
  for (const session of running) {
    session.child.kill(session.endedBy && session.killTimer ? "SIGKILL" : "SIGTERM");
  }
}

// Unref'd while idle, so that a parent that forgets close() can still end; the helper then
// sees the end of its input and exits.
function holdOpen(child: ChildProcess, hold: boolean): void {
  for (const handle of [child, child.stdin, child.stdout, child.stderr] as unknown[]) {
    const h = handle as { ref?: () => void; unref?: () => void } | null;
    if (hold) h?.ref?.();
    else h?.unref?.();
  }
}

function stderrTail(text: string): string {
  return text.trimEnd().split("\n").slice(-STDERR_LINES).join("\n");
}

export class InputHelper extends EventEmitter {
  readonly path: string;
  readonly #env: NodeJS.ProcessEnv;
  readonly #restart: boolean;
  readonly #margin: number;
  readonly #trace: InputHelperOptions["trace"];
  #session: Session | null;
  // Sessions whose exit has not been told yet, in the order they started.
  readonly #untold: Session[] = [];
  #lastExit: HelperExitedError | null = null;
  #closed = false;
  #nextId = 1;

  constructor(options: InputHelperOptions = {}) {
    super();
    this.#env = options.env ?? process.env;
    this.path = options.path ?? locateHelper(process.env);
    this.#restart = options.restart ?? false;
    this.#margin = options.margin ?? 5000;
    this.#trace = options.trace;
    this.#session = this.#start();
  }

  /** The running helper's process id, if one runs. */
  get pid(): number | undefined {
    return this.#session?.child.pid;
  }

  /** Protocol version: 1. */
  async ping(call?: CallOptions): Promise<number> {
    return (await this.request({ cmd: "ping" }, call)).version as number;
  }
  /** Whether the helper is trusted as an accessibility client (on macOS, its parent is). */
  async perms(call?: CallOptions): Promise<boolean> {
    return (await this.request({ cmd: "perms" }, call)).accessibility as boolean;
  }
  /** As perms(), letting macOS prompt the user to grant the permission. */
  async promptAccessibility(call?: CallOptions): Promise<boolean> {
    return (await this.request({ cmd: "promptAccessibility" }, call)).accessibility as boolean;
  }
  async frontmost(call?: CallOptions): Promise<RunningApp | null> {
    return toApp((await this.request({ cmd: "frontmost" }, call)).app) as RunningApp | null;
  }
  /** The application owning the interface element at a point. */
  async appAt(point: Point, call?: CallOptions): Promise<RunningApp | null> {
    const { x, y } = this.#point("appAt", point);
    return toApp((await this.request({ cmd: "appAt", x, y }, call)).app) as RunningApp | null;
  }
  /** Whether the keyboard focus is in a password field. */
  async secureFocus(call?: CallOptions): Promise<boolean> {
    return (await this.request({ cmd: "secureFocus" }, call)).secure as boolean;
  }
  async apps(call?: CallOptions): Promise<RunningApp[]> {
    const apps = (await this.request({ cmd: "apps" }, call)).apps as unknown[];
    return apps.map(toApp).filter((app): app is RunningApp => app !== null);
  }
  /** Looks an application up by name or bundle identifier, running or installed. */
  async resolve(name: string, call?: CallOptions): Promise<Resolved> {
    checkString("name", name);
    const reply = await this.request({ cmd: "resolve", name }, call);
    return { found: reply.found as boolean, app: toApp(reply.app) };
  }
  /**
   * Activates a running application or launches an installed one (waiting up to 10 s; a launch
   * still under way then counts as done). A launch the system reports as failed rejects with
   * CommandError "the application could not be launched", whose `app` names the application.
   */
  async open(name: string, call?: CallOptions): Promise<App | null> {
    checkString("name", name);
    return toApp((await this.request({ cmd: "open", name }, call)).app);
  }
  async move(point: Point, call?: CallOptions): Promise<void> {
    const { x, y } = this.#point("move", point);
    await this.request({ cmd: "move", x, y }, call);
  }
  async click(options: ClickOptions, call?: CallOptions): Promise<void> {
    const { x, y } = this.#point("click", options);
    const { button, count, modifiers } = options;
    checkButton(button);
    checkNumber("count", count, true);
    checkOptionalString("modifiers", modifiers);
    await this.request({ cmd: "click", x, y, button, count, modifiers }, call);
  }
  async drag(options: DragOptions, call?: CallOptions): Promise<void> {
    const { x, y } = this.#point("drag", options);
    const { x2, y2, button, modifiers } = options;
    checkNumber("x2", x2);
    checkNumber("y2", y2);
    checkButton(button, ["left", "middle"]);
    checkOptionalString("modifiers", modifiers);
    await this.request({ cmd: "drag", x, y, x2, y2, button, modifiers }, call);
  }
  /** The displays, the primary one first; none without a display. */
  async screens(call?: CallOptions): Promise<Screen[]> {
    return (await this.request({ cmd: "screens" }, call)).screens as Screen[];
  }
  /** Where the pointer is now. */
  async pointer(call?: CallOptions): Promise<Point> {
    const reply = await this.request({ cmd: "pointer" }, call);
    return { x: reply.x as number, y: reply.y as number };
  }
  /** Scrolls at the point: positive `dy` scrolls up, positive `dx` left. */
  async scroll(options: ScrollOptions, call?: CallOptions): Promise<void> {
    const { x, y } = this.#point("scroll", options);
    const { dx, dy } = options;
    checkNumber("dx", dx, true);
    checkNumber("dy", dy, true);
    await this.request({ cmd: "scroll", x, y, dx, dy }, call);
  }
  /**
   * Types the text as it stands, whatever the keyboard layout. Fails with the CommandError
   * "text could not be typed" when some of it did not arrive.
   */
  async type(text: string, call?: CallOptions): Promise<void> {
    checkString("text", text);
    await this.request({ cmd: "type", text }, call);
  }
  /**
   * Presses one combination such as "cmd+shift+t": modifier names (ModifierName) and one key
   * name (KeyName) joined by "+".
   */
  async key(keys: string, call?: CallOptions): Promise<void> {
    checkString("keys", keys);
    await this.request({ cmd: "key", keys }, call);
  }

  /**
   * Sends one request (its "id" is set here) and resolves with the reply; a reply with "ok"
   * false rejects with CommandError. Fields left undefined are not sent.
   */
  request(
    message: { cmd: string; [field: string]: unknown },
    call: CallOptions = {},
  ): Promise<Reply> {
    return new Promise((resolve, reject) => {
      if (this.#closed) throw new HelperExitedError("the helper was closed");
      const signal = call.signal;
      if (signal?.aborted) throw signal.reason;
      const { id: _ignored, ...fields } = message;
      checkFields(fields);
      const id = this.#nextId++;
      const line = JSON.stringify({ id, ...fields });
      const session = this.#current();
      const onAbort = (): void => this.#cancelled(session, id, signal?.reason);
      signal?.addEventListener("abort", onAbort, { once: true });
      const unlisten = (): void => signal?.removeEventListener("abort", onAbort);
      const pending: Pending = {
        command: message.cmd,
        fields,
        timeout: 0,
        timer: null,
        resolve,
        reject,
        unlisten,
      };
      session.pending.set(id, pending);
      if (session.pending.size === 1) {
        holdOpen(session.child, true);
        this.#takenUp(session, id, pending);
      }
      this.#trace?.("sent", line);
      session.child.stdin?.write(line + "\n");
    });
  }

  /**
   * Ends the helper by closing its input, once it has answered what was sent; resolves when
   * it has exited. Later calls reject with HelperExitedError.
   */
  close(): Promise<void> {
    this.#closed = true;
    const session = this.#session;
    if (!session) return Promise.resolve();
    session.endedBy = "the helper was closed";
    holdOpen(session.child, true);
    session.child.stdin?.end();
    return session.ended;
  }

  #point(command: string, point: Point): Point {
    checkObject(command, point);
    checkNumber("x", point.x);
    checkNumber("y", point.y);
    return point;
  }

  // A helper being ended after a late reply or a cancelled call takes no more calls: they go
  // to a new one when restarting is asked for, or after a cancellation.
  #current(): Session {
    const running = this.#session;
    if (running && !running.endedBy) return running;
    const fresh = running ? running.cancelled : this.#lastExit === null;
    if (!this.#restart && !fresh) {
      if (running) throw new HelperExitedError(`the helper exited (${running.endedBy})`);
      throw this.#lastExit!.again();
    }
    return (this.#session = this.#start());
  }

  #start(): Session {
    const child = spawn(this.path, [], { stdio: ["pipe", "pipe", "pipe"], env: this.#env });
    let end = (): void => {};
    const ended = new Promise<void>((resolve) => (end = resolve));
    const session: Session = {
      child,
      pending: new Map(),
      unread: "",
      stderr: "",
      endedBy: null,
      cancelled: false,
      killTimer: null,
      exit: null,
      over: false,
      ended,
      end,
    };
    if (running.size === 0) process.once("exit", endAtExit);
    running.add(session);
    this.#untold.push(session);
    child.stdout?.setEncoding("utf8");
    child.stdout?.on("data", (chunk: string) => this.#receive(session, chunk));
    child.stderr?.setEncoding("utf8");
    child.stderr?.on("data", (chunk: string) => {
      session.stderr = (session.stderr + chunk).slice(-STDERR_KEPT);
    });
    // Writing to a helper that has gone fails; its exit tells the pending calls why.
    child.stdin?.on("error", () => {});
    child.once("error", (error) => {
      this.#ended(
        session,
        new HelperExitedError(`could not run ${this.path}: ${error.message}`, null, null, {
          cause: error,
        }),
      );
    });
    child.once("close", (code, signal) => {
      const why = session.endedBy ?? (signal ? `signal ${signal}` : `status ${code}`);
      const stderr = stderrTail(session.stderr);
      const options = { pid: child.pid ?? null, stderr };
      this.#ended(session, new HelperExitedError(`the helper exited (${why})`, code, signal, options));
    });
    holdOpen(child, false);
    return session;
  }

  #receive(session: Session, chunk: string): void {
    session.unread += chunk;
    let end: number;
    while ((end = session.unread.indexOf("\n")) >= 0) {
      const line = session.unread.slice(0, end);
      session.unread = session.unread.slice(end + 1);
      this.#answer(session, line);
    }
  }

  #answer(session: Session, line: string): void {
    this.#trace?.("received", line);
    let reply: Reply;
    try {
      reply = JSON.parse(line);
    } catch {
      return;
    }
    if (typeof reply !== "object" || reply === null || typeof reply.id !== "number") return;
    const call = session.pending.get(reply.id);
    if (!call) return;
    this.#settled(session, reply.id, call);
    if (reply.ok === true) return call.resolve(reply);
    const error = reply.error as ErrorText;
    const keys = call.fields.keys;
    const suggestion =
      error === "unknown key combination" && typeof keys === "string"
        ? suggestCombination(keys)
        : null;
    call.reject(new CommandError(call.command, error, toApp(reply.app), suggestion));
  }

  // The call's time starts when the helper takes it up: it answers in order, so that is when it
  // has answered every call sent before.
  #takenUp(session: Session, id: number, call: Pending): void {
    call.timeout = Math.ceil(helperDuration(call.fields) + this.#margin);
    call.timer = setTimeout(() => this.#timedOut(session, id), call.timeout);
  }

  #settled(session: Session, id: number, call: Pending): void {
    if (call.timer) clearTimeout(call.timer);
    call.unlisten();
    session.pending.delete(id);
    const next = session.pending.entries().next();
    if (!next.done && !session.endedBy) this.#takenUp(session, ...next.value);
    if (session.pending.size === 0 && !session.endedBy) holdOpen(session.child, false);
  }

  // The helper answers in order, so every later reply is overdue too: end it, and let the
  // next call start a new one when restarting is asked for.
  #timedOut(session: Session, id: number): void {
    const call = session.pending.get(id);
    if (!call) return;
    // Before the call is settled, so that the helper holds the event loop until it has ended.
    session.endedBy ??= `ended after "${call.command}" got no reply in time`;
    this.#settled(session, id, call);
    call.reject(new HelperTimeoutError(call.command, call.timeout));
    this.#terminate(session);
  }

  // The helper cannot stop a command halfway: it is ended, and the calls sent after this one
  // fail with its exit.
  #cancelled(session: Session, id: number, reason: unknown): void {
    const call = session.pending.get(id);
    if (!call) return;
    if (!session.endedBy) {
      session.endedBy = `ended after "${call.command}" was cancelled`;
      session.cancelled = true;
    }
    this.#settled(session, id, call);
    call.reject(reason instanceof Error ? reason : new Error(String(reason)));
    this.#terminate(session);
  }

  // Asked first, so that the helper releases the keys and buttons it holds down; killed only
  // when it does not end. The wait holds the event loop, so that a parent with nothing else to
  // do still ends a helper that does not end by itself.
  #terminate(session: Session): void {
    if (session.over || session.killTimer) return;
    session.child.kill("SIGTERM");
    session.killTimer = setTimeout(() => {
      if (!session.over) session.child.kill("SIGKILL");
    }, TERMINATION_GRACE_MS);
  }

  #ended(session: Session, error: HelperExitedError): void {
    if (session.over) return;
    session.over = true;
    running.delete(session);
    if (running.size === 0) process.removeListener("exit", endAtExit);
    if (session.killTimer) clearTimeout(session.killTimer);
    if (this.#session === session) {
      this.#session = null;
      this.#lastExit = session.cancelled ? null : error;
    }
    const calls = [...session.pending.values()];
    session.pending.clear();
    for (const call of calls) {
      if (call.timer) clearTimeout(call.timer);
      call.unlisten();
      call.reject(error);
    }
    if (session.child.exitCode === null && session.child.signalCode === null) {
      session.child.kill("SIGKILL");
    }
    holdOpen(session.child, false);
    session.end();
    session.exit = error;
    // Each helper's exit is told after those of the helpers started before it.
    while (this.#untold[0]?.exit) this.emit("exit", this.#untold.shift()!.exit);
  }
}
