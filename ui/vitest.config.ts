import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The entries of lucide-react and radix-ui load every icon (about 1,700) and every primitive
// (about 60 packages) they have: half a second at the start of each test file. In tests, each
// named import goes straight to the module the entry re-exports, so the same code runs.

const require = createRequire(import.meta.url);

function entryText(pkg: string, file: string): string {
  return readFileSync(join(dirname(require.resolve(`${pkg}/package.json`)), file), "utf8");
}

/** Icon name (every alias too) → the icon's own module, read from the package's entry. */
function lucideIcons(): Map<string, string> {
  const icons = new Map<string, string>();
  const entry = entryText("lucide-react", "dist/esm/lucide-react.mjs");
  for (const [, names, file] of entry.matchAll(/export \{([^}]*)\} from '\.\/icons\/([\w-]+\.mjs)';/g)) {
    for (const [, name] of names.matchAll(/default as (\w+)/g)) {
      icons.set(name, `lucide-react/dist/esm/icons/${file}`);
    }
  }
  return icons;
}

/** Namespace name → its package, as the entry imports them. */
function radixPrimitives(): Map<string, string> {
  const entry = entryText("radix-ui", "dist/index.mjs");
  return new Map(
    [...entry.matchAll(/import \* as (\w+) from "([^"]+)";/g)].map(([, name, pkg]) => [name, pkg]),
  );
}

const IMPORT = /import\s*\{([^}]*)\}\s*from\s*"(lucide-react|radix-ui)";?/g;
const SPECIFIER = /^(\w+)(?:\s+as\s+(\w+))?$/;

function directBarrelImports(): Plugin {
  const targets = { "lucide-react": lucideIcons(), "radix-ui": radixPrimitives() };
  const rewrite = (statement: string, list: string, source: keyof typeof targets) => {
    const kept: string[] = [];
    const direct: string[] = [];
    for (const specifier of list.split(",").map((part) => part.trim())) {
      if (specifier === "") continue;
      const match = SPECIFIER.exec(specifier);
      const target = match ? targets[source].get(match[1]) : undefined;
      if (!match || !target) {
        kept.push(specifier);
        continue;
      }
      const local = match[2] ?? match[1];
      direct.push(
        source === "lucide-react"
          ? `import ${local} from "${target}";`
          : `import * as ${local} from "${target}";`,
      );
    }
    if (kept.length > 0) direct.unshift(`import { ${kept.join(", ")} } from "${source}";`);
    // Same line count, so stack traces still point at the right lines.
    return direct.join(" ") + "\n".repeat(statement.split("\n").length - 1);
  };
  return {
    name: "kuvari:direct-barrel-imports",
    enforce: "pre",
    transform(code, id) {
      if (id.includes("/node_modules/") || !/\.tsx?$/.test(id.split("?")[0])) return null;
      if (!code.includes('"lucide-react"') && !code.includes('"radix-ui"')) return null;
      const out = code.replace(IMPORT, (statement, list: string, source: keyof typeof targets) =>
        rewrite(statement, list, source),
      );
      return out === code ? null : { code: out, map: null };
    },
  };
}

// Printing and the orders board drive the native bridge, iframes' windows and storage, where
// happy-dom differs from a browser: all their tests keep jsdom.
const JSDOM_FOLDERS = ["printing/**", "screens/orders/**"];

// .test.ts files elsewhere that need a window (the native bridge, storage, DOM events). Every other
// .test.ts is plain logic: it runs in Node, in one shared worker, where a file costs a tenth of a
// DOM one. A new .test.ts that needs a window goes in this list.
const LOGIC_NEEDING_DOM = [
  "components/clipboard.test.ts",
  "native/bridge.test.ts",
  "native/pageErrors.test.ts",
  "session/hostedAuthClient.test.ts",
  "session/polling.test.ts",
  "session/storage.test.ts",
];

const EXCLUDE = ["node_modules/**", "dist/**"];

// Tests need no style sheet, so no Tailwind here (vite.config.ts is the build's).
export default defineConfig({
  plugins: [react(), directBarrelImports()],
  test: {
    globals: false,
    // DOM screens are slow on a loaded 2-core machine; a hung test still fails.
    testTimeout: 60000,
    projects: [
      {
        extends: true,
        test: {
          name: "logic",
          environment: "node",
          include: ["**/*.test.ts"],
          exclude: [...EXCLUDE, ...JSDOM_FOLDERS, ...LOGIC_NEEDING_DOM],
          // No module mocks here, so files can share a worker and its loaded modules.
          isolate: false,
        },
      },
      {
        extends: true,
        test: {
          // Loads in a third of jsdom's time, which every DOM test file pays once.
          name: "dom",
          environment: "happy-dom",
          include: ["**/*.test.tsx", ...LOGIC_NEEDING_DOM],
          exclude: [...EXCLUDE, ...JSDOM_FOLDERS],
          setupFiles: ["./vitest.setup.ts"],
        },
      },
      {
        extends: true,
        test: {
          name: "jsdom",
          environment: "jsdom",
          include: JSDOM_FOLDERS.map((folder) => `${folder}/*.test.{ts,tsx}`),
          exclude: EXCLUDE,
          setupFiles: ["./vitest.setup.ts"],
        },
      },
    ],
  },
});
