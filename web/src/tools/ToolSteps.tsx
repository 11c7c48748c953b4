import { CheckIcon } from "../ui/icons";

/** The three steps of a tool: choose, fill in, read the result. */
export function ToolSteps({ completed }: { completed: boolean }) {
  return (
    <ol className="cv-steps" aria-label="使用流程">
      <li>
        <span>
          <CheckIcon aria-hidden="true" width={14} height={14} />
        </span>
        选择工具
      </li>
      <li aria-current={completed ? undefined : "step"}>
        <span>{completed ? <CheckIcon aria-hidden="true" width={14} height={14} /> : "2"}</span>
        填写信息
      </li>
      <li aria-current={completed ? "step" : undefined}>
        <span>3</span>
        查看成果
      </li>
    </ol>
  );
}
