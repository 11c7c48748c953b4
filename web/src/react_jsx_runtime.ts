// React's JSX runtime as an ES module (see `react_as_es_modules` in vite.config.ts): its functions
// as plain bindings, so a compiled element is a call of a short local name.
import { Fragment as ReactFragment, jsx as react_jsx, jsxs as react_jsxs } from "react/jsx-runtime";

export const Fragment = ReactFragment;
export const jsx = react_jsx;
export const jsxs = react_jsxs;
