import { Navigate, createBrowserRouter, type RouteObject } from "react-router";
import { ForgotPasswordPage } from "../../session/pages/ForgotPasswordPage";
import { LoginPage } from "../../session/pages/LoginPage";
import { RegisterPage } from "../../session/pages/RegisterPage";
import { ResetPasswordPage } from "../../session/pages/ResetPasswordPage";
import { RestaurantProfileProvider } from "../../session/RestaurantProfileProvider";
import { AppShell } from "./AppShell";
import { NotFoundPage, RouteErrorPage } from "./ErrorPages";
import { OrdersBoard } from "../orders/OrdersBoard";
import { RiderPage } from "../riders/RiderPage";
import { RidersPage } from "../riders/RidersPage";
import { DashboardPage } from "../dashboard/DashboardPage";
import { DishesPage } from "../menu/DishesPage";
import { ProfilePage } from "../profile/ProfilePage";
import { RestaurantsPage } from "./RestaurantsPage";
import { FrameProviders } from "./Slots";

function SignedInFrame() {
  return (
    <RestaurantProfileProvider>
      <FrameProviders>
        <AppShell />
      </FrameProviders>
    </RestaurantProfileProvider>
  );
}

// Screens of the signed-in area.
export const panelRoutes: RouteObject[] = [
  { path: "dashboard", element: <DashboardPage /> },
  { path: "orders", element: <OrdersBoard /> },
  { path: "dishes", element: <DishesPage /> },
  { path: "motoboys", element: <RidersPage /> },
  { path: "motoboys/:motoboyId", element: <RiderPage /> },
  { path: "profile", element: <ProfilePage /> },
  { path: "restaurants", element: <RestaurantsPage /> },
];

export const appRoutes: RouteObject[] = [
  { index: true, element: <Navigate to="/login" replace />, errorElement: <RouteErrorPage /> },
  { path: "/login", element: <LoginPage />, errorElement: <RouteErrorPage /> },
  { path: "/forgot-password", element: <ForgotPasswordPage />, errorElement: <RouteErrorPage /> },
  { path: "/reset-password", element: <ResetPasswordPage />, errorElement: <RouteErrorPage /> },
  { path: "/register", element: <RegisterPage />, errorElement: <RouteErrorPage /> },
  // The desktop app opens its entry page by file name.
  { path: "/index.html", element: <Navigate to="/" replace /> },
  { path: "/", element: <SignedInFrame />, errorElement: <RouteErrorPage />, children: panelRoutes },
  { path: "*", element: <NotFoundPage />, errorElement: <RouteErrorPage /> },
];

export function createAppRouter() {
  return createBrowserRouter(appRoutes);
}
