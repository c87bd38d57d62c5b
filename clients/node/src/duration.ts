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

/** The helper's chunks of the text that hold a unit outside ASCII. */
export function chunksOutsideAscii(text: string): number {
  if (!/[^\x00-\x7f]/.test(text)) return 0;
  let chunks = 0;
  let start = 0;
  for (const end of chunkEnds(text)) {
    for (let i = start; i < end; i++) {
      if (text.charCodeAt(i) > 0x7f) {
        chunks++;
        break;
      }
    }
    start = end;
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
