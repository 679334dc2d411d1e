import type { Customer, Dish, RestaurantProfile } from "../../../api/types";

const media = { imageMediaId: null, imageUrl: null };
const open = { available: true, unavailableUntil: null };

/** A burger with a doneness choice (one priced) and bacon/cheese add-ons; a soda without groups. */
export const burger: Dish = {
  id: "d-burger",
  name: "X-Burguer",
  category: "hamburger",
  price: 20,
  cost: 8,
  availability: true,
  status: "published",
  unavailableUntil: null,
  ...media,
  ingredients: [],
  choiceGroups: [
    {
      id: "g-point",
      title: "Ponto",
      ...open,
      options: [
        {
          id: "o-rare",
          name: "Mal passado",
          amount: 0,
          unit: "un",
          additionalPrice: 0,
          isDefault: false,
          ...open,
          ...media,
        },
        {
          id: "o-well",
          name: "Bem passado",
          amount: 0,
          unit: "un",
          additionalPrice: 2.5,
          isDefault: true,
          ...open,
          ...media,
        },
      ],
    },
  ],
  addonGroups: [
    {
      id: "a-extras",
      title: "Extras",
      minSelect: 0,
      maxSelect: 3,
      ...open,
      options: [
        {
          id: "a-bacon",
          name: "Bacon",
          amount: 0,
          unit: "un",
          additionalPrice: 4,
          minSelect: 0,
          maxSelect: 2.7,
          ...open,
          ...media,
        },
        {
          id: "a-cheese",
          name: "Queijo",
          amount: 0,
          unit: "un",
          additionalPrice: 3,
          minSelect: 0,
          maxSelect: 3,
          ...open,
          ...media,
        },
      ],
    },
  ],
};

export const soda: Dish = {
  ...burger,
  id: "d-soda",
  name: "Guaraná lata",
  category: "soda",
  price: 6.5,
  choiceGroups: [],
  addonGroups: [],
};

export const customer: Customer = {
  name: " Maria Silva ",
  whatsapp: "(81) 98888-7777",
  address: {
    cep: "50000-000",
    street: "Rua da Aurora",
    number: "10",
    complement: "Apto 2",
    neighborhood: "Boa Vista",
    city: "Recife",
    state: "PE",
    country: "BR",
  },
};

export function profileWith(rules: Partial<RestaurantProfile>): RestaurantProfile {
  return {
    payments: [
      { code: "PIX", label: "Pix", is_active: false },
      { code: "CASH", label: "Dinheiro", is_active: true },
    ],
    delivery_fee_mode: "fixed",
    fixed_delivery_fee_cents: 500,
    min_order_cents: 0,
    delivery_neighborhoods: [],
    ...rules,
  } as RestaurantProfile;
}

/** Fries that need one or two sauces: the group asks for fewer items than its options allow. */
export const fries: Dish = {
  ...soda,
  id: "d-fries",
  name: "Batata frita",
  category: "portion",
  price: 12,
  addonGroups: [
    {
      ...burger.addonGroups[0],
      id: "a-sauces",
      title: "Molhos",
      minSelect: 1,
      maxSelect: 2,
      options: [
        {
          ...burger.addonGroups[0].options[1],
          id: "a-ketchup",
          name: "Ketchup",
          additionalPrice: 0,
          maxSelect: 2,
        },
        {
          ...burger.addonGroups[0].options[1],
          id: "a-mustard",
          name: "Mostarda",
          additionalPrice: 0,
          maxSelect: 2,
        },
      ],
    },
  ],
};
