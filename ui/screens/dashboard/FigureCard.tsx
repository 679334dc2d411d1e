import type { ReactNode } from "react";
import { Info } from "lucide-react";
import { cn } from "../../components/cn";
import { Popover, PopoverContent, PopoverTrigger } from "../../components/Popover";
import { comparisonText, comparisonTone, TONE_CLASS } from "./figures";

export interface FigureCardProps {
  title: string;
  explanation: string;
  value: ReactNode;
  changePct: number | null;
  comparisonLabel: string;
  /** Fewer is better (cancellations): a fall is shown as good. */
  inverted?: boolean;
}

export function FigureCard({
  title,
  explanation,
  value,
  changePct,
  comparisonLabel,
  inverted,
}: FigureCardProps) {
  const tone = comparisonTone(changePct, inverted);
  return (
    <article
      className="flex flex-col gap-2 rounded-lg border border-slate-200 bg-white p-4 shadow-sm"
      aria-label={title}
      data-testid="figure-card"
    >
      <header className="flex items-start justify-between gap-2">
        <h2 className="text-sm font-medium text-slate-600">{title}</h2>
        <Popover>
          <PopoverTrigger
            aria-label={`Sobre ${title}`}
            className="cursor-pointer rounded-full text-slate-400 hover:text-slate-700"
          >
            <Info className="size-4" aria-hidden />
          </PopoverTrigger>
          <PopoverContent className="text-sm">{explanation}</PopoverContent>
        </Popover>
      </header>
      <div className="text-2xl font-semibold text-slate-900">{value}</div>
      <p className={cn("text-xs", TONE_CLASS[tone])} data-tone={tone}>
        {comparisonText(changePct, comparisonLabel)}
      </p>
    </article>
  );
}
