import {
  Beef,
  Beer,
  Coffee,
  CupSoda,
  Drumstick,
  Fish,
  IceCreamCone,
  Package,
  Sandwich,
  Soup,
  Utensils,
  Wheat,
  CakeSlice,
  Salad,
  type LucideIcon,
} from "lucide-react";

const ICONS: Record<string, LucideIcon> = {
  combo: Package,
  hamburger: Sandwich,
  pasta: Wheat,
  portion: Drumstick,
  steak: Beef,
  mineiro: Soup,
  japoneses: Salad,
  seafood: Fish,
  soda: CupSoda,
  beer: Beer,
  icecream: IceCreamCone,
  acai: IceCreamCone,
  dessert: CakeSlice,
  coffee: Coffee,
};

export function CategoryIcon({ id, className = "size-4" }: { id: string; className?: string }) {
  const Icon = ICONS[id] ?? Utensils;
  return <Icon className={className} aria-hidden />;
}
