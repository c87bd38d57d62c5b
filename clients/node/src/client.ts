// One running helper, driven over its stdin and stdout: each call is a request line with an id
// of its own, and the reply line with the same id settles it. Calls may overlap; the helper
// answers them in the order they were sent.

import { spawn, type ChildProcess } from "node:child_process";
import { EventEmitter } from "node:events";
import { performance } from "node:perf_hooks";
import { helperDuration } from "./duration.js";
import { CommandError, HelperExitedError, HelperTimeoutError, type ErrorText } from "./errors.js";
import { locateHelper } from "./locate.js";
import { toApp, type App, type Resolved, type RunningApp } from "./records.js";

export interface InputHelperOptions {
  /** The helper executable; otherwise INPUT_HELPER_PATH, bin/ in this package, then the PATH. */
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
  /** Lines to scroll sideways and down (negative: left and up). */
  dx?: number;
  dy?: number;
}

/** A reply as the helper sent it. */
export type Reply = { id: unknown; ok: boolean; [key: string]: unknown };

interface Pending {
  command: string;
  timeout: number;
  timer: NodeJS.Timeout;
  resolve(reply: Reply): void;
  reject(error: Error): void;
}

interface Session {
  child: ChildProcess;
  pending: Map<number, Pending>;
  unread: string;
  // When the helper should be done with the last request sent, were every reply on time.
  busyUntil: number;
  endedBy: string | null;
  over: boolean;
  ended: Promise<void>;
  end(): void;
}

// How long a helper that did not answer in time has to end after SIGTERM before it is killed.
const TERMINATION_GRACE_MS = 2000;

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

// The helper drops a line it cannot read and never answers it, so what JSON cannot carry
// faithfully is refused here instead of waiting for a reply that cannot come.
function checkFields(message: Record<string, unknown>): void {
  for (const [key, value] of Object.entries(message)) {
    if (typeof value === "number" && !Number.isFinite(value)) {
      throw new RangeError(`"${key}" must be a finite number, not ${value}`);
    }
    if (typeof value === "string" && LONE_SURROGATE.test(value)) {
      throw new TypeError(`"${key}" holds a lone surrogate, which UTF-8 cannot carry`);
    }
  }
}

// Unref'd while idle, so that a parent that forgets close() can still end; the helper then
// sees the end of its input and exits.
function holdOpen(child: ChildProcess, hold: boolean): void {
  for (const handle of [child, child.stdin, child.stdout] as unknown[]) {
    const h = handle as { ref?: () => void; unref?: () => void } | null;
    if (hold) h?.ref?.();
    else h?.unref?.();
  }
}

export class InputHelper extends EventEmitter {
  readonly path: string;
  readonly #env: NodeJS.ProcessEnv;
  readonly #restart: boolean;
  readonly #margin: number;
  readonly #trace: InputHelperOptions["trace"];
  #session: Session | null;
  #lastExit: HelperExitedError | null = null;
  #closed = false;
  #nextId = 1;

  constructor(options: InputHelperOptions = {}) {
    super();
    this.#env = options.env ?? process.env;
    this.path = options.path ?? locateHelper(this.#env);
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
  async ping(): Promise<number> {
    return (await this.request({ cmd: "ping" })).version as number;
  }
  /** Whether the helper is trusted as an accessibility client (on macOS, its parent is). */
  async perms(): Promise<boolean> {
    return (await this.request({ cmd: "perms" })).accessibility as boolean;
  }
  /** As perms(), letting macOS prompt the user to grant the permission. */
  async promptAccessibility(): Promise<boolean> {
    return (await this.request({ cmd: "promptAccessibility" })).accessibility as boolean;
  }
  async frontmost(): Promise<RunningApp | null> {
    return toApp((await this.request({ cmd: "frontmost" })).app) as RunningApp | null;
  }
  /** The application owning the interface element at a point. */
  async appAt(point: Point): Promise<RunningApp | null> {
    const { x, y } = point;
    return toApp((await this.request({ cmd: "appAt", x, y })).app) as RunningApp | null;
  }
  /** Whether the keyboard focus is in a password field. */
  async secureFocus(): Promise<boolean> {
    return (await this.request({ cmd: "secureFocus" })).secure as boolean;
  }
  async apps(): Promise<RunningApp[]> {
    const apps = (await this.request({ cmd: "apps" })).apps as unknown[];
    return apps.map(toApp).filter((app): app is RunningApp => app !== null);
  }
  /** Looks an application up by name or bundle identifier, running or installed. */
  async resolve(name: string): Promise<Resolved> {
    const reply = await this.request({ cmd: "resolve", name });
    return { found: reply.found as boolean, app: toApp(reply.app) };
  }
  /**
   * Activates a running application or launches an installed one (waiting up to 10 s; a launch
   * still under way then counts as done). A launch the system reports as failed rejects with
   * CommandError "the application could not be launched", whose `app` names the application.
   */
  async open(name: string): Promise<App | null> {
    return toApp((await this.request({ cmd: "open", name })).app);
  }
  async move(point: Point): Promise<void> {
    const { x, y } = point;
    await this.request({ cmd: "move", x, y });
  }
  async click(options: ClickOptions): Promise<void> {
    const { x, y, button, count, modifiers } = options;
    await this.request({ cmd: "click", x, y, button, count, modifiers });
  }
  async drag(options: DragOptions): Promise<void> {
    const { x, y, x2, y2, button, modifiers } = options;
    await this.request({ cmd: "drag", x, y, x2, y2, button, modifiers });
  }
  /** The displays, the primary one first; none without a display. */
  async screens(): Promise<Screen[]> {
    return (await this.request({ cmd: "screens" })).screens as Screen[];
  }
  /** Where the pointer is now. */
  async pointer(): Promise<Point> {
    const reply = await this.request({ cmd: "pointer" });
    return { x: reply.x as number, y: reply.y as number };
  }
  async scroll(options: ScrollOptions): Promise<void> {
    const { x, y, dx, dy } = options;
    await this.request({ cmd: "scroll", x, y, dx, dy });
  }
  /**
   * Types the text as it stands, whatever the keyboard layout. Fails with the CommandError
   * "text could not be typed" when some of it did not arrive.
   */
  async type(text: string): Promise<void> {
    await this.request({ cmd: "type", text });
  }
  /** Presses one combination such as "cmd+shift+t". */
  async key(keys: string): Promise<void> {
    await this.request({ cmd: "key", keys });
  }

  /**
   * Sends one request (its "id" is set here) and resolves with the reply; a reply with "ok"
   * false rejects with CommandError. Fields left undefined are not sent.
   */
  request(message: { cmd: string; [field: string]: unknown }): Promise<Reply> {
    return new Promise((resolve, reject) => {
      if (this.#closed) throw new HelperExitedError("the helper was closed");
      const { id: _ignored, ...fields } = message;
      checkFields(fields);
      const id = this.#nextId++;
      const line = JSON.stringify({ id, ...fields });
      const session = this.#current();
      const now = performance.now();
      const start = session.pending.size > 0 ? Math.max(now, session.busyUntil) : now;
      session.busyUntil = start + helperDuration(fields);
      const timeout = Math.ceil(session.busyUntil - now + this.#margin);
      const timer = setTimeout(() => this.#timedOut(session, id), timeout);
      session.pending.set(id, { command: message.cmd, timeout, timer, resolve, reject });
      if (session.pending.size === 1) holdOpen(session.child, true);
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

  // A helper being ended after a late reply takes no more calls: they go to a new one when
  // restarting is asked for.
  #current(): Session {
    const running = this.#session;
    if (running && !running.endedBy) return running;
    if (!this.#restart && running) {
      throw new HelperExitedError(`the helper exited (${running.endedBy})`);
    }
    if (!this.#restart && this.#lastExit) {
      const last = this.#lastExit;
      throw new HelperExitedError(last.message, last.code, last.signal);
    }
    return (this.#session = this.#start());
  }

  #start(): Session {
    const child = spawn(this.path, [], { stdio: ["pipe", "pipe", "ignore"], env: this.#env });
    let end = (): void => {};
    const ended = new Promise<void>((resolve) => (end = resolve));
    const session: Session = {
      child,
      pending: new Map(),
      unread: "",
      busyUntil: 0,
      endedBy: null,
      over: false,
      ended,
      end,
    };
    child.stdout?.setEncoding("utf8");
    child.stdout?.on("data", (chunk: string) => this.#receive(session, chunk));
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
      this.#ended(session, new HelperExitedError(`the helper exited (${why})`, code, signal));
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
    if (reply.ok === true) call.resolve(reply);
    else call.reject(new CommandError(call.command, reply.error as ErrorText, toApp(reply.app)));
  }

  #settled(session: Session, id: number, call: Pending): void {
    clearTimeout(call.timer);
    session.pending.delete(id);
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
    // Asked first, so that the helper releases the keys and buttons it holds down; killed only
    // when it does not end.
    session.child.kill("SIGTERM");
    setTimeout(() => {
      if (!session.over) session.child.kill("SIGKILL");
    }, TERMINATION_GRACE_MS).unref();
  }

  #ended(session: Session, error: HelperExitedError): void {
    if (session.over) return;
    session.over = true;
    if (this.#session === session) {
      this.#session = null;
      this.#lastExit = error;
    }
    const calls = [...session.pending.values()];
    session.pending.clear();
    for (const call of calls) {
      clearTimeout(call.timer);
      call.reject(error);
    }
    if (session.child.exitCode === null && session.child.signalCode === null) {
      session.child.kill("SIGKILL");
    }
    holdOpen(session.child, false);
    session.end();
    this.emit("exit", error);
  }
}
