import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { PageRoot } from "./app";
import { start_bridge } from "./native/bridge";
import { StartupErrorScreen } from "./native/StartupErrorScreen";
import "./styles/index.css";

const root = createRoot(document.getElementById("root")!);

// Nothing is shown before the native core has said that this installation may start.
start_bridge().then(
  () =>
    root.render(
      <StrictMode>
        <PageRoot />
      </StrictMode>,
    ),
  (error: unknown) =>
    root.render(
      <StrictMode>
        <StartupErrorScreen error={error} />
      </StrictMode>,
    ),
);
