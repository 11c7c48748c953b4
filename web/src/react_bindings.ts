// React's functions as an ES module (see `react_as_es_modules` in vite.config.ts): React is a
// CommonJS module, so each call of a hook imported from it directly is written `(0,x.useState)(…)`;
// through plain bindings it is a call of a short local name.
import {
  Children as ReactChildren,
  cloneElement as react_cloneElement,
  Component as ReactComponent,
  createContext as react_createContext,
  createElement as react_createElement,
  Fragment as ReactFragment,
  isValidElement as react_isValidElement,
  memo as react_memo,
  StrictMode as ReactStrictMode,
  useCallback as react_useCallback,
  useContext as react_useContext,
  useEffect as react_useEffect,
  useId as react_useId,
  useLayoutEffect as react_useLayoutEffect,
  useMemo as react_useMemo,
  useRef as react_useRef,
  useState as react_useState,
  useSyncExternalStore as react_useSyncExternalStore,
} from "react";

export const Children = ReactChildren;
export const cloneElement = react_cloneElement;
export const Component = ReactComponent;
export const createContext = react_createContext;
export const createElement = react_createElement;
export const Fragment = ReactFragment;
export const isValidElement = react_isValidElement;
export const memo = react_memo;
export const StrictMode = ReactStrictMode;
export const useCallback = react_useCallback;
export const useContext = react_useContext;
export const useEffect = react_useEffect;
export const useId = react_useId;
export const useLayoutEffect = react_useLayoutEffect;
export const useMemo = react_useMemo;
export const useRef = react_useRef;
export const useState = react_useState;
export const useSyncExternalStore = react_useSyncExternalStore;
