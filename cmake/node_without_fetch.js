// Under node the generated loader would fetch() the .wasm by its file path,
// which node's fetch refuses; without fetch it reads the file instead.
if (typeof process === "object" && typeof globalThis.fetch === "function") globalThis.fetch = undefined;
