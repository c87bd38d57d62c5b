// How long the helper itself takes over a command: its fixed pauses between events, or the
// longest it waits for a launch. A call's time limit is this plus a margin.

const LAUNCH_WAIT_MS = 10_000;
// On X11 the characters that the keyboard lacks are typed through spare keys bound for them.
// When every spare is taken, binding one anew first waits, up to a second, for the focused
// application to have handled the key's last press: a long text outside ASCII takes far longer
// than its pauses (a few thousand CJK characters, tens of seconds), and must not be cut short.
const REBIND_WAIT_MS = 1_000;

export function clicksOf(count: number | undefined): number {
  const n = Math.trunc(count ?? 1);
  return n < 2 ? 1 : n > 3 ? 3 : n;
}

export function typingChunks(text: string): number {
  // JavaScript strings are UTF-16, as the helper's 16-unit chunks are.
  return Math.ceil(text.length / 16);
}

/** The chunks of 16 UTF-16 units that hold a unit outside ASCII. */
export function chunksOutsideAscii(text: string): number {
  if (!/[^\x00-\x7f]/.test(text)) return 0;
  let chunks = 0;
  for (let start = 0; start < text.length; start += 16) {
    if (/[^\x00-\x7f]/.test(text.slice(start, start + 16))) chunks++;
  }
  return chunks;
}

export function helperDuration(request: Record<string, unknown>): number {
  switch (request.cmd) {
    case "click": {
      const count = typeof request.count === "number" ? request.count : undefined;
      return 30 + 80 * clicksOf(count);
    }
    case "drag":
      return 40 + 20 * 12;
    case "scroll":
      return 30;
    case "type": {
      const text = typeof request.text === "string" ? request.text : "";
      return 8 * typingChunks(text) + REBIND_WAIT_MS * chunksOutsideAscii(text);
    }
    case "key":
      return 20;
    case "open":
      return LAUNCH_WAIT_MS;
    default:
      return 0;
  }
}
