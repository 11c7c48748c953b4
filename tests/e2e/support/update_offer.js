// A newer version offered to the test build: the manifest where it looks for updates (the fake
// service, which answers as scripted), and the offer's dialog.
//
//   await walkRoad(body, { prepare: (service) => service.script(UPDATE_MANIFEST) });
//   await clickXpath(app, `${updateDialog}[@open]//button[normalize-space(.)='稍后更新']`);

export const UPDATE_MANIFEST = {
  method: "GET",
  path: "/downloads/selvane/updates/latest.json",
  status: 200,
  body: {
    version: "9.0.0",
    notes: "修复导出",
    url: "https://download.selvane.kavrin.com/downloads/selvane/updates/selvane-9.0.0.zip",
    signature: "dW50cnVzdGVkIGNvbW1lbnQ6IG5vdCBjaGVja2VkIGhlcmU=",
  },
};

export const updateDialog = "//dialog[contains(@class,'client-update-dialog')]";
