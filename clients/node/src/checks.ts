// The kinds of the values a call takes, checked before anything is sent: the helper reads a
// field of another kind as its default, so `move({ x: "10", y: 20 })` would move to (0, 20).

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

function kindOf(value: unknown): string {
  return value === null ? "null" : Array.isArray(value) ? "an array" : typeof value;
}

/** The options object a pointer call takes: an object, not a number or nothing. */
export function checkObject(what: string, value: unknown): void {
  if (typeof value !== "object" || value === null) {
    throw new TypeError(`${what} takes an object, not ${kindOf(value)}`);
  }
}

export function checkNumber(key: string, value: unknown, optional = false): void {
  if (optional && value === undefined) return;
  if (typeof value !== "number") {
    throw new TypeError(`"${key}" must be a number, not ${kindOf(value)}`);
  }
  if (!Number.isFinite(value)) {
    throw new RangeError(`"${key}" must be a finite number, not ${value}`);
  }
}

// The helper drops a line it cannot read and never answers it, so a text that UTF-8 cannot carry
// is refused here instead of waiting for a reply that cannot come.
export function checkString(key: string, value: unknown): void {
  if (typeof value !== "string") {
    throw new TypeError(`"${key}" must be a string, not ${kindOf(value)}`);
  }
  if (LONE_SURROGATE.test(value)) {
    throw new TypeError(`"${key}" holds a lone surrogate, which UTF-8 cannot carry`);
  }
}

/** `buttons`: those the command presses; the helper would take any other text as the left. */
export function checkButton(
  value: unknown,
  buttons: readonly string[] = ["left", "right", "middle"],
): void {
  if (value !== undefined && (typeof value !== "string" || !buttons.includes(value))) {
    const shown = typeof value === "string" ? JSON.stringify(value) : kindOf(value);
    const names = buttons.map((b) => JSON.stringify(b)).join(", ");
    throw new TypeError(`"button" must be one of ${names}, not ${shown}`);
  }
}

export function checkOptionalString(key: string, value: unknown): void {
  if (value !== undefined) checkString(key, value);
}

/** What JSON cannot carry faithfully, in the fields of a raw request. */
export function checkFields(message: Record<string, unknown>): void {
  for (const [key, value] of Object.entries(message)) {
    if (typeof value === "number") checkNumber(key, value);
    if (typeof value === "string") checkString(key, value);
  }
}
