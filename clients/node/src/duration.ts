// How long the helper itself takes over a command: its fixed pauses between events, or the
// longest it waits for a launch. A call's time limit is this plus a margin.

const LAUNCH_WAIT_MS = 10_000;

export function clicksOf(count: number | undefined): number {
  const n = Math.trunc(count ?? 1);
  return n < 2 ? 1 : n > 3 ? 3 : n;
}

export function typingChunks(text: string): number {
  // JavaScript strings are UTF-16, as the helper's 16-unit chunks are.
  return Math.ceil(text.length / 16);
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
    case "type":
      return 8 * typingChunks(typeof request.text === "string" ? request.text : "");
    case "key":
      return 20;
    case "open":
      return LAUNCH_WAIT_MS;
    default:
      return 0;
  }
}
