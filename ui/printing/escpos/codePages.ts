// The two code pages the printer is told to use, both ways: characters to the
// one byte each becomes, and the bytes of a printed stream back to characters.

import { ByteWriter } from "./byteWriter";

export type CodePage = "cp850" | "cp860";

// Bytes 128.. of each code page, in order; "\0" marks a byte left unused.
const CP850_HIGH = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒáíóúñÑªº¿®¬½¼¡«»";
const CP850_EXTRA: ReadonlyArray<readonly [string, number]> = [
  ["Á", 181],
  ["Â", 182],
  ["À", 183],
  ["©", 184],
  ["¢", 189],
  ["¥", 190],
  ["ã", 198],
  ["Ã", 199],
  ["¤", 207],
  ["Ê", 210],
  ["Ë", 211],
  ["È", 212],
  ["Í", 214],
  ["Î", 215],
  ["Ï", 216],
  ["¦", 221],
  ["Ì", 222],
  ["Ó", 224],
  ["ß", 225],
  ["Ô", 226],
  ["Ò", 227],
  ["õ", 228],
  ["Õ", 229],
  ["µ", 230],
  ["Ú", 233],
  ["Û", 234],
  ["Ù", 235],
  ["ý", 236],
  ["Ý", 237],
  ["¯", 238],
  ["´", 239],
  ["±", 241],
  ["¾", 243],
  ["¶", 244],
  ["§", 245],
  ["÷", 246],
  ["¸", 247],
  ["°", 248],
  ["¨", 249],
  ["·", 250],
  ["¹", 251],
  ["³", 252],
  ["²", 253],
];
const CP860_HIGH = "ÇüéâãàÁçêÊèÍÔìÃÂÉÀÈôõòÚùÌÕÜ¢£Ù\0ÓáíóúñÑªº¿Ò¬½¼¡«»";
const CP860_EXTRA: ReadonlyArray<readonly [string, number]> = [["°", 248]];

const PUNCTUATION: ReadonlyArray<readonly [number, number]> = [
  [0x2013, 45],
  [0x2014, 45],
  [0x2018, 39],
  [0x2019, 39],
  [0x201c, 34],
  [0x201d, 34],
  [0x2026, 46],
  [0x00a0, 32],
  [0x20ac, 69],
];

function highBytes(high: string, extra: ReadonlyArray<readonly [string, number]>): Map<number, string> {
  const chars = new Map<number, string>();
  Array.from(high).forEach((char, index) => {
    if (char !== "\0") chars.set(128 + index, char);
  });
  for (const [char, byte] of extra) chars.set(byte, char);
  return chars;
}

const highChars: Record<CodePage, Map<number, string>> = {
  cp850: highBytes(CP850_HIGH, CP850_EXTRA),
  cp860: highBytes(CP860_HIGH, CP860_EXTRA),
};

function buildCodePageMap(chars: Map<number, string>): Map<number, number> {
  const map = new Map<number, number>();
  for (const [byte, char] of chars) map.set(char.codePointAt(0) as number, byte);
  // The punctuation map applies only where the code page has no byte of its own.
  for (const [codePoint, byte] of PUNCTUATION) if (!map.has(codePoint)) map.set(codePoint, byte);
  return map;
}

const codePageMaps: Record<CodePage, Map<number, number>> = {
  cp850: buildCodePageMap(highChars.cp850),
  cp860: buildCodePageMap(highChars.cp860),
};

/** Every name other than "cp860" means CP850. */
export function codePageNamed(name: string): CodePage {
  return name === "cp860" ? "cp860" : "cp850";
}

/** The number ESC t selects each code page by. */
export const codeTableNumber: Readonly<Record<CodePage, number>> = { cp850: 2, cp860: 3 };

const QUESTION_MARK = 63;

/** Appends the encoding of text to the writer; one byte per code point. */
export function writeEncoded(out: ByteWriter, value: string, codePage: string): void {
  const map = codePageMaps[codePageNamed(codePage)];
  out.reserve(value.length);
  for (let i = 0; i < value.length; i++) {
    let code = value.charCodeAt(i);
    if (code >= 32 && code <= 126) {
      out.pushUnchecked(code);
      continue;
    }
    if (code >= 0xd800 && code <= 0xdbff && i + 1 < value.length) {
      const low = value.charCodeAt(i + 1);
      if (low >= 0xdc00 && low <= 0xdfff) {
        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
        i++;
      }
    }
    if (code === 9) out.pushUnchecked(32);
    else out.pushUnchecked(map.get(code) ?? QUESTION_MARK);
  }
}

export function encodeForCodePage(value: string, codePage: CodePage | string = "cp850"): Uint8Array {
  const out = new ByteWriter(value.length);
  writeEncoded(out, value, codePage);
  return out.bytes();
}

/** The character a byte above 127 prints as, or null for a byte the encoder never sends. */
export function highByteChar(byte: number, codePage: CodePage): string | null {
  return highChars[codePage].get(byte) ?? null;
}
