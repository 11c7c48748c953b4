// The spoken-script tool as the fake service lists it to a member who may use it.
export const SCRIPT_TOOL = Object.freeze({
  id: "P08",
  name: "60秒口播脚本",
  description: "把选定的视频话题写成一份适合对着镜头说的60秒文字稿。",
  points: 20,
  allowed: true,
  enabled: true,
  generation: { available: true },
  fields: [{ name: "topic", label: "视频主题", type: "textarea", required: true }],
});
