import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./assets/styles.css";
import { App } from "./App";
import { logPageErrors } from "./native/pageErrors";
import { dismissSplash } from "./screens/frame/splash";
import { applyLightTheme } from "./screens/frame/theme";

applyLightTheme();
logPageErrors();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

// The splash goes once the first frame is on screen.
requestAnimationFrame(() => dismissSplash());
