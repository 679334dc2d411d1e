// The ESC/POS commands a ticket is made of, shared by the encoder and the
// interpreter that reads a stream back, so that the two cannot drift apart.

export const ESC = 27;
export const GS = 29;
export const LF = 10;

/** ESC @ */
export const INITIALISE = 64;
/** ESC t n */
export const SELECT_CODE_TABLE = 116;
/** ESC a n */
export const JUSTIFY = 97;
/** GS ! n */
export const CHARACTER_SIZE = 33;
/** GS V 0 */
export const CUT = 86;
export const FULL_CUT = 0;

export type Justification = "left" | "center" | "right";

export const justifications: readonly Justification[] = ["left", "center", "right"];

/** GS ! n for width and height multipliers of 1 to 8. */
export function characterSize(width: number, height: number): number {
  return ((width - 1) << 4) | (height - 1);
}
