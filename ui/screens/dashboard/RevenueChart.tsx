import { useState } from "react";
import { Area, AreaChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import type { RevenuePoint } from "../../api/types";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../components/Select";
import { formatCurrency } from "../shared/format";
import { compactMoney, PERIODS, pointsInPeriod, shortDate, type Period } from "./figures";

const COLOUR = "#eb000a";

function isPeriod(value: string): value is Period {
  return PERIODS.some((period) => period.value === value);
}

export function RevenueChart({ series }: { series: RevenuePoint[] }) {
  const [period, setPeriod] = useState<Period>("90d");
  const days = PERIODS.find((entry) => entry.value === period)?.days ?? 90;
  const points = pointsInPeriod(series, days);

  return (
    <section
      className="flex flex-col gap-3 rounded-lg border border-slate-200 bg-white p-4 shadow-sm"
      aria-label="Faturamento no Período"
      data-testid="revenue-chart"
    >
      <header className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="font-semibold text-slate-900">Faturamento no Período</h2>
        <Select value={period} onValueChange={(value) => isPeriod(value) && setPeriod(value)}>
          <SelectTrigger className="w-44" aria-label="Selecionar período">
            <SelectValue placeholder="Selecionar período" />
          </SelectTrigger>
          <SelectContent>
            {PERIODS.map((entry) => (
              <SelectItem key={entry.value} value={entry.value}>
                {entry.label}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </header>
      <div className="h-64 w-full">
        <ResponsiveContainer width="100%" height="100%">
          <AreaChart data={points} margin={{ top: 8, right: 8, bottom: 0, left: 0 }}>
            <defs>
              <linearGradient id="revenue-fill" x1="0" y1="0" x2="0" y2="1">
                <stop offset="5%" stopColor={COLOUR} stopOpacity={0.8} />
                <stop offset="95%" stopColor={COLOUR} stopOpacity={0.1} />
              </linearGradient>
            </defs>
            <CartesianGrid vertical={false} strokeDasharray="3 3" />
            <XAxis
              dataKey="date"
              tickFormatter={shortDate}
              tickLine={false}
              axisLine={false}
              minTickGap={24}
            />
            <YAxis tickFormatter={compactMoney} tickLine={false} axisLine={false} width={72} />
            <Tooltip
              labelFormatter={(label) => shortDate(String(label))}
              formatter={(value) => [formatCurrency(Number(value)), "Faturamento"]}
            />
            <Area
              type="monotone"
              dataKey="revenue"
              name="Faturamento"
              stroke={COLOUR}
              fill="url(#revenue-fill)"
            />
          </AreaChart>
        </ResponsiveContainer>
      </div>
    </section>
  );
}
