/** Path of a restaurant's resource; ids are encoded so they cannot change the path. */
export function restaurantPath(restaurantId: string, ...segments: string[]): string {
  const parts = [restaurantId, ...segments].map((part) => encodeURIComponent(part));
  return `/v1/restaurants/${parts.join("/")}`;
}
