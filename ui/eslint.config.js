import js from "@eslint/js";
import checkFile from "eslint-plugin-check-file";
import globals from "globals";
import { createNodeResolver, importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

// Layers, bottom to top: components/, native/, config/ → api/ → session/ → printing/ → screens/.
// A folder imports only from the layers below it; a screen imports no other screen's files except
// the shared ones and the frame's, and the frame may import the screens' pages.
const upward = (folders) => ({
  regex: `^(\\.\\./)+(${folders.join("|")})(/|$)`,
  message: "Importação contra a ordem das camadas da interface.",
});

// What one screen offers the others beyond screens/shared: the two screens' providers and the
// board's counter entry.
const PUBLIC_SCREEN_MODULES = ["menu/DishesProvider", "orders/OrdersProvider", "counter/NewOrderButton"];

// The .tsx modules that export no component (scripts/ui-file-names.mjs keeps the same list).
const NOT_COMPONENT_TSX = ["main.tsx", "screens/frame/routes.tsx"];

// Tests may assemble several layers.
const zone = (files, patterns) => ({
  files,
  ignores: ["**/*.test.{ts,tsx}", "**/testing/**"],
  rules: { "no-restricted-imports": ["error", { patterns }] },
});

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  {
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    files: ["**/*.{ts,tsx}"],
    languageOptions: { ecmaVersion: 2022, globals: globals.browser },
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    settings: {
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js"] })],
    },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
      // A circle of imports (types too) leaves the order of module start-up to decide what is undefined.
      "import-x/no-cycle": ["error", { ignoreExternal: true, includeTypes: true }],
    },
  },
  zone(["components/**", "native/**", "config/**"], [upward(["api", "session", "printing", "screens"])]),
  zone(["api/**"], [upward(["session", "printing", "screens"])]),
  zone(["session/**"], [upward(["printing", "screens"])]),
  zone(["printing/**"], [upward(["screens"])]),
  zone(
    ["screens/*/**"],
    [
      {
        regex: `^\\.\\./(?!frame/|shared/|(${PUBLIC_SCREEN_MODULES.join("|")})$)[^./][^/]*/`,
        message: "Uma tela não importa os arquivos de outra.",
      },
    ],
  ),
  { files: ["screens/frame/**"], rules: { "no-restricted-imports": "off" } },
  // useFakeBridge() registers the file's after-each hook at its top level; it is no React hook.
  { files: ["**/*.test.{ts,tsx}"], rules: { "react-hooks/rules-of-hooks": "off" } },
  // File names (scripts/ui-file-names.mjs applies them): a module whose main export is a component is
  // PascalCase, every other module camelCase; tests and test helpers either, after what they test.
  {
    files: ["**/*.tsx"],
    ignores: ["**/*.test.tsx", "**/testing/**", ...NOT_COMPONENT_TSX],
    plugins: { "check-file": checkFile },
    rules: {
      "check-file/filename-naming-convention": [
        "error",
        { "**/*.tsx": "PASCAL_CASE" },
        { ignoreMiddleExtensions: true },
      ],
    },
  },
  {
    files: ["**/*.ts", ...NOT_COMPONENT_TSX],
    ignores: ["**/*.test.ts", "**/testing/**"],
    plugins: { "check-file": checkFile },
    rules: {
      "check-file/filename-naming-convention": [
        "error",
        { "**/*.{ts,tsx}": "CAMEL_CASE" },
        { ignoreMiddleExtensions: true },
      ],
    },
  },
  {
    files: ["**/*.test.{ts,tsx}", "**/testing/**/*.{ts,tsx}"],
    plugins: { "check-file": checkFile },
    rules: {
      "check-file/filename-naming-convention": [
        "error",
        { "**/*.{ts,tsx}": "[a-zA-Z]*([a-zA-Z0-9])" },
        { ignoreMiddleExtensions: true },
      ],
    },
  },
);
