import { Bar, BarChart, Cell, LabelList, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import type { PopularProduct } from "../../api/types";
import { monthSubtitle, topProducts, wrapName } from "./figures";

const COLOURS = ["#F59E0B", "#0EA5E9", "#F43F5E", "#10B981", "#8B5CF6"];
const AXIS_WIDTH = 118;
const LINE_HEIGHT = 11;

interface TickProps {
  x?: number | string;
  y?: number | string;
  payload?: { value?: unknown };
}

/** The product name on as many lines as it needs, centred on its bar. */
function NameTick({ x = 0, y = 0, payload }: TickProps) {
  const lines = wrapName(String(payload?.value ?? ""));
  const top = Number(y) - ((lines.length - 1) * LINE_HEIGHT) / 2;
  return (
    <text x={x} y={top} textAnchor="end" fontSize={11} fill="#475569" dominantBaseline="middle">
      {lines.map((line, index) => (
        <tspan key={index} x={x} dy={index === 0 ? 0 : LINE_HEIGHT}>
          {line}
        </tspan>
      ))}
    </text>
  );
}

export function TopProductsChart({
  products,
  monthTotal,
  wide,
}: {
  products: PopularProduct[];
  monthTotal: number;
  wide: boolean;
}) {
  const top = topProducts(products);
  return (
    <section
      className="flex flex-col gap-3 rounded-lg border border-slate-200 bg-white p-4 shadow-sm"
      aria-label="Top 5 produtos"
      data-testid="top-products-chart"
    >
      <header>
        <h2 className="font-semibold text-slate-900">Top 5 produtos</h2>
        <p className="text-sm text-slate-500 first-letter:uppercase">
          {monthSubtitle(monthTotal, wide).map((part) => (
            <span key={part} className="block">
              {part}
            </span>
          ))}
        </p>
      </header>
      {top.length === 0 ? (
        <p className="py-10 text-center text-sm text-slate-500">Sem itens vendidos neste mês.</p>
      ) : (
        <div className="h-64 w-full">
          <ResponsiveContainer width="100%" height="100%">
            <BarChart data={top} layout="vertical" margin={{ top: 0, right: 32, bottom: 0, left: 0 }}>
              <XAxis type="number" hide allowDecimals={false} />
              <YAxis
                type="category"
                dataKey="name"
                width={AXIS_WIDTH}
                tick={NameTick}
                tickLine={false}
                axisLine={false}
                interval={0}
              />
              <Tooltip formatter={(value) => [String(value), "Quantidade"]} cursor={{ fill: "#f1f5f9" }} />
              <Bar dataKey="quantity" name="Quantidade" radius={4}>
                {top.map((product, index) => (
                  <Cell key={`${product.name}-${index}`} fill={COLOURS[index]} />
                ))}
                <LabelList dataKey="quantity" position="right" fontSize={12} />
              </Bar>
            </BarChart>
          </ResponsiveContainer>
        </div>
      )}
    </section>
  );
}
