// The places besides the result page where the service's text is drawn, each holding what held the
// window there: conversation messages (plain text) of every shape, a step output, a conversation's
// step card and a topic candidate holding 6 MiB, a 20,000-row table in a step output, a step's
// 50,000 review and 20,000 evidence notes, one note of 3 MiB, 600 topic candidates of 9 KB, a
// result that grows by 126 KB at every poll, the same table in the course's archive, and a result
// of 1.5 MB that changes at every poll, read at its middle. Each text begins with BEGIN and ends
// with END, the marks the watch looks for on screen.
// A case gives `place(state, account, scope)`: it puts the case's records into the service's state
// and answers where the page shows them ({ path, box, polled: the path the page polls there, open:
// whether the text is in a disclosure to open }); `tasks` are the member's tasks; `onPoll(task)` changes the
// task's result at every poll; `keepAtEnd` holds the view at the end throughout, `middle` leaves it
// at the text's middle after the polls.

import { randomUUID } from "node:crypto";
import { seed_archived_result as seedArchivedResult } from "../../tests/service/areas/learning.js";
import { seed_workflow as seedWorkflow } from "../../tests/service/areas/workflow.js";
import { completedTask } from "../large_result/measure.mjs";
import { EVERYDAY_6_MIB, REPORT_SECTION, textOf } from "./cases.mjs";
import { tableRuns } from "./shapes.mjs";

export const BEGIN = "开头标记";
export const END = "结尾标记";
const MiB = 1 << 20;
const repeat = (count, make) =>
  Array.from({ length: count }, (_, index) => make(index));
// Lines of `line(i)` up to about `chars` characters in all.
function linesUpTo(chars, line) {
  const lines = [];
  for (let size = 0, index = 0; size < chars; index += 1) {
    lines.push(line(index));
    size += lines.at(-1).length + 1;
  }
  return lines.join("\n");
}
const marked = (text) => `${BEGIN}\n\n${text}\n\n${END}`;
const REPORT_6_MIB = marked(textOf(EVERYDAY_6_MIB));
const TABLE_20_000 = marked(textOf(tableRuns(20_000)));

// A conversation of the member holding `messages` and the tasks of `workflow`.
function seedConversation(account, scope, messages, workflow) {
  const asked = randomUUID();
  const conversation = {
    id: randomUUID(),
    title: "对话",
    ...scope,
    messages: messages.map((text, index) => ({
      id: index === 0 ? asked : randomUUID(),
      role: "user",
      text,
    })),
    tasks: workflow
      ? [
          {
            taskId: workflow.steps[0].taskId,
            workflowId: workflow.id,
            toolId: "M04-01",
            status: "completed",
            sourceMessageId: asked,
          },
        ]
      : [],
    updated: Date.now(),
  };
  account.conversations = [conversation];
  return conversation;
}

const message = (name, text) => ({
  name: `a conversation message: ${name}`,
  place: (state, account, scope) => ({
    path: `/conversations/${seedConversation(account, scope, [marked(text)]).id}`,
    box: ".conversation-message.user",
  }),
});

const stepOutput = (name, fields, box, options) => ({
  name,
  place: (state, account, scope) => ({
    path: `/prompt-r1/workflows/${seedWorkflow(state, account, scope, fields, options).id}`,
    box,
  }),
});

const topic = (index, hook, points) => ({
  topicId: `t-${index}`,
  title: `选题${index}`,
  hook,
  audience: "附近居民",
  points,
  duration: 30,
  priority: 1,
  reason: "引流",
  category: "reach",
});
const choosing = {
  workflow_state: "awaiting_user",
  actions: ["select_topic", "cancel"],
};

// The growing result: 126 KB of report sections at the start and added at every poll.
const GROWTH = textOf([
  [REPORT_SECTION, 140, true],
  [`\n\n${END}\n\n`, 1],
]);
// The changing result: 1.5 MB of report sections; at every poll a paragraph more at its start,
// above where it is read.
const CHANGING = marked(textOf([[REPORT_SECTION, 1_860, true]]));
let changes = 0;
const changeAtStart = (task) => {
  changes += 1;
  task.result = task.result.replace(
    `${BEGIN}\n\n`,
    `${BEGIN}\n\n第${changes}次更新：门店客流与复购需要持续跟进。\n\n`,
  );
};

const ALL_PLACES = [
  message(
    "364 KB indented 600 levels",
    linesUpTo(364_000, (i) => "  ".repeat(600) + `第${i}行`),
  ),
  message(
    "4 MB indented 2,000 levels",
    linesUpTo(4_000_000, (i) => "\t".repeat(2_000) + `第${i}行`),
  ),
  message(
    "6 MiB of lines",
    linesUpTo(6 * MiB, (i) => `line ${i}: plain words of a long message`),
  ),
  message(
    "50,000 links",
    repeat(50_000, (i) => `https://example.com/page/${i}`).join(" "),
  ),
  message("1 MB on one line", "一行很长的文字😀".repeat(125_000)),
  stepOutput(
    "a step output of 6 MiB",
    { bodyMarkdown: REPORT_6_MIB },
    ".r1-result .r1-markdown",
  ),
  stepOutput(
    "a step output holding a 20,000-row table",
    { bodyMarkdown: TABLE_20_000 },
    ".r1-result .r1-markdown",
  ),
  {
    name: "a conversation's step card holding 6 MiB",
    place: (state, account, scope) => {
      const workflow = seedWorkflow(state, account, scope, {
        bodyMarkdown: REPORT_6_MIB,
      });
      return {
        path: `/conversations/${seedConversation(account, scope, ["写一份周报"], workflow).id}`,
        box: ".conversation-inline-result .r1-markdown",
      };
    },
  },
  stepOutput(
    "a step's 50,000 review and 20,000 evidence notes",
    {
      reviewNotes: repeat(50_000, (i) =>
        i === 0 ? BEGIN : i === 49_999 ? END : `核对提示${i}`,
      ),
      evidenceNotes: repeat(20_000, (i) => ({
        quote: `依据${i}`,
        note: `说明${i}`,
      })),
    },
    ".r1-callout",
  ),
  stepOutput(
    "one review note of 3 MiB",
    {
      reviewNotes: [
        marked(linesUpTo(3 * MiB, (i) => `第${i}行核对说明`)),
        "第二条",
      ],
    },
    ".r1-callout",
  ),
  stepOutput(
    "600 topic candidates of 9 KB",
    {
      data: {
        topics: repeat(600, (i) =>
          topic(
            i,
            i === 0 ? BEGIN : `开头${i}`,
            repeat(10, (p) =>
              p === 9 && i === 599
                ? END
                : `要点${p}：` + "选题的内容要点说明，".repeat(28),
            ),
          ),
        ),
        categoryCounts: [600, 0, 0],
      },
    },
    ".r1-selection",
    choosing,
  ),
  stepOutput(
    "a topic candidate holding 6 MiB",
    {
      data: {
        topics: [
          topic(
            0,
            BEGIN,
            repeat(7_000, (p) =>
              p === 6_999
                ? END
                : `要点${p}：` + "选题的内容要点说明，".repeat(28),
            ),
          ),
          topic(1, "第二条选题", ["要点"]),
        ],
        categoryCounts: [2, 0, 0],
      },
    },
    ".r1-selection",
    choosing,
  ),
  {
    name: "a result growing by 126 KB at every poll",
    tasks: () => [completedTask("growing-result", `${BEGIN}\n\n${GROWTH}`)],
    place: () => ({
      path: "/results/growing-result",
      box: ".cv-result-body .markdown",
      polled: "/api/task",
    }),
    onPoll: (task) => {
      task.result += GROWTH;
    },
    keepAtEnd: true,
    pollsToFollow: 6,
  },
  {
    name: "the course's archive holding a 20,000-row table",
    place: (state) => {
      seedArchivedResult(state, {
        task_id: "archived-table",
        module_id: "P08",
        result: TABLE_20_000,
      });
      return {
        path: "/learning",
        box: ".panel details .markdown",
        open: true,
      };
    },
  },
  {
    name: "a result of 1.5 MB changing at every poll, read at its middle",
    tasks: () => [completedTask("changing-result", CHANGING)],
    place: () => ({
      path: "/results/changing-result",
      box: ".cv-result-body .markdown",
      polled: "/api/task",
    }),
    onPoll: changeAtStart,
    middle: true,
  },
];

/** The places to run: all, or those numbered (from 1) in $DEEP_RESULT_PLACES, e.g. "1,4". */
export const PLACES = process.env.DEEP_RESULT_PLACES
  ? process.env.DEEP_RESULT_PLACES.split(",").map(
      (number) => ALL_PLACES[Number(number) - 1],
    )
  : ALL_PLACES;
