import extend from "./extend";

describe("deep extend", () => {
  it("merges plain objects and arrays into copies, keeping other values as they are", () => {
    const handler = () => null;
    const source = { settings: { a: 1, list: [{ b: 2 }] }, handler, skipped: undefined };
    const target = extend(true, { settings: { c: 3 }, skipped: "kept" }, source);
    expect(target).toEqual({ settings: { a: 1, c: 3, list: [{ b: 2 }] }, handler, skipped: "kept" });
    expect((target.settings as { list: unknown[] }).list).not.toBe(source.settings.list);
    expect((target.settings as { list: unknown[] }).list[0]).not.toBe(source.settings.list[0]);
    expect(target.handler).toBe(handler);
  });

  it("replaces a member of another kind and never writes the prototype", () => {
    const target = extend(
      true,
      { list: { 0: "x" }, value: [1] },
      JSON.parse('{"list":["y"],"value":{"z":1},"__proto__":{"polluted":true}}'),
    );
    expect(target).toEqual({ list: ["y"], value: { z: 1 } });
    expect(({} as { polluted?: boolean }).polluted).toBeUndefined();
  });
});
