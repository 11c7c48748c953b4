import * as icons from "./icons";

describe("icon set", () => {
  it("offers exactly the eighteen stroke icons", () => {
    const names = Object.keys(icons)
      .filter((name) => name.endsWith("Icon"))
      .sort();
    expect(names).toEqual(
      [
        "ArrowLeftIcon",
        "ArrowRightIcon",
        "BookIcon",
        "CheckIcon",
        "ClockIcon",
        "CopyIcon",
        "DownloadIcon",
        "PencilIcon",
        "UsersIcon",
        "HomeIcon",
        "LogOutIcon",
        "ChevronDownIcon",
        "SearchIcon",
        "SendIcon",
        "GearIcon",
        "ShieldCheckIcon",
        "VideoIcon",
        "WalletIcon",
      ].sort(),
    );
  });
});
