import { useState } from "react";
import { RouterProvider } from "react-router";
import { createAppRouter } from "./screens/frame/routes";
import { StartupProviders } from "./screens/frame/Slots";
import { SessionScopeProvider } from "./session/SessionScopeProvider";

export function App() {
  const [router] = useState(createAppRouter);
  return (
    <SessionScopeProvider>
      <StartupProviders>
        <RouterProvider router={router} />
      </StartupProviders>
    </SessionScopeProvider>
  );
}
