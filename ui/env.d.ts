/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_API_BASE_URL?: string;
  readonly VITE_HOSTED_SERVICE_URL?: string;
  readonly VITE_HOSTED_SERVICE_KEY?: string;
  readonly VITE_CUSTOMER_ACCOUNT_DOMAIN?: string;
  readonly VITE_STOREFRONT_BASE_URL?: string;
  readonly VITE_POSTAL_CODE_PRIMARY_URL?: string;
  readonly VITE_POSTAL_CODE_FALLBACK_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
