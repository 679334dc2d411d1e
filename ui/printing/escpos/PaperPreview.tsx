// The ticket as it will come out of the printer: the encoded bytes read back by
// the interpreter, at the paper's real column count, with the cut.

import { useMemo, type CSSProperties } from "react";
import { interpretEscPos, type PaperLine, type PaperRow } from "./interpreter";

const hex = (bytes: number[]) =>
  bytes.map((byte) => byte.toString(16).toUpperCase().padStart(2, "0")).join(" ");

function lineStyle(line: PaperLine): CSSProperties {
  const style: CSSProperties = { textAlign: line.align, fontSize: `${line.height}em` };
  if (line.width === line.height) return style;
  // Width and height differ: scale the characters sideways and widen the box to match.
  return {
    ...style,
    width: `${(100 * line.height) / line.width}%`,
    transform: `scaleX(${line.width / line.height})`,
    transformOrigin: "left",
  };
}

function Row({ row }: { row: PaperRow }) {
  if (row.kind === "cut") {
    return (
      <div
        role="separator"
        aria-label="Corte do papel"
        className="-mx-2 mt-2 border-t-2 border-dashed border-slate-400 pt-0.5 text-center text-[10px] text-slate-500"
      >
        ✂ corte
      </div>
    );
  }
  if (row.kind === "unknown") {
    return (
      <div role="note" className="my-0.5 rounded bg-amber-100 px-1 whitespace-normal text-amber-900">
        {`Bytes não reconhecidos na posição ${row.offset}: ${hex(row.bytes)}`}
      </div>
    );
  }
  return (
    <div data-paper-line="" className="whitespace-pre" style={lineStyle(row)}>
      {row.text || " "}
    </div>
  );
}

export function PaperPreview({
  bytes,
  columns,
  label = "Prévia da comanda",
}: {
  bytes: ArrayLike<number>;
  columns: number;
  label?: string;
}) {
  const rows = useMemo(() => interpretEscPos(bytes, columns), [bytes, columns]);
  return (
    // A region in the tab order: a long ticket scrolls, and the keyboard must reach it too.
    <div
      role="region"
      tabIndex={0}
      aria-label={label}
      data-columns={columns}
      className="max-h-80 overflow-auto rounded-md border border-slate-200 bg-slate-100 p-3 outline-none focus-visible:ring-2 focus-visible:ring-brand/40"
    >
      <div className="mx-auto w-fit bg-white px-2 pt-2 shadow-sm">
        <div className="font-mono text-xs leading-tight text-slate-900" style={{ width: `${columns}ch` }}>
          {rows.map((row, index) => (
            <Row key={index} row={row} />
          ))}
        </div>
      </div>
    </div>
  );
}
