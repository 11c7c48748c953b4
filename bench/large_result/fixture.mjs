// Result texts of a given size and heading count, made of the blocks a generated result holds:
// paragraphs with emphasis, bullet and numbered lists, tables.

const BLOCKS = [
  "门店客流与复购需要持续跟进，**重点**核对价格与库存，每周复盘一次，记录顾客反馈并调整陈列。\n\n",
  "- 早市：补货并检查花材新鲜度\n- 午间：整理订单，**确认**配送时间\n- 晚间：盘点并记录损耗\n\n",
  "| 项目 | 数量 | 备注 |\n| --- | --- | --- |\n| 玫瑰 | 120 | 当日到货 |\n| 百合 | 60 | 需醒花 |\n\n",
  "1. 先看花茎是否挺直\n2. 再看花瓣有无损伤\n3. 最后闻香气\n\n",
];

/** A Markdown text of about `bytes` UTF-8 bytes with `headings` level-2 headings spread evenly. */
export function resultText(bytes, headings) {
  const parts = [];
  let size = 0;
  let block = 0;
  for (let number = 1; number <= headings; number += 1) {
    const goal = Math.round((bytes * number) / headings);
    let part = `## 第 ${number} 节 经营要点\n\n`;
    let partSize = Buffer.byteLength(part);
    while (size + partSize < goal) {
      const next = BLOCKS[block++ % BLOCKS.length];
      part += next;
      partSize += Buffer.byteLength(next);
    }
    parts.push(part);
    size += partSize;
  }
  return parts.join("");
}
