// How long the helper itself takes over a command: its fixed pauses between events, the time it
// needs for text outside the keymap, or the longest it waits for a launch. A call's time limit
// is this plus a margin, counted from when the helper takes the call up (when it has answered
// every call sent before it), so that each limit follows the helper's own pace.

const LAUNCH_WAIT_MS = 10_000;
// Each character outside the keyboard's layout is typed through a spare key bound for it, and a
// binding waits for the focused application to have handled the key's last press. Measured
// (bench/type_pace_bench.py, a GTK text view on Xvfb): 5.3 ms per UTF-16 unit for CJK with every
// character a new binding, 2.7 for emoji, about 0.6 for accented Latin and Cyrillic. The limit
// allows 12 ms a unit, a little over twice the slowest; the margin comes on top.
export const OUTSIDE_KEYMAP_UNIT_MS = 12;

export function clicksOf(count: number | undefined): number {
  const n = Math.trunc(count ?? 1);
  return n < 2 ? 1 : n > 3 ? 3 : n;
}

/**
 * Where the helper cuts a text into chunks: every 16 UTF-16 units (JavaScript strings are
 * UTF-16), or 15 where the 16th would be the first half of a surrogate pair, which then starts
 * the next chunk. Answers each chunk's end.
 */
function chunkEnds(text: string): number[] {
  const ends: number[] = [];
  for (let start = 0; start < text.length; ) {
    let end = Math.min(start + 16, text.length);
    const last = text.charCodeAt(end - 1);
    if (end - start > 1 && end < text.length && last >= 0xd800 && last <= 0xdbff) end--;
    ends.push(end);
    start = end;
  }
  return ends;
}

export function typingChunks(text: string): number {
  return chunkEnds(text).length;
}

/** The UTF-16 units outside ASCII: what the keymap may lack. */
export function unitsOutsideAscii(text: string): number {
  let units = 0;
  for (let i = 0; i < text.length; i++) if (text.charCodeAt(i) > 0x7f) units++;
  return units;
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
      return 8 * typingChunks(text) + OUTSIDE_KEYMAP_UNIT_MS * unitsOutsideAscii(text);
    }
    case "key":
      return 20;
    case "open":
      return LAUNCH_WAIT_MS;
    default:
      return 0;
  }
}
