// Interface records (camelCase, money in reais) and the backend records used as parsed (snake_case).

export type OrderStatus = "pending" | "preparing" | "delivering" | "delivered" | "canceled";

export interface OrderItemChoice {
  id: string;
  groupTitle: string;
  optionName: string;
  amount: number;
  unit: string;
  additionalPrice: number;
}

export interface OrderItemAddon extends OrderItemChoice {
  quantity: number;
}

export interface OrderItem {
  id: string;
  dishId: string;
  name: string;
  quantity: number;
  unitPrice: number;
  note: string;
  lineTotal: number;
  choices: OrderItemChoice[];
  addons: OrderItemAddon[];
}

export interface Order {
  id: string;
  number: number;
  code: string;
  releasedAt: string;
  status: OrderStatus;
  items: OrderItem[];
  total: number;
  deliveryFee: number;
  restaurantTradeName: string;
  customer: string;
  customerPhone: string;
  customerAddress: string;
  paymentMethodCode: string;
  paymentMethodLabel: string;
  /** Change asked for, in reais despite the name; null when none was asked. */
  changeCents: number | null;
  cancelReason: string;
  cancelNote: string;
  motoboyId: string | null;
  motoboyName: string;
  motoboyPhone: string;
}

export type DishStatus = "draft" | "published";

export interface Ingredient {
  id: string;
  name: string;
  amount: number;
  unit: string;
  mandatory: boolean;
  adicional: boolean;
  additionalPrice: number;
  available: boolean;
  unavailableUntil: string | null;
  imageMediaId: string | null;
  imageUrl: string | null;
}

export interface ChoiceOption {
  id: string;
  name: string;
  amount: number;
  unit: string;
  additionalPrice: number;
  isDefault: boolean;
  available: boolean;
  unavailableUntil: string | null;
  imageMediaId: string | null;
  imageUrl: string | null;
}

export interface ChoiceGroup {
  id: string;
  title: string;
  available: boolean;
  unavailableUntil: string | null;
  options: ChoiceOption[];
}

export interface AddonOption {
  id: string;
  name: string;
  amount: number;
  unit: string;
  additionalPrice: number;
  minSelect: number;
  maxSelect: number;
  available: boolean;
  unavailableUntil: string | null;
  imageMediaId: string | null;
  imageUrl: string | null;
}

export interface AddonGroup {
  id: string;
  title: string;
  minSelect: number;
  maxSelect: number;
  available: boolean;
  unavailableUntil: string | null;
  options: AddonOption[];
}

export interface Dish {
  id: string;
  name: string;
  /** Dish category id. */
  category: string;
  price: number;
  cost: number;
  availability: boolean;
  status: DishStatus;
  unavailableUntil: string | null;
  effectiveAvailable?: boolean;
  imageMediaId: string | null;
  imageUrl: string | null;
  ingredients: Ingredient[];
  choiceGroups: ChoiceGroup[];
  addonGroups: AddonGroup[];
}

export interface Rider {
  id: string;
  restaurantId: string;
  name: string;
  /** Digits only. */
  phone: string;
  active: boolean;
  createdAt: string;
  updatedAt: string;
}

export interface RiderStats {
  id: string;
  name: string;
  phone: string;
  active: boolean;
  deliveredCount: number;
  deliveringCount: number;
}

export interface RiderActivityPeriod {
  from: string | null;
  to: string | null;
  year: number | null;
  month: number | null;
  custom: boolean;
  deliveredCount: number;
  revenue: number;
}

export interface RiderMonthlyEntry {
  year: number;
  month: number;
  deliveredCount: number;
  revenue: number;
}

export interface RiderActivity {
  motoboy: Rider;
  delivering: Order[];
  history: Order[];
  historyPage: number;
  historyPageSize: number;
  historyTotal: number;
  historyPages: number;
  period: RiderActivityPeriod;
  monthly: RiderMonthlyEntry[];
  monthlyYear: number;
}

/** Query of the rider activity; only the given keys are sent. */
export interface RiderActivityQuery {
  year?: number;
  month?: number | "all";
  from?: string;
  to?: string;
  historyPage?: number;
  historyPageSize?: number;
}

export interface PostalAddress {
  cep: string;
  street: string;
  number: string;
  complement: string;
  neighborhood: string;
  city: string;
  state: string;
  country: string;
}

export interface Customer {
  name: string;
  /** The key the interface selects a customer by. */
  whatsapp: string;
  address: PostalAddress;
}

export interface RestaurantSummary {
  id: string;
  owner_id: string;
  trade_name: string;
  email: string;
}

export interface PaymentMethod {
  code: string;
  label: string;
  is_active: boolean;
}

export interface SegmentPeriods {
  code: string;
  periods: string[];
}

export interface BusinessHour {
  /** 0 = Sunday … 6 = Saturday. */
  day_of_week: number;
  /** "HH:MM" or "HH:MM:SS". */
  opens_at: string;
  closes_at: string;
}

export interface DeliveryNeighborhood {
  neighborhood_name: string;
  city: string;
  state: string;
  fee_cents: number;
}

export type DeliveryFeeMode = "fixed" | "zone";

export type StoreStatusCode = "ACTIVE" | "PAUSED";

export interface RestaurantProfile {
  restaurant_id: string;
  trade_name: string;
  about: string;
  slug: string;
  logo_url: string | null;
  timezone: string;
  address: PostalAddress;
  payments: PaymentMethod[];
  pix_key: string;
  segments: SegmentPeriods[];
  business_hours: BusinessHour[];
  delivery_radius_meters: number | null;
  min_order_cents: number;
  /** Anything other than "zone" counts as "fixed". */
  delivery_fee_mode: DeliveryFeeMode | string;
  fixed_delivery_fee_cents: number;
  estimated_delivery_time: string;
  delivery_neighborhoods: DeliveryNeighborhood[];
  status_code: StoreStatusCode | string;
  is_open: boolean;
  paused_until: string | null;
  force_open_until: string | null;
}

export interface RevenuePoint {
  /** Calendar date "YYYY-MM-DD". */
  date: string;
  revenue: number;
}

export interface PopularProduct {
  name: string;
  quantity: number;
}

export interface DashboardSummary {
  revenueMonth: number;
  revenueMonthChangePct: number | null;
  grossProfitMonth: number;
  grossProfitMonthChangePct: number | null;
  grossMarginMonthPct: number | null;
  grossMarginMonthChangePct: number | null;
  ordersMonth: number;
  ordersMonthChangePct: number | null;
  ordersToday: number;
  ordersTodayChangePct: number | null;
  cancellationsMonth: number;
  cancellationsMonthChangePct: number | null;
  revenueSeries: RevenuePoint[];
  popularProducts: PopularProduct[];
  popularMonthTotal: number;
  popularMonthChangePct: number | null;
}

/** An image in storage that no saved record points to yet. */
export interface PendingImage {
  storage_key: string;
  url: string;
  content_type: string;
}

export type ImagePurpose = "dish" | "ingredient" | "logo";

export interface SlugAvailability {
  available: boolean;
  reason?: string;
  message?: string;
}

export interface PostalCodeResult {
  uf: string;
  city: string;
  address: string;
  neighborhood: string;
}
