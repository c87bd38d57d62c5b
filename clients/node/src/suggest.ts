// The nearest valid combination to one the helper did not know, for the error a parent sees:
// "Ctrl+A" is "ctrl+a", "enter" is "return".

import { KEY_ALIASES, KEY_NAMES, MODIFIER_NAMES } from "./keys.js";

function editDistance(a: string, b: string): number {
  let previous = Array.from({ length: b.length + 1 }, (_, i) => i);
  for (let i = 1; i <= a.length; i++) {
    const row = [i];
    for (let j = 1; j <= b.length; j++) {
      const substitution = previous[j - 1]! + (a[i - 1] === b[j - 1] ? 0 : 1);
      row.push(Math.min(previous[j]! + 1, row[j - 1]! + 1, substitution));
    }
    previous = row;
  }
  return previous[b.length]!;
}

// A one-letter slip in a short name, two in a longer one; never a guess at a single character,
// which would turn any unknown letter into some other key.
function nearest(piece: string, names: readonly string[]): string | null {
  const spelled = piece.trim().toLowerCase();
  if (names.includes(spelled)) return spelled;
  const alias = KEY_ALIASES[spelled];
  if (alias !== undefined && names.includes(alias)) return alias;
  if (spelled.length < 2) return null;
  const allowed = spelled.length < 5 ? 1 : 2;
  let best: string | null = null;
  let bestDistance = allowed + 1;
  for (const name of names) {
    if (name.length < 2) continue;
    const distance = editDistance(spelled, name);
    if (distance < bestDistance) [best, bestDistance] = [name, distance];
  }
  return best;
}

/** The valid combination nearest to the one given, or null when none is near. */
export function suggestCombination(combination: string): string | null {
  const pieces = combination.split("+").filter((piece) => piece.trim() !== "");
  if (pieces.length === 0) return null;
  const named: string[] = [];
  for (const [i, piece] of pieces.entries()) {
    const found = nearest(piece, i === pieces.length - 1 ? KEY_NAMES : MODIFIER_NAMES);
    if (found === null) return null;
    named.push(found);
  }
  const suggestion = named.join("+");
  return suggestion === combination ? null : suggestion;
}
